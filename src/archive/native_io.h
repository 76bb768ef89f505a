#pragma once
// The platform backend under TAPIFileStream: native_io_posix.cpp on POSIX,
// native_io_win32.cpp (CreateFileW, ReadFile, WriteFile, SetFilePointerEx,
// GetFileSizeEx, CloseHandle) on Windows. Each call raises
// TIMGError on failure. Each system call asks the fault hook
// (archive/iofaults.h) first, so that tests can fail every one on its own.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "archive/filehandle.h"
#include "archive/imgerror.h"

namespace brisvane::native {

// Opens or creates the file in one of the modes of TOpenMode: read only
// with a shared lock, or read and write with an exclusive one.
TNativeHandle Open(const std::string& Path, TOpenMode Mode);
// Closes; raises on failure unless Quiet.
void Close(TNativeHandle Handle, const std::string& Path, bool Quiet);
// One read of up to Count bytes; 0 at the end of the file.
std::size_t ReadSome(TNativeHandle Handle, void* Buffer, std::size_t Count, const std::string& Path);
// Writes all Count bytes (looping over partial writes).
void WriteAll(TNativeHandle Handle, const void* Buffer, std::size_t Count, const std::string& Path);
// Writes all Count bytes at byte Position; true when the handle's own
// position stays where it was (pwrite), false when it ends after them.
bool WriteAt(TNativeHandle Handle, std::int64_t Position, const void* Buffer, std::size_t Count,
             const std::string& Path);
void SeekTo(TNativeHandle Handle, std::int64_t Position, const std::string& Path);
std::int64_t Size(TNativeHandle Handle, const std::string& Path);
// Sets the file's length; the handle's position is left unknown.
void Truncate(TNativeHandle Handle, std::int64_t Length, const std::string& Path);
void Sync(TNativeHandle Handle, const std::string& Path);
// Starts writing the file's changed data to disk without waiting for it, so a
// later Sync has less left to do; a no-op where the platform has no such call.
// Failures are left for Sync to report.
void StartWriteback(TNativeHandle Handle, const std::string& Path) noexcept;

// The queries below answer "nothing there" (false, empty, -1, the path
// itself) only where the system says so (no such file or folder); where it
// cannot tell (an I/O error, access denied) they raise TIMGError, so that an
// existing file is never taken for a missing one.

// The file a path names once symbolic links are followed (the path itself
// where it is no link, or on Windows).
std::string ResolveLinks(const std::string& Path);
// Gives the open file To the permission bits of the file at From; nothing
// when From does not exist or on Windows.
void CopyPermissions(const std::string& From, TNativeHandle To, const std::string& ToPath);
// Gives the open file To the owner and group of the file at From where this
// process may (root may give it to anyone, a user to a group of their own);
// what it may not set stays its own. Nothing when From does not exist or on
// Windows, where a new file takes its folder's permissions.
void TakeOwner(const std::string& From, TNativeHandle To, const std::string& ToPath);

bool FileExists(const std::string& Path);
bool FolderExists(const std::string& Path);
void RemoveFile(const std::string& Path);
void ReplaceFile(const std::string& From, const std::string& To);
// Renames From to a name that must not exist yet, durably.
void RenameNew(const std::string& From, const std::string& To);
// Gives the file Existing a second name NewName (which must not exist),
// durably; false, changing nothing, where the file system has no hard links.
bool HardLink(const std::string& Existing, const std::string& NewName);

// The names in a folder (files and folders, without "." and ".."); empty when
// there is no such folder.
std::vector<std::string> FolderEntries(const std::string& Folder);
// The bytes this user may still write on the file system of Folder.
std::int64_t FreeSpace(const std::string& Folder);
// Whether both paths name one file; false when either does not exist.
bool SameFile(const std::string& A, const std::string& B);
// A file's length in bytes; -1 when it does not exist.
std::int64_t FileSize(const std::string& Path);

// The read-only attribute of Windows, which keeps a file from being opened
// for writing, replaced or deleted. POSIX has none (a replaced file keeps
// its mode bits there): false, and setting it does nothing.
bool IsReadOnly(const std::string& Path);
void SetReadOnly(const std::string& Path, bool ReadOnly);

#ifdef _WIN32
// The path as the backend hands it to the wide Windows functions: UTF-16,
// and from MAX_PATH (260) characters on, made absolute and normalised and
// given the "\\?\" prefix ("\\?\UNC\" for a share), which lifts the limit.
std::wstring SystemPath(const std::string& Path);
// FullPath (absolute, normalised) with the prefix, when it is that long.
std::wstring LongPathForm(const std::wstring& FullPath);
#endif

}  // namespace brisvane::native
