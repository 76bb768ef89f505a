#pragma once
// The platform backend under TAPIFileStream: native_io_posix.cpp on POSIX,
// native_io_win32.cpp (CreateFileW, ReadFile, WriteFile, SetFilePointerEx,
// GetFileSizeEx, CloseHandle) on Windows. Each call raises
// TIMGError on failure; the fault hook is applied by the callers in
// apifilestream.cpp, not here.

#include <cstddef>
#include <cstdint>
#include <string>

#include "archive/apifilestream.h"

namespace brisvane::native {

// Opens or creates the file in one of the modes of imgformat.h: read only
// with a shared lock, or read and write with an exclusive one.
TNativeHandle Open(const std::string& path, std::uint16_t mode);
// Closes; raises on failure unless quiet.
void Close(TNativeHandle handle, const std::string& path, bool quiet);
// One read of up to count bytes; 0 at the end of the file.
std::size_t ReadSome(TNativeHandle handle, void* buffer, std::size_t count, const std::string& path);
// Writes all count bytes (looping over partial writes).
void WriteAll(TNativeHandle handle, const void* buffer, std::size_t count, const std::string& path);
// Writes all count bytes at byte position; true when the handle's own
// position stays where it was (pwrite), false when it ends after them.
bool WriteAt(TNativeHandle handle, std::int64_t position, const void* buffer, std::size_t count,
             const std::string& path);
void SeekTo(TNativeHandle handle, std::int64_t position, const std::string& path);
std::int64_t Size(TNativeHandle handle, const std::string& path);
void Sync(TNativeHandle handle, const std::string& path);
// Starts writing the file's changed data to disk without waiting for it, so a
// later Sync has less left to do; a no-op where the platform has no such call.
// Failures are left for Sync to report.
void StartWriteback(TNativeHandle handle) noexcept;
// Copies up to count bytes from the source's position to the target's position
// in the kernel where the platform can (copy_file_range); returns the bytes
// copied, 0 when the fast path is unavailable or the source has ended. Both
// positions advance by the bytes copied.
std::int64_t CopyRange(TNativeHandle from, const std::string& fromPath, TNativeHandle to,
                       const std::string& toPath, std::int64_t count);

// The file a path names once symbolic links are followed (the path itself
// where it is no link, or on Windows).
std::string ResolveLinks(const std::string& path);
// Gives the open file To the permission bits (and, where allowed, the owner)
// of the file at From; nothing when From does not exist or on Windows.
void CopyPermissions(const std::string& from, TNativeHandle to, const std::string& toPath);

bool FileExists(const std::string& path);
bool FolderExists(const std::string& path);
void RemoveFile(const std::string& path);
void ReplaceFile(const std::string& from, const std::string& to);

}  // namespace brisvane::native
