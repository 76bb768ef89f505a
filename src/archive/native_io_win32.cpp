// Windows backend of TAPIFileStream: CreateFileW with share mode 0 for
// exclusive access, ReadFile/WriteFile/SetFilePointerEx/GetFileSizeEx,
// FlushFileBuffers, MoveFileExW for the atomic replace. Every system call
// asks the fault hook first (Faulted): one it fails goes the way a real
// failure of that call goes.
//
// Paths arrive as UTF-8 and are handed to the wide ("W") calls, so folder
// names outside the ANSI code page (or in another one) work. A byte string
// that is not valid UTF-8 is read in the ANSI code page instead: that is what
// a narrow argv or a narrow Windows API call hands over.

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#undef ReplaceFile  // windows.h maps it to ReplaceFileA/ReplaceFileW

#include <limits>
#include <stdexcept>
#include <string>
#include <utility>

#include "archive/imgformat.h"
#include "archive/iofaults.h"
#include "archive/native_io.h"

namespace brisvane::native {

namespace {

[[noreturn]] void Fail(TIMGOperation operation, const std::string& path, DWORD code) {
  throw TIMGError(TIMGErrorKind::System, operation, path, static_cast<int>(code));
}

bool IsSharingError(DWORD code) noexcept {
  return code == ERROR_SHARING_VIOLATION || code == ERROR_LOCK_VIOLATION;
}

// A file another handle holds is "in use"; anything else is a plain system error.
[[noreturn]] void FailLastError(TIMGOperation operation, const std::string& path, std::string detail = {}) {
  const DWORD code = ::GetLastError();
  const TIMGErrorKind kind = IsSharingError(code) ? TIMGErrorKind::InUse : TIMGErrorKind::System;
  throw TIMGError(kind, operation, path, static_cast<int>(code), std::move(detail));
}

HANDLE AsHandle(TNativeHandle handle) noexcept { return static_cast<HANDLE>(handle); }

// Whether the fault hook fails the call about to be made; GetLastError then
// gives its code.
bool Faulted(TSystemCall call, TIMGOperation operation, const std::string& path, std::int64_t bytes = 0) {
  const int code = FaultBefore(call, operation, path, bytes);
  if (code == 0) return false;
  ::SetLastError(static_cast<DWORD>(code));
  return true;
}

// Largest transfer handed to one ReadFile/WriteFile call (a DWORD count).
constexpr std::size_t MaxTransfer = std::size_t{1} << 30;

std::wstring Widen(const std::string& path, UINT codePage, DWORD flags) {
  if (path.empty()) return {};
  if (path.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) return {};
  const int length = static_cast<int>(path.size());
  const int wideLength = ::MultiByteToWideChar(codePage, flags, path.data(), length, nullptr, 0);
  if (wideLength <= 0) return {};
  std::wstring wide(static_cast<std::size_t>(wideLength), L'\0');
  ::MultiByteToWideChar(codePage, flags, path.data(), length, wide.data(), wideLength);
  return wide;
}

// The path as UTF-16: UTF-8 when it is valid UTF-8, else the ANSI code page.
std::wstring WidePath(const std::string& path) {
  std::wstring wide = Widen(path, CP_UTF8, MB_ERR_INVALID_CHARS);
  if (wide.empty() && !path.empty()) wide = Widen(path, CP_ACP, 0);
  return wide;
}

std::string Narrow(const wchar_t* text, std::size_t length) {
  if (length == 0 || length > static_cast<std::size_t>(std::numeric_limits<int>::max())) return {};
  const int wideLength = static_cast<int>(length);
  const int size = ::WideCharToMultiByte(CP_UTF8, 0, text, wideLength, nullptr, 0, nullptr, nullptr);
  if (size <= 0) return {};
  std::string narrow(static_cast<std::size_t>(size), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, text, wideLength, narrow.data(), size, nullptr, nullptr);
  return narrow;
}

bool HasPrefix(const std::wstring& path, const wchar_t* prefix) { return path.rfind(prefix, 0) == 0; }

// Whether a failure says that nothing is there: no such file or folder, a
// name no file can have, no such drive, share or device ("\\name" read as
// a share).
bool NothingThere(DWORD code) noexcept {
  return code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND || code == ERROR_INVALID_NAME ||
         code == ERROR_BAD_PATHNAME || code == ERROR_DIRECTORY || code == ERROR_INVALID_DRIVE ||
         code == ERROR_BAD_NETPATH || code == ERROR_BAD_NET_NAME || code == ERROR_BAD_DEV_TYPE ||
         code == ERROR_FILENAME_EXCED_RANGE;
}

// The file or folder opened only to ask for its identity, alongside any
// other opener; INVALID_HANDLE_VALUE when nothing is there, and a raise when
// the system cannot tell.
HANDLE OpenForIdentity(const std::string& path) {
  const HANDLE handle = Faulted(TSystemCall::Status, TIMGOperation::Open, path)
                            ? INVALID_HANDLE_VALUE
                            : ::CreateFileW(SystemPath(path).c_str(), FILE_READ_ATTRIBUTES,
                                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                            OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE && !NothingThere(::GetLastError())) FailLastError(TIMGOperation::Open, path);
  return handle;
}

}  // namespace

std::wstring LongPathForm(const std::wstring& FullPath) {
  if (FullPath.size() < MAX_PATH || HasPrefix(FullPath, L"\\\\?\\") || HasPrefix(FullPath, L"\\\\.\\"))
    return FullPath;
  if (HasPrefix(FullPath, L"\\\\")) return L"\\\\?\\UNC\\" + FullPath.substr(2);  // \\server\share\...
  if (FullPath.size() >= 3 && FullPath[1] == L':' && FullPath[2] == L'\\') return L"\\\\?\\" + FullPath;
  return FullPath;
}

std::wstring SystemPath(const std::string& Path) {
  std::wstring wide = WidePath(Path);
  if (wide.size() < MAX_PATH || HasPrefix(wide, L"\\\\?\\")) return wide;
  // The prefix turns off the system's own normalisation: "/", "." and "..",
  // doubled separators and relative paths are resolved here first.
  const DWORD size = ::GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (size == 0) return wide;
  std::wstring full(size, L'\0');
  const DWORD length = ::GetFullPathNameW(wide.c_str(), size, full.data(), nullptr);
  if (length == 0 || length >= size) return wide;
  full.resize(length);
  return LongPathForm(full);
}

TNativeHandle Open(const std::string& path, TOpenMode mode) {
  if (mode != TOpenMode::Read && mode != TOpenMode::ReadExclusive && mode != TOpenMode::Open &&
      mode != TOpenMode::Create && mode != TOpenMode::CreateNew)
    throw std::invalid_argument("unknown file mode");
  const bool create = mode == TOpenMode::Create || mode == TOpenMode::CreateNew;
  const bool readOnly = mode == TOpenMode::Read || mode == TOpenMode::ReadExclusive;
  const bool shared = mode == TOpenMode::Read;
  const TIMGOperation operation = create ? TIMGOperation::Create : TIMGOperation::Open;
  // Read and write is all the stream does; GENERIC_ALL would also demand the
  // right to change the file's permissions and owner, which a user may lack
  // on a file that is otherwise writable. A writer shares with nobody, so
  // because a held file fails to open, CREATE_ALWAYS never empties a file
  // someone else is using; readers share with other readers only.
  DWORD disposition = OPEN_EXISTING;
  if (mode == TOpenMode::Create) disposition = CREATE_ALWAYS;
  if (mode == TOpenMode::CreateNew) disposition = CREATE_NEW;
  const HANDLE handle =
      Faulted(TSystemCall::Open, operation, path)
          ? INVALID_HANDLE_VALUE
          : ::CreateFileW(SystemPath(path).c_str(), readOnly ? GENERIC_READ : GENERIC_READ | GENERIC_WRITE,
                          shared ? FILE_SHARE_READ : 0, nullptr, disposition, FILE_ATTRIBUTE_ARCHIVE, nullptr);
  if (handle == INVALID_HANDLE_VALUE) FailLastError(operation, path);
  // A device (CON, NUL, a pipe) is no archive.
  const bool inspected = !Faulted(TSystemCall::Inspect, operation, path);
  if (!inspected || ::GetFileType(handle) != FILE_TYPE_DISK) {
    const DWORD code = inspected ? ERROR_INVALID_PARAMETER : ::GetLastError();
    ::CloseHandle(handle);
    // The file goes again if this open made it.
    if (mode == TOpenMode::CreateNew && !Faulted(TSystemCall::Unlink, TIMGOperation::Delete, path))
      ::DeleteFileW(SystemPath(path).c_str());
    Fail(operation, path, code);
  }
  return handle;
}

void Close(TNativeHandle handle, const std::string& path, bool quiet) {
  // One the hook fails is released too, as a real failure releases it.
  DWORD code = static_cast<DWORD>(FaultBefore(TSystemCall::Close, TIMGOperation::Close, path));
  if (!::CloseHandle(AsHandle(handle)) && code == 0) code = ::GetLastError();
  if (code == 0 || quiet) return;
  ::SetLastError(code);
  FailLastError(TIMGOperation::Close, path);
}

std::size_t ReadSome(TNativeHandle handle, void* buffer, std::size_t count, const std::string& path) {
  if (count > MaxTransfer) count = MaxTransfer;
  DWORD got = 0;
  if (Faulted(TSystemCall::Read, TIMGOperation::Read, path, static_cast<std::int64_t>(count)) ||
      !::ReadFile(AsHandle(handle), buffer, static_cast<DWORD>(count), &got, nullptr)) {
    if (::GetLastError() == ERROR_HANDLE_EOF) return 0;
    FailLastError(TIMGOperation::Read, path);
  }
  return got;
}

void WriteAll(TNativeHandle handle, const void* buffer, std::size_t count, const std::string& path) {
  const auto* bytes = static_cast<const char*>(buffer);
  while (count > 0) {
    const auto chunk = static_cast<DWORD>(count > MaxTransfer ? MaxTransfer : count);
    DWORD put = 0;
    if (Faulted(TSystemCall::Write, TIMGOperation::Write, path, chunk) ||
        !::WriteFile(AsHandle(handle), bytes, chunk, &put, nullptr))
      FailLastError(TIMGOperation::Write, path);
    if (put == 0) Fail(TIMGOperation::Write, path, ERROR_DISK_FULL);
    bytes += put;
    count -= put;
  }
}

void SeekTo(TNativeHandle handle, std::int64_t position, const std::string& path) {
  if (position < 0) Fail(TIMGOperation::Seek, path, ERROR_NEGATIVE_SEEK);
  LARGE_INTEGER distance;
  distance.QuadPart = position;
  if (Faulted(TSystemCall::Seek, TIMGOperation::Seek, path, position) ||
      !::SetFilePointerEx(AsHandle(handle), distance, nullptr, FILE_BEGIN))
    FailLastError(TIMGOperation::Seek, path);
}

bool WriteAt(TNativeHandle handle, std::int64_t position, const void* buffer, std::size_t count,
             const std::string& path) {
  SeekTo(handle, position, path);
  WriteAll(handle, buffer, count, path);
  return false;
}

std::int64_t Size(TNativeHandle handle, const std::string& path) {
  LARGE_INTEGER size;
  size.QuadPart = 0;
  if (Faulted(TSystemCall::Size, TIMGOperation::Size, path) || !::GetFileSizeEx(AsHandle(handle), &size))
    FailLastError(TIMGOperation::Size, path);
  return size.QuadPart;
}

void Truncate(TNativeHandle handle, std::int64_t length, const std::string& path) {
  LARGE_INTEGER at;
  at.QuadPart = length;
  if (Faulted(TSystemCall::Seek, TIMGOperation::Write, path, length) ||
      !::SetFilePointerEx(AsHandle(handle), at, nullptr, FILE_BEGIN) ||
      Faulted(TSystemCall::Truncate, TIMGOperation::Write, path, length) || !::SetEndOfFile(AsHandle(handle)))
    FailLastError(TIMGOperation::Write, path);
}

void Sync(TNativeHandle handle, const std::string& path) {
  if (Faulted(TSystemCall::Flush, TIMGOperation::Sync, path) || !::FlushFileBuffers(AsHandle(handle)))
    FailLastError(TIMGOperation::Sync, path);
}

// Windows has no call that starts the write-back of a file without waiting
// for it; the system's lazy writer does that work, and Sync waits for the rest.
void StartWriteback(TNativeHandle, const std::string&) noexcept {}

// Links are left to the system: MoveFileExW replaces what the name holds.
std::string ResolveLinks(const std::string& path) { return path; }

// A new file takes the permissions of its folder, as the replaced one did.
void CopyPermissions(const std::string&, TNativeHandle, const std::string&) {}

void TakeOwner(const std::string&, TNativeHandle, const std::string&) {}

namespace {

// GetFileAttributesW of a path: INVALID_FILE_ATTRIBUTES when nothing is
// there, a raise when the system cannot tell (an existing file must never be
// taken for a missing one).
DWORD AttributesOf(const std::string& path) {
  const DWORD attributes = Faulted(TSystemCall::Status, TIMGOperation::Open, path)
                               ? INVALID_FILE_ATTRIBUTES
                               : ::GetFileAttributesW(SystemPath(path).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES && !NothingThere(::GetLastError()))
    FailLastError(TIMGOperation::Open, path);
  return attributes;
}

}  // namespace

bool FileExists(const std::string& path) {
  const DWORD attributes = AttributesOf(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool FolderExists(const std::string& path) {
  const DWORD attributes = AttributesOf(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

void RemoveFile(const std::string& path) {
  if (!Faulted(TSystemCall::Unlink, TIMGOperation::Delete, path) && ::DeleteFileW(SystemPath(path).c_str())) return;
  const DWORD code = ::GetLastError();
  if (code == ERROR_FILE_NOT_FOUND) return;
  ::SetLastError(code);
  FailLastError(TIMGOperation::Delete, path);
}

void ReplaceFile(const std::string& from, const std::string& to) {
  // Write-through: the call returns only once the rename is on the disk.
  if (Faulted(TSystemCall::Rename, TIMGOperation::Rename, from) ||
      !::MoveFileExW(SystemPath(from).c_str(), SystemPath(to).c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    FailLastError(TIMGOperation::Rename, from, "to '" + to + "'");
  }
}

void RenameNew(const std::string& from, const std::string& to) {
  // Without MOVEFILE_REPLACE_EXISTING an existing file of the new name fails it.
  if (Faulted(TSystemCall::Rename, TIMGOperation::Rename, from) ||
      !::MoveFileExW(SystemPath(from).c_str(), SystemPath(to).c_str(), MOVEFILE_WRITE_THROUGH)) {
    FailLastError(TIMGOperation::Rename, from, "to '" + to + "'");
  }
}

bool HardLink(const std::string& existing, const std::string& newName) {
  if (Faulted(TSystemCall::Link, TIMGOperation::Link, existing) ||
      !::CreateHardLinkW(SystemPath(newName).c_str(), SystemPath(existing).c_str(), nullptr)) {
    const DWORD code = ::GetLastError();
    // File systems without hard links (FAT, some network shares).
    if (code == ERROR_INVALID_FUNCTION || code == ERROR_NOT_SUPPORTED || code == ERROR_NOT_SAME_DEVICE) return false;
    ::SetLastError(code);
    FailLastError(TIMGOperation::Link, existing, "as '" + newName + "'");
  }
  return true;
}

std::vector<std::string> FolderEntries(const std::string& folder) {
  std::vector<std::string> names;
  std::string pattern = folder;
  if (!pattern.empty() && pattern.back() != '\\' && pattern.back() != '/') pattern += '\\';
  pattern += '*';
  WIN32_FIND_DATAW found;
  const HANDLE search = Faulted(TSystemCall::ReadFolder, TIMGOperation::Read, folder)
                            ? INVALID_HANDLE_VALUE
                            : ::FindFirstFileExW(SystemPath(pattern).c_str(), FindExInfoBasic, &found,
                                                 FindExSearchNameMatch, nullptr, 0);
  if (search == INVALID_HANDLE_VALUE) {
    if (NothingThere(::GetLastError())) return names;
    FailLastError(TIMGOperation::Read, folder);
  }
  do {
    const std::wstring name = found.cFileName;
    if (name != L"." && name != L"..") names.push_back(Narrow(name.data(), name.size()));
  } while (::FindNextFileW(search, &found));
  const DWORD code = ::GetLastError();
  ::FindClose(search);
  if (code != ERROR_NO_MORE_FILES) {  // a listing cut short is no listing
    ::SetLastError(code);
    FailLastError(TIMGOperation::Read, folder);
  }
  return names;
}

std::int64_t FreeSpace(const std::string& folder) {
  ULARGE_INTEGER available{};
  if (Faulted(TSystemCall::FreeSpace, TIMGOperation::Space, folder) ||
      !::GetDiskFreeSpaceExW(SystemPath(folder).c_str(), &available, nullptr, nullptr))
    FailLastError(TIMGOperation::Space, folder);
  if (const std::optional<std::int64_t> given = FreeSpaceOverride(folder)) return *given;
  return static_cast<std::int64_t>(available.QuadPart);
}

namespace {

// The identity of the file or folder at a path; false when nothing is there.
bool IdentityOf(const std::string& path, BY_HANDLE_FILE_INFORMATION& info) {
  const HANDLE handle = OpenForIdentity(path);
  if (handle == INVALID_HANDLE_VALUE) return false;
  const bool got = ::GetFileInformationByHandle(handle, &info) != 0;
  const DWORD code = ::GetLastError();
  ::CloseHandle(handle);
  if (got) return true;
  ::SetLastError(code);
  FailLastError(TIMGOperation::Open, path);
}

}  // namespace

bool SameFile(const std::string& a, const std::string& b) {
  BY_HANDLE_FILE_INFORMATION infoA, infoB;
  return IdentityOf(a, infoA) && IdentityOf(b, infoB) && infoA.dwVolumeSerialNumber == infoB.dwVolumeSerialNumber &&
         infoA.nFileIndexHigh == infoB.nFileIndexHigh && infoA.nFileIndexLow == infoB.nFileIndexLow;
}

std::int64_t FileSize(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (Faulted(TSystemCall::Status, TIMGOperation::Open, path) ||
      !::GetFileAttributesExW(SystemPath(path).c_str(), GetFileExInfoStandard, &data)) {
    if (NothingThere(::GetLastError())) return -1;
    FailLastError(TIMGOperation::Open, path);
  }
  return (static_cast<std::int64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

bool IsReadOnly(const std::string& path) {
  const DWORD attributes = AttributesOf(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0;
}

void SetReadOnly(const std::string& path, bool readOnly) {
  const std::wstring wide = SystemPath(path);
  const DWORD attributes = AttributesOf(path);
  if (attributes == INVALID_FILE_ATTRIBUTES) FailLastError(TIMGOperation::Attributes, path);
  DWORD wanted = readOnly ? attributes | FILE_ATTRIBUTE_READONLY : attributes & ~DWORD{FILE_ATTRIBUTE_READONLY};
  if (wanted == attributes) return;
  if (wanted == 0) wanted = FILE_ATTRIBUTE_NORMAL;
  if (Faulted(TSystemCall::SetAttributes, TIMGOperation::Attributes, path) ||
      !::SetFileAttributesW(wide.c_str(), wanted))
    FailLastError(TIMGOperation::Attributes, path);
}

}  // namespace brisvane::native
