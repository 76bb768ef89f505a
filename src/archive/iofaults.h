#pragma once
// The fault hook: a test seam that can fail any system call of the library.
// The platform backends (native_io_posix.cpp, native_io_win32.cpp) ask it
// before every system call they make; a call it fails takes the path a real
// failure of that call takes, with the hook's code as the system's error.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "archive/imgerror.h"

namespace brisvane {

// The system calls the backends make, as the hook is told of them.
enum class TSystemCall {
  Open,            // open(2) / CreateFileW
  Inspect,         // fstat(2) of a file just opened (a regular file?) / GetFileType
  Lock,            // flock(2) of a file just opened
  Truncate,        // ftruncate(2) / SetEndOfFile
  Read,            // read(2) / ReadFile
  Write,           // write(2), pwrite(2) / WriteFile
  Seek,            // lseek(2) / SetFilePointerEx
  Size,            // fstat(2) of an open file / GetFileSizeEx
  Flush,           // fsync(2) / FlushFileBuffers
  StartWriteback,  // sync_file_range(2); its failure is left for the flush to report
  Close,           // close(2) / CloseHandle
  OpenFolder,      // open(2) of a folder, to flush it
  FlushFolder,     // fsync(2) of a folder: a new name made durable
  CloseFolder,     // close(2) of that folder
  Rename,          // rename(2), renameat2(2) / MoveFileExW
  Link,            // link(2) / CreateHardLinkW
  Unlink,          // unlink(2) / DeleteFileW
  Status,          // stat(2), lstat(2), readlink(2) of a path / GetFileAttributes(Ex)W
  ReadFolder,      // opendir(3) / FindFirstFileExW
  FreeSpace,       // statvfs(3) / GetDiskFreeSpaceExW
  Chmod,           // fchmod(2)
  Chown,           // fchown(2)
  SetAttributes,   // SetFileAttributesW
};

// Its name, for the traces of tests ("open", "fsync folder", ...).
const char* SystemCallName(TSystemCall Call) noexcept;

// Asked before each system call with the call, the operation a failure of
// it is reported as, the file (or folder) and the byte count; a non-zero
// result fails that call with this system error code. A query that reports
// no failure but answers as for a missing file (Status: Size; ReadFolder:
// Read) is asked with the operation in brackets.
using TSystemCallHook =
    std::function<int(TSystemCall Call, TIMGOperation Operation, const std::string& File, std::int64_t Bytes)>;
void SetSystemCallHook(TSystemCallHook Hook);

// The same without the call: most tests pick calls by operation and file.
using TIOFaultHook = std::function<int(TIMGOperation Operation, const std::string& File, std::int64_t Bytes)>;
void SetIOFaultHook(TIOFaultHook Hook);

// What the hook answers for a call about to be made (0 when there is no
// hook): for the backends.
int FaultBefore(TSystemCall Call, TIMGOperation Operation, const std::string& File, std::int64_t Bytes = 0);

// For tests of a disk that is nearly full: where set, FreeSpace answers what
// it returns for a folder instead of asking the system (nothing: it asks).
using TFreeSpaceHook = std::function<std::optional<std::int64_t>(const std::string& Folder)>;
void SetFreeSpaceHook(TFreeSpaceHook Hook);
std::optional<std::int64_t> FreeSpaceOverride(const std::string& Folder);

}  // namespace brisvane
