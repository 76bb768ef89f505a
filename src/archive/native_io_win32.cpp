// Windows backend of TAPIFileStream: CreateFileW with share mode 0 for
// exclusive access, ReadFile/WriteFile/SetFilePointerEx/GetFileSizeEx,
// FlushFileBuffers, MoveFileExW for the atomic replace.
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

}  // namespace

TNativeHandle Open(const std::string& path, TOpenMode mode) {
  if (mode != TOpenMode::Read && mode != TOpenMode::Open && mode != TOpenMode::Create && mode != TOpenMode::CreateNew)
    throw std::invalid_argument("unknown file mode");
  const bool create = mode == TOpenMode::Create || mode == TOpenMode::CreateNew;
  const bool readOnly = mode == TOpenMode::Read;
  const TIMGOperation operation = create ? TIMGOperation::Create : TIMGOperation::Open;
  // Read and write is all the stream does; GENERIC_ALL would also demand the
  // right to change the file's permissions and owner, which a user may lack
  // on a file that is otherwise writable. A writer shares with nobody, so
  // because a held file fails to open, CREATE_ALWAYS never empties a file
  // someone else is using; readers share with other readers only.
  DWORD disposition = OPEN_EXISTING;
  if (mode == TOpenMode::Create) disposition = CREATE_ALWAYS;
  if (mode == TOpenMode::CreateNew) disposition = CREATE_NEW;
  const HANDLE handle = ::CreateFileW(WidePath(path).c_str(), readOnly ? GENERIC_READ : GENERIC_READ | GENERIC_WRITE,
                                      readOnly ? FILE_SHARE_READ : 0, nullptr, disposition, FILE_ATTRIBUTE_ARCHIVE,
                                      nullptr);
  if (handle == INVALID_HANDLE_VALUE) FailLastError(operation, path);
  // A device (CON, NUL, a pipe) is no archive.
  if (::GetFileType(handle) != FILE_TYPE_DISK) {
    ::CloseHandle(handle);
    Fail(operation, path, ERROR_INVALID_PARAMETER);
  }
  return handle;
}

void Close(TNativeHandle handle, const std::string& path, bool quiet) {
  if (!::CloseHandle(AsHandle(handle)) && !quiet) FailLastError(TIMGOperation::Close, path);
}

std::size_t ReadSome(TNativeHandle handle, void* buffer, std::size_t count, const std::string& path) {
  if (count > MaxTransfer) count = MaxTransfer;
  DWORD got = 0;
  if (!::ReadFile(AsHandle(handle), buffer, static_cast<DWORD>(count), &got, nullptr)) {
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
    if (!::WriteFile(AsHandle(handle), bytes, chunk, &put, nullptr)) FailLastError(TIMGOperation::Write, path);
    if (put == 0) Fail(TIMGOperation::Write, path, ERROR_DISK_FULL);
    bytes += put;
    count -= put;
  }
}

void SeekTo(TNativeHandle handle, std::int64_t position, const std::string& path) {
  if (position < 0) Fail(TIMGOperation::Seek, path, ERROR_NEGATIVE_SEEK);
  LARGE_INTEGER distance;
  distance.QuadPart = position;
  if (!::SetFilePointerEx(AsHandle(handle), distance, nullptr, FILE_BEGIN)) FailLastError(TIMGOperation::Seek, path);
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
  if (!::GetFileSizeEx(AsHandle(handle), &size)) FailLastError(TIMGOperation::Size, path);
  return size.QuadPart;
}

void Truncate(TNativeHandle handle, std::int64_t length, const std::string& path) {
  LARGE_INTEGER at;
  at.QuadPart = length;
  if (!::SetFilePointerEx(AsHandle(handle), at, nullptr, FILE_BEGIN) || !::SetEndOfFile(AsHandle(handle)))
    FailLastError(TIMGOperation::Write, path);
}

void Sync(TNativeHandle handle, const std::string& path) {
  if (!::FlushFileBuffers(AsHandle(handle))) FailLastError(TIMGOperation::Sync, path);
}

// Windows has no call that starts the write-back of a file without waiting
// for it; the system's lazy writer does that work, and Sync waits for the rest.
void StartWriteback(TNativeHandle) noexcept {}

std::int64_t CopyRange(TNativeHandle, const std::string&, TNativeHandle, const std::string&, std::int64_t) {
  return 0;  // no kernel copy between two open handles: the caller's buffer does it
}

// Links are left to the system: MoveFileExW replaces what the name holds.
std::string ResolveLinks(const std::string& path) { return path; }

// A new file takes the permissions of its folder, as the replaced one did.
void CopyPermissions(const std::string&, TNativeHandle, const std::string&) {}

bool FileExists(const std::string& path) {
  const DWORD attributes = ::GetFileAttributesW(WidePath(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool FolderExists(const std::string& path) {
  const DWORD attributes = ::GetFileAttributesW(WidePath(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

void RemoveFile(const std::string& path) {
  if (::DeleteFileW(WidePath(path).c_str())) return;
  const DWORD code = ::GetLastError();
  if (code == ERROR_FILE_NOT_FOUND) return;
  ::SetLastError(code);
  FailLastError(TIMGOperation::Delete, path);
}

void ReplaceFile(const std::string& from, const std::string& to) {
  // Write-through: the call returns only once the rename is on the disk.
  if (!::MoveFileExW(WidePath(from).c_str(), WidePath(to).c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    FailLastError(TIMGOperation::Rename, from, "to '" + to + "'");
  }
}

void RenameNew(const std::string& from, const std::string& to) {
  // Without MOVEFILE_REPLACE_EXISTING an existing file of the new name fails it.
  if (!::MoveFileExW(WidePath(from).c_str(), WidePath(to).c_str(), MOVEFILE_WRITE_THROUGH)) {
    FailLastError(TIMGOperation::Rename, from, "to '" + to + "'");
  }
}

}  // namespace brisvane::native
