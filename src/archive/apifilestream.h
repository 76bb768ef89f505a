#pragma once
// TAPIFileStream: an unbuffered file over one operating-system handle, held
// exclusively while open. Every failure raises TIMGError naming the file, the
// operation and the system's reason; no caller has to compare byte counts.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "archive/imgerror.h"

namespace brisvane {

#ifdef _WIN32
using TNativeHandle = void*;
#else
using TNativeHandle = int;
#endif

class TAPIFileStream {
 public:
  // ModeOpen opens an existing file for reading and writing; ModeCreate
  // creates it or truncates it to length 0; ModeCreateNew creates it and
  // fails when the name exists. The file is locked exclusively: a second
  // opener (another program or another stream) gets an InUse error.
  // ModeRead opens an existing file for reading only, shared with other
  // readers and refused while a writer holds it. Any other mode raises
  // std::invalid_argument. Position starts at 0.
  TAPIFileStream(const std::string& FileName, std::uint16_t Mode);
  ~TAPIFileStream();  // closes the handle; never throws
  TAPIFileStream(const TAPIFileStream&) = delete;
  TAPIFileStream& operator=(const TAPIFileStream&) = delete;

  // Reads up to ByteCount bytes at the current position; fewer only at the end of the file.
  std::uint32_t Read(void* Buffer, std::uint32_t ByteCount);
  // Reads exactly ByteCount bytes or raises ShortRead.
  void ReadExact(void* Buffer, std::uint32_t ByteCount);
  // Writes all ByteCount bytes at the current position and returns ByteCount.
  std::uint32_t Write(const void* Buffer, std::uint32_t ByteCount);
  // Writes all ByteCount bytes at byte At, leaving the current position as it is.
  void WriteAt(std::int64_t At, const void* Buffer, std::uint32_t ByteCount);
  // Appends ByteCount bytes from Source's current position at this stream's
  // position; ByteCount 0 means Source's whole length from its first byte.
  // Bytes that lie past Source's end are written as zeros, so this stream
  // always grows by exactly the count. Returns the count.
  std::int64_t CopyFrom(TAPIFileStream& Source, std::int64_t ByteCount);
  // Writes Count zero bytes at the current position (nothing when Count <= 0).
  void WriteZeros(std::int64_t Count);
  std::int64_t GetSize();
  void Seek(std::int64_t Position);
  std::int64_t Position();
  // Makes the file's data durable (fsync / FlushFileBuffers).
  void Sync();
  // Gives this file the permission bits (and, where allowed, the owner) of
  // the file at Path, which this file is to replace.
  void CopyPermissionsFrom(const std::string& Path);
  // Closes now, reporting a failed close; later calls do nothing.
  void Close();
  bool IsOpen() const noexcept { return FOpen; }
  const std::string& FileName() const noexcept { return FFileName; }

 private:
  std::string FFileName;
  TNativeHandle Handle{};
  bool FOpen = false;
  // The position is kept here and handed to the system only when a transfer
  // needs it there, and the length is measured once and then followed: the
  // file is held exclusively (or only read), so nobody else moves either.
  // Thousands of small entries then cost no seek or size call each.
  std::int64_t FPosition = 0;
  std::int64_t FSystemPosition = 0;  // where the handle's own position is; -1 unknown
  std::int64_t FSize = -1;           // -1 until measured
  void PlaceHandle();
  void Advanced(std::int64_t bytes) noexcept;
  // Bytes written since the disk was last asked to start writing them.
  std::int64_t FUnflushed = 0;
  void NoteWritten(std::int64_t bytes) noexcept;
};

// The whole of a small file (gta.dat, default.dat), read through a stream of Mode.
std::string ReadWholeFile(const std::string& path, std::uint16_t Mode);

// File-system operations outside a stream; each raises TIMGError on failure.
bool FileExists(const std::string& path);        // a file, not a folder
bool FolderExists(const std::string& path);
void RemoveFile(const std::string& path);         // missing file: no error
// Puts From in the place of To in one atomic step (rename over it; MoveFileEx
// with replace and write-through on Windows) and makes the change durable.
void ReplaceFile(const std::string& From, const std::string& To);

// A new version of a file: written under a unique temporary name beside it
// and then put in its place in one atomic step, so that the file is always
// either wholly old or wholly new. A symbolic link is followed: the file it
// names is replaced and the link stays. The temporary file is created
// exclusively, so no existing file is ever truncated or deleted; until
// Commit it is removed again when the object goes.
class TReplacement {
 public:
  // Target: the file to replace. Prefix starts the temporary file's name.
  TReplacement(const std::string& Target, const std::string& Prefix);
  ~TReplacement();  // never throws
  TReplacement(const TReplacement&) = delete;
  TReplacement& operator=(const TReplacement&) = delete;

  TAPIFileStream& Stream() noexcept { return *FStream; }
  const std::string& TemporaryPath() const noexcept { return FTemporary; }
  // The file that is replaced, links followed.
  const std::string& TargetPath() const noexcept { return FTarget; }
  // Makes the new content durable, gives it the target's permissions and
  // closes it. Commit calls it when it has not run yet.
  void Finish();
  // Renames the new file over the target and makes that durable. On Windows
  // the target must not be open. Renamed() tells afterwards whether the
  // rename took place, also when a later step failed.
  void Commit();
  bool Renamed() const noexcept { return FRenamed; }

 private:
  std::string FTarget;
  std::string FTemporary;
  std::unique_ptr<TAPIFileStream> FStream;
  bool FFinished = false;
  bool FRenamed = false;
};

// Test seam for fault injection: when set, it is asked before every system
// call of the library with the operation, the file and the byte count; a
// non-zero result fails that call with this system error code.
using TIOFaultHook = std::function<int(TIMGOperation operation, const std::string& file, std::int64_t bytes)>;
void SetIOFaultHook(TIOFaultHook hook);

}  // namespace brisvane
