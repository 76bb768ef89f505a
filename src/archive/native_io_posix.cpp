// POSIX backend of TAPIFileStream: open(2) + flock(2) for exclusive access,
// read/write/lseek/fstat/fsync. Every system
// call asks the fault hook first (Faulted): one it fails goes the way a
// real failure of that call goes.

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <limits>
#include <stdexcept>

#include "archive/iofaults.h"
#include "archive/native_io.h"
#include "archive/paths.h"

namespace brisvane::native {

namespace {

[[noreturn]] void Fail(TIMGOperation operation, const std::string& path, int code) {
  throw TIMGError(TIMGErrorKind::System, operation, path, code);
}

// Largest transfer handed to one read/write call; keeps ssize_t results exact.
constexpr std::size_t MaxTransfer = std::size_t{1} << 30;

// Whether the fault hook fails the call about to be made; errno then holds its code.
bool Faulted(TSystemCall call, TIMGOperation operation, const std::string& path, std::int64_t bytes = 0) {
  const int code = FaultBefore(call, operation, path, bytes);
  if (code == 0) return false;
  errno = code;
  return true;
}

}  // namespace

TNativeHandle Open(const std::string& path, TOpenMode mode) {
  if (mode != TOpenMode::Read && mode != TOpenMode::ReadExclusive && mode != TOpenMode::Open &&
      mode != TOpenMode::Create && mode != TOpenMode::CreateNew)
    throw std::invalid_argument("unknown file mode");
  const bool create = mode == TOpenMode::Create || mode == TOpenMode::CreateNew;
  const bool readOnly = mode == TOpenMode::Read || mode == TOpenMode::ReadExclusive;
  const bool shared = mode == TOpenMode::Read;
  const TIMGOperation operation = create ? TIMGOperation::Create : TIMGOperation::Open;
  // No O_TRUNC: a file that someone else holds must not be emptied, so the
  // lock comes first and the truncation after it.
  int flags = (readOnly ? O_RDONLY : O_RDWR) | O_CLOEXEC;
  if (create) flags |= O_CREAT;
  if (mode == TOpenMode::CreateNew) flags |= O_EXCL;
  int fd;
  do {
    fd = Faulted(TSystemCall::Open, operation, path) ? -1 : ::open(path.c_str(), flags, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) Fail(operation, path, errno);
  // A step after the open failed: the file goes again if this open made it.
  const auto giveUp = [&](int code) {
    ::close(fd);
    if (mode == TOpenMode::CreateNew && !Faulted(TSystemCall::Unlink, TIMGOperation::Delete, path)) ::unlink(path.c_str());
    Fail(operation, path, code);
  };

  struct stat st {};
  if (Faulted(TSystemCall::Inspect, operation, path) || ::fstat(fd, &st) != 0) giveUp(errno);
  if (!S_ISREG(st.st_mode)) {  // a device or a pipe is no archive
    ::close(fd);
    Fail(operation, path, EINVAL);
  }
  // flock locks belong to the open file description, so a second descriptor
  // of this very process conflicts too. Readers share; a writer excludes all.
  int locked;
  do {
    locked = Faulted(TSystemCall::Lock, operation, path) ? -1 : ::flock(fd, (shared ? LOCK_SH : LOCK_EX) | LOCK_NB);
  } while (locked != 0 && errno == EINTR);
  if (locked != 0) {
    const int code = errno;
    if (code == EWOULDBLOCK || code == EAGAIN) {
      ::close(fd);
      throw TIMGError(TIMGErrorKind::InUse, operation, path, code);
    }
    giveUp(code);
  }
  if (mode == TOpenMode::Create && (Faulted(TSystemCall::Truncate, operation, path) || ::ftruncate(fd, 0) != 0)) {
    const int code = errno;
    ::close(fd);
    Fail(operation, path, code);
  }
  return fd;
}

void Close(TNativeHandle handle, const std::string& path, bool quiet) {
  // Linux releases the descriptor even when close reports EINTR: never retry.
  // One the hook fails is released too, as a real failure releases it.
  int code = FaultBefore(TSystemCall::Close, TIMGOperation::Close, path);
  if (::close(handle) != 0 && code == 0) code = errno;
  if (code != 0 && !quiet) Fail(TIMGOperation::Close, path, code);
}

std::size_t ReadSome(TNativeHandle handle, void* buffer, std::size_t count, const std::string& path) {
  if (count > MaxTransfer) count = MaxTransfer;
  for (;;) {
    const ssize_t got = Faulted(TSystemCall::Read, TIMGOperation::Read, path, static_cast<std::int64_t>(count))
                            ? -1
                            : ::read(handle, buffer, count);
    if (got >= 0) return static_cast<std::size_t>(got);
    if (errno != EINTR) Fail(TIMGOperation::Read, path, errno);
  }
}

void WriteAll(TNativeHandle handle, const void* buffer, std::size_t count, const std::string& path) {
  const auto* bytes = static_cast<const char*>(buffer);
  while (count > 0) {
    const std::size_t chunk = count > MaxTransfer ? MaxTransfer : count;
    const ssize_t put = Faulted(TSystemCall::Write, TIMGOperation::Write, path, static_cast<std::int64_t>(chunk))
                            ? -1
                            : ::write(handle, bytes, chunk);
    if (put < 0) {
      if (errno == EINTR) continue;
      Fail(TIMGOperation::Write, path, errno);
    }
    if (put == 0) Fail(TIMGOperation::Write, path, ENOSPC);
    bytes += put;
    count -= static_cast<std::size_t>(put);
  }
}

void SeekTo(TNativeHandle handle, std::int64_t position, const std::string& path) {
  if (position < 0 || position > std::numeric_limits<off_t>::max()) Fail(TIMGOperation::Seek, path, EINVAL);
  if (Faulted(TSystemCall::Seek, TIMGOperation::Seek, path, position) ||
      ::lseek(handle, static_cast<off_t>(position), SEEK_SET) < 0)
    Fail(TIMGOperation::Seek, path, errno);
}

bool WriteAt(TNativeHandle handle, std::int64_t position, const void* buffer, std::size_t count,
             const std::string& path) {
  if (position < 0 || position > std::numeric_limits<off_t>::max()) Fail(TIMGOperation::Seek, path, EINVAL);
  const auto* bytes = static_cast<const char*>(buffer);
  auto at = static_cast<off_t>(position);
  while (count > 0) {
    const std::size_t chunk = count > MaxTransfer ? MaxTransfer : count;
    const ssize_t put = Faulted(TSystemCall::Write, TIMGOperation::Write, path, static_cast<std::int64_t>(chunk))
                            ? -1
                            : ::pwrite(handle, bytes, chunk, at);
    if (put < 0) {
      if (errno == EINTR) continue;
      Fail(TIMGOperation::Write, path, errno);
    }
    if (put == 0) Fail(TIMGOperation::Write, path, ENOSPC);
    bytes += put;
    at += put;
    count -= static_cast<std::size_t>(put);
  }
  return true;
}

std::int64_t Size(TNativeHandle handle, const std::string& path) {
  struct stat st {};
  if (Faulted(TSystemCall::Size, TIMGOperation::Size, path) || ::fstat(handle, &st) != 0)
    Fail(TIMGOperation::Size, path, errno);
  return static_cast<std::int64_t>(st.st_size);
}

void Truncate(TNativeHandle handle, std::int64_t length, const std::string& path) {
  if (length < 0 || length > std::numeric_limits<off_t>::max()) Fail(TIMGOperation::Write, path, EINVAL);
  int result;
  do {
    result = Faulted(TSystemCall::Truncate, TIMGOperation::Write, path, length)
                 ? -1
                 : ::ftruncate(handle, static_cast<off_t>(length));
  } while (result != 0 && errno == EINTR);
  if (result != 0) Fail(TIMGOperation::Write, path, errno);
}

void Sync(TNativeHandle handle, const std::string& path) {
  int result;
  do {
    result = Faulted(TSystemCall::Flush, TIMGOperation::Sync, path) ? -1 : ::fsync(handle);
  } while (result != 0 && errno == EINTR);
  if (result != 0) Fail(TIMGOperation::Sync, path, errno);
}

void StartWriteback(TNativeHandle handle, const std::string& path) noexcept {
#ifdef __linux__
  // A failure here is the disk's, and the flush that follows reports it.
  if (!Faulted(TSystemCall::StartWriteback, TIMGOperation::Sync, path))
    ::sync_file_range(handle, 0, 0, SYNC_FILE_RANGE_WRITE);
#else
  (void)handle;
  (void)path;
#endif
}

namespace {

// Whether a failure says that nothing is there: no such file, a part of the
// path that is no folder, a loop of links, a name too long to exist.
bool NothingThere(int code) noexcept {
  return code == ENOENT || code == ENOTDIR || code == ELOOP || code == ENAMETOOLONG;
}

// stat(2), or lstat(2) unless Follow, of a path: false when nothing is there.
// Raises when the system cannot tell (an I/O error, access denied): an
// existing file must never be taken for a missing one.
bool StatusOf(const std::string& path, struct stat& st, bool follow = true) {
  if (!Faulted(TSystemCall::Status, TIMGOperation::Open, path) &&
      (follow ? ::stat(path.c_str(), &st) : ::lstat(path.c_str(), &st)) == 0)
    return true;
  if (NothingThere(errno)) return false;
  Fail(TIMGOperation::Open, path, errno);
}

}  // namespace

std::string ResolveLinks(const std::string& path) {
  std::string current = path;
  // A chain of links ends within the system's own limit; a loop fails later on open.
  for (int hop = 0; hop < 40; ++hop) {
    struct stat st {};
    if (!StatusOf(current, st, false) || !S_ISLNK(st.st_mode)) return current;
    std::string target(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
    const ssize_t length = Faulted(TSystemCall::Status, TIMGOperation::Open, current)
                               ? -1
                               : ::readlink(current.c_str(), target.data(), target.size());
    if (length < 0) {
      if (NothingThere(errno)) return current;  // gone meanwhile
      Fail(TIMGOperation::Open, current, errno);
    }
    if (static_cast<std::size_t>(length) >= target.size()) return current;
    target.resize(static_cast<std::size_t>(length));
    // A relative link is read from the folder that holds the link.
    current = target.front() == '/' ? target : FolderPart(current) + target;
  }
  return current;
}

void CopyPermissions(const std::string& from, TNativeHandle to, const std::string& toPath) {
  struct stat st {};
  if (!StatusOf(from, st)) return;  // nothing to keep
  if (Faulted(TSystemCall::Chmod, TIMGOperation::Write, toPath) || ::fchmod(to, st.st_mode & 07777) != 0)
    Fail(TIMGOperation::Write, toPath, errno);
}

void TakeOwner(const std::string& from, TNativeHandle to, const std::string& toPath) {
  struct stat st {};
  if (!StatusOf(from, st)) return;  // nothing to take
  // Only root may give a file to another user; a user may give it to a group
  // of their own. What this process may not set stays as it is (its own).
  const auto chown = [&](uid_t uid, gid_t gid) {
    return !Faulted(TSystemCall::Chown, TIMGOperation::Write, toPath) && ::fchown(to, uid, gid) == 0;
  };
  if (chown(st.st_uid, st.st_gid)) return;
  if (errno != EPERM) Fail(TIMGOperation::Write, toPath, errno);
  if (chown(static_cast<uid_t>(-1), st.st_gid)) return;
  if (errno != EPERM) Fail(TIMGOperation::Write, toPath, errno);
}

bool FileExists(const std::string& path) {
  struct stat st {};
  return StatusOf(path, st) && S_ISREG(st.st_mode);
}

bool FolderExists(const std::string& path) {
  struct stat st {};
  return StatusOf(path, st) && S_ISDIR(st.st_mode);
}

void RemoveFile(const std::string& path) {
  if ((Faulted(TSystemCall::Unlink, TIMGOperation::Delete, path) || ::unlink(path.c_str()) != 0) && errno != ENOENT)
    Fail(TIMGOperation::Delete, path, errno);
}

namespace {

// Makes a new name in To's folder durable: syncs the folder.
void SyncFolderOf(const std::string& to) {
  // The folder as named, without its separator ("/" stays).
  const std::string part = FolderPart(to);
  const std::string folderPath = part.empty()      ? std::string(".")
                                 : part.size() > 1 ? part.substr(0, part.size() - 1)
                                                   : part;
  const int dir = Faulted(TSystemCall::OpenFolder, TIMGOperation::Sync, folderPath)
                      ? -1
                      : ::open(folderPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) Fail(TIMGOperation::Sync, folderPath, errno);
  int result;
  do {
    result = Faulted(TSystemCall::FlushFolder, TIMGOperation::Sync, folderPath) ? -1 : ::fsync(dir);
  } while (result != 0 && errno == EINTR);
  const int code = errno;
  // A failed close of the folder says nothing of the rename or of the flush.
  (void)FaultBefore(TSystemCall::CloseFolder, TIMGOperation::Close, folderPath);
  ::close(dir);
  // Some file systems cannot sync a folder (EINVAL); the rename itself stands.
  if (result != 0 && code != EINVAL) Fail(TIMGOperation::Sync, folderPath, code);
}

[[noreturn]] void FailRename(const std::string& from, const std::string& to, int code) {
  throw TIMGError(TIMGErrorKind::System, TIMGOperation::Rename, from, code, "to '" + to + "'");
}

}  // namespace

void ReplaceFile(const std::string& from, const std::string& to) {
  if (Faulted(TSystemCall::Rename, TIMGOperation::Rename, from) || ::rename(from.c_str(), to.c_str()) != 0)
    FailRename(from, to, errno);
  SyncFolderOf(to);
}

void RenameNew(const std::string& from, const std::string& to) {
  int result = -1;
#ifdef RENAME_NOREPLACE
  result = Faulted(TSystemCall::Rename, TIMGOperation::Rename, from)
               ? -1
               : ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE);
  if (result != 0 && errno != EINVAL && errno != ENOSYS) FailRename(from, to, errno);
#endif
  if (result != 0) {
    // A file system without renameat2: a second name that must be new, then the first goes.
    if (Faulted(TSystemCall::Link, TIMGOperation::Rename, from) || ::link(from.c_str(), to.c_str()) != 0)
      FailRename(from, to, errno);
    // The new name stands; a first name left is a temporary file the next run removes.
    if (!Faulted(TSystemCall::Unlink, TIMGOperation::Delete, from)) ::unlink(from.c_str());
  }
  SyncFolderOf(to);
}

bool HardLink(const std::string& existing, const std::string& newName) {
  if (Faulted(TSystemCall::Link, TIMGOperation::Link, existing) || ::link(existing.c_str(), newName.c_str()) != 0) {
    const int code = errno;
    // File systems without hard links (FAT, some network shares).
    if (code == EPERM || code == EOPNOTSUPP || code == ENOTSUP || code == EXDEV || code == EMLINK) return false;
    throw TIMGError(TIMGErrorKind::System, TIMGOperation::Link, existing, code, "as '" + newName + "'");
  }
  SyncFolderOf(newName);
  return true;
}

std::vector<std::string> FolderEntries(const std::string& folder) {
  std::vector<std::string> names;
  DIR* dir = Faulted(TSystemCall::ReadFolder, TIMGOperation::Read, folder) ? nullptr : ::opendir(folder.c_str());
  if (dir == nullptr) {
    if (NothingThere(errno)) return names;
    Fail(TIMGOperation::Read, folder, errno);
  }
  for (;;) {
    errno = 0;
    const dirent* entry = ::readdir(dir);
    if (entry == nullptr) break;
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  const int code = errno;
  ::closedir(dir);
  if (code != 0) Fail(TIMGOperation::Read, folder, code);  // a listing cut short is no listing
  return names;
}

std::int64_t FreeSpace(const std::string& folder) {
  struct statvfs fs {};
  if (Faulted(TSystemCall::FreeSpace, TIMGOperation::Space, folder) || ::statvfs(folder.c_str(), &fs) != 0)
    Fail(TIMGOperation::Space, folder, errno);
  if (const std::optional<std::int64_t> given = FreeSpaceOverride(folder)) return *given;
  return static_cast<std::int64_t>(fs.f_bavail) * static_cast<std::int64_t>(fs.f_frsize);
}

bool SameFile(const std::string& a, const std::string& b) {
  struct stat first {}, second {};
  return StatusOf(a, first) && StatusOf(b, second) && first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

std::int64_t FileSize(const std::string& path) {
  struct stat st {};
  return StatusOf(path, st) ? static_cast<std::int64_t>(st.st_size) : -1;
}

bool IsReadOnly(const std::string&) { return false; }

void SetReadOnly(const std::string&, bool) {}

}  // namespace brisvane::native
