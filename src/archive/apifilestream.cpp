#include "archive/apifilestream.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <memory>
#include <random>
#include <stdexcept>
#include <utility>

#include "archive/imgformat.h"
#include "archive/native_io.h"

namespace brisvane {

namespace {

TIOFaultHook& FaultHook() {
  static TIOFaultHook hook;
  return hook;
}

// Asks the test hook whether this call is to fail, and fails it.
void CheckFault(TIMGOperation operation, const std::string& file, std::int64_t bytes) {
  const TIOFaultHook& hook = FaultHook();
  if (!hook) return;
  const int code = hook(operation, file, bytes);
  if (code != 0) throw TIMGError(TIMGErrorKind::System, operation, file, code);
}

// Zero fill comes from here; padding (under one sector) needs one write.
constexpr std::size_t ZeroBlockSize = 64 * 1024;
const std::array<char, ZeroBlockSize> ZeroBlock{};

// Written data is handed to the disk in steps of this size while a large copy
// runs, so that the final Sync does not start the whole write from scratch.
constexpr std::int64_t WritebackStep = 32 * 1024 * 1024;

// Copy buffer: large enough that the system calls do not dominate, small
// enough to keep memory flat whatever the archive's size.
constexpr std::int64_t CopyBufferSize = 1024 * 1024;

}  // namespace

void SetIOFaultHook(TIOFaultHook hook) { FaultHook() = std::move(hook); }

TAPIFileStream::TAPIFileStream(const std::string& FileName, std::uint16_t Mode) : FFileName(FileName) {
  if (Mode != ModeRead && Mode != ModeOpen && Mode != ModeCreate && Mode != ModeCreateNew)
    throw std::invalid_argument("TAPIFileStream: unknown mode");
  const bool create = Mode == ModeCreate || Mode == ModeCreateNew;
  CheckFault(create ? TIMGOperation::Create : TIMGOperation::Open, FFileName, 0);
  Handle = native::Open(FFileName, Mode);
  FOpen = true;
}

TAPIFileStream::~TAPIFileStream() {
  if (!FOpen) return;
  FOpen = false;
  try {
    native::Close(Handle, FFileName, true);
  } catch (...) {
    // A destructor reports nothing; Close() is the reporting way.
  }
}

namespace {

[[noreturn]] void NotOpen(TIMGOperation operation, const std::string& file) {
  throw TIMGError(TIMGErrorKind::System, operation, file, 0, "the file is not open");
}

}  // namespace

void TAPIFileStream::PlaceHandle() {
  if (FSystemPosition == FPosition) return;
  native::SeekTo(Handle, FPosition, FFileName);
  FSystemPosition = FPosition;
}

void TAPIFileStream::Advanced(std::int64_t bytes) noexcept {
  FPosition += bytes;
  FSystemPosition = FPosition;
  if (FSize >= 0 && FPosition > FSize) FSize = FPosition;
}

std::uint32_t TAPIFileStream::Read(void* Buffer, std::uint32_t ByteCount) {
  if (!FOpen) NotOpen(TIMGOperation::Read, FFileName);
  CheckFault(TIMGOperation::Read, FFileName, ByteCount);
  PlaceHandle();
  auto* bytes = static_cast<char*>(Buffer);
  std::size_t total = 0;
  while (total < ByteCount) {
    std::size_t got = 0;
    try {
      got = native::ReadSome(Handle, bytes + total, ByteCount - total, FFileName);
    } catch (...) {
      FSystemPosition = -1;
      throw;
    }
    if (got == 0) break;
    total += got;
    Advanced(static_cast<std::int64_t>(got));
  }
  return static_cast<std::uint32_t>(total);
}

void TAPIFileStream::ReadExact(void* Buffer, std::uint32_t ByteCount) {
  const std::uint32_t got = Read(Buffer, ByteCount);
  if (got != ByteCount) {
    throw TIMGError(TIMGErrorKind::ShortRead, TIMGOperation::Read, FFileName, 0,
                    std::to_string(got) + " of " + std::to_string(ByteCount) + " bytes");
  }
}

std::uint32_t TAPIFileStream::Write(const void* Buffer, std::uint32_t ByteCount) {
  if (!FOpen) NotOpen(TIMGOperation::Write, FFileName);
  CheckFault(TIMGOperation::Write, FFileName, ByteCount);
  PlaceHandle();
  try {
    native::WriteAll(Handle, Buffer, ByteCount, FFileName);
  } catch (...) {
    // Part of it may be written: the size and the handle's place are unknown.
    FSystemPosition = -1;
    FSize = -1;
    throw;
  }
  Advanced(ByteCount);
  NoteWritten(ByteCount);
  return ByteCount;
}

void TAPIFileStream::WriteAt(std::int64_t At, const void* Buffer, std::uint32_t ByteCount) {
  if (!FOpen) NotOpen(TIMGOperation::Write, FFileName);
  CheckFault(TIMGOperation::Write, FFileName, ByteCount);
  try {
    if (!native::WriteAt(Handle, At, Buffer, ByteCount, FFileName)) FSystemPosition = At + ByteCount;
  } catch (...) {
    FSystemPosition = -1;
    FSize = -1;
    throw;
  }
  if (FSize >= 0 && At + ByteCount > FSize) FSize = At + ByteCount;
  NoteWritten(ByteCount);
}

void TAPIFileStream::NoteWritten(std::int64_t bytes) noexcept {
  FUnflushed += bytes;
  if (FUnflushed >= WritebackStep) {
    native::StartWriteback(Handle);
    FUnflushed = 0;
  }
}

void TAPIFileStream::WriteZeros(std::int64_t Count) {
  while (Count > 0) {
    const auto chunk = static_cast<std::uint32_t>(std::min<std::int64_t>(Count, ZeroBlockSize));
    Write(ZeroBlock.data(), chunk);
    Count -= chunk;
  }
}

std::int64_t TAPIFileStream::CopyFrom(TAPIFileStream& Source, std::int64_t ByteCount) {
  if (ByteCount < 0) throw std::invalid_argument("TAPIFileStream::CopyFrom: negative byte count");
  if (&Source == this) throw std::invalid_argument("TAPIFileStream::CopyFrom: a stream cannot copy from itself");
  if (!FOpen) NotOpen(TIMGOperation::Write, FFileName);
  if (!Source.FOpen) NotOpen(TIMGOperation::Read, Source.FFileName);
  if (ByteCount == 0) {
    Source.Seek(0);
    ByteCount = Source.GetSize();
  }
  std::int64_t remaining = ByteCount;
  if (remaining == 0) return 0;

  // Kernel copy first; whatever it leaves (no support, or the source ended)
  // goes through the buffer below.
  CheckFault(TIMGOperation::Read, Source.FFileName, remaining);
  CheckFault(TIMGOperation::Write, FFileName, remaining);
  Source.PlaceHandle();
  PlaceHandle();
  std::int64_t copied = 0;
  try {
    copied = native::CopyRange(Source.Handle, Source.FFileName, Handle, FFileName, remaining);
  } catch (...) {
    Source.FSystemPosition = -1;
    FSystemPosition = -1;
    FSize = -1;
    throw;
  }
  Source.Advanced(copied);
  Advanced(copied);
  NoteWritten(copied);
  remaining -= copied;
  if (remaining == 0) return ByteCount;

  const auto bufferSize = static_cast<std::size_t>(std::min(remaining, CopyBufferSize));
  const auto buffer = std::make_unique<char[]>(bufferSize);
  while (remaining > 0) {
    const auto chunk = static_cast<std::uint32_t>(std::min<std::int64_t>(remaining, CopyBufferSize));
    const std::uint32_t got = Source.Read(buffer.get(), chunk);
    if (got < chunk) {
      // The source has ended: what is left of the count is written as zeros.
      if (got > 0) Write(buffer.get(), got);
      WriteZeros(remaining - got);
      break;
    }
    Write(buffer.get(), chunk);
    remaining -= chunk;
  }
  return ByteCount;
}

std::int64_t TAPIFileStream::GetSize() {
  if (!FOpen) NotOpen(TIMGOperation::Size, FFileName);
  CheckFault(TIMGOperation::Size, FFileName, 0);
  if (FSize < 0) FSize = native::Size(Handle, FFileName);
  return FSize;
}

void TAPIFileStream::Seek(std::int64_t Position) {
  if (!FOpen) NotOpen(TIMGOperation::Seek, FFileName);
  CheckFault(TIMGOperation::Seek, FFileName, Position);
  if (Position < 0) native::SeekTo(Handle, Position, FFileName);  // the system's own refusal
  FPosition = Position;
}

std::int64_t TAPIFileStream::Position() {
  if (!FOpen) NotOpen(TIMGOperation::Seek, FFileName);
  return FPosition;
}

void TAPIFileStream::Sync() {
  if (!FOpen) NotOpen(TIMGOperation::Sync, FFileName);
  CheckFault(TIMGOperation::Sync, FFileName, 0);
  native::Sync(Handle, FFileName);
}

void TAPIFileStream::CopyPermissionsFrom(const std::string& Path) {
  if (!FOpen) NotOpen(TIMGOperation::Write, FFileName);
  CheckFault(TIMGOperation::Write, FFileName, 0);
  native::CopyPermissions(Path, Handle, FFileName);
}

void TAPIFileStream::Close() {
  if (!FOpen) return;
  FOpen = false;
  try {
    CheckFault(TIMGOperation::Close, FFileName, 0);
  } catch (...) {
    native::Close(Handle, FFileName, true);
    throw;
  }
  native::Close(Handle, FFileName, false);
}

std::string ReadWholeFile(const std::string& path, std::uint16_t Mode) {
  TAPIFileStream stream(path, Mode);
  std::string content(static_cast<std::size_t>(stream.GetSize()), '\0');
  std::size_t done = 0;
  while (done < content.size()) {
    const auto chunk = static_cast<std::uint32_t>(std::min<std::size_t>(content.size() - done, 1u << 20));
    stream.ReadExact(content.data() + done, chunk);
    done += chunk;
  }
  stream.Close();
  return content;
}

bool FileExists(const std::string& path) { return native::FileExists(path); }

bool FolderExists(const std::string& path) { return native::FolderExists(path); }

void RemoveFile(const std::string& path) {
  CheckFault(TIMGOperation::Delete, path, 0);
  native::RemoveFile(path);
}

void ReplaceFile(const std::string& From, const std::string& To) {
  CheckFault(TIMGOperation::Rename, From, 0);
  native::ReplaceFile(From, To);
}

namespace {

// A name no file is likely to have: a random part drawn once per process,
// and a counter.
std::string UniqueSuffix() {
  static const std::uint64_t Base = [] {
    std::random_device device;
    return (std::uint64_t{device()} << 32) ^ device();
  }();
  static std::atomic<std::uint64_t> Counter{0};
  std::uint64_t x = Base + 0x9E3779B97F4A7C15ull * ++Counter;
  char text[17];
  for (int i = 15; i >= 0; --i, x >>= 4) text[i] = "0123456789abcdef"[x & 15];
  text[16] = '\0';
  return text;
}

bool AlreadyExists(const TIMGError& error) noexcept {
#ifdef _WIN32
  return error.Kind() == TIMGErrorKind::System && (error.SystemCode() == 80 || error.SystemCode() == 183);
#else
  return error.Kind() == TIMGErrorKind::System && error.SystemCode() == EEXIST;
#endif
}

}  // namespace

TReplacement::TReplacement(const std::string& Target, const std::string& Prefix)
    : FTarget(native::ResolveLinks(Target)) {
  const std::string folder = FolderPart(FTarget);
  for (int attempt = 0;; ++attempt) {
    FTemporary = folder + Prefix + UniqueSuffix() + ".tmp";
    try {
      FStream = std::make_unique<TAPIFileStream>(FTemporary, ModeCreateNew);
      return;
    } catch (const TIMGError& error) {
      if (!AlreadyExists(error) || attempt >= 100) throw;
    }
  }
}

TReplacement::~TReplacement() {
  if (FRenamed) return;
  try {
    FStream.reset();
    RemoveFile(FTemporary);
  } catch (...) {
    // The failure being reported matters more than a leftover temporary file.
  }
}

void TReplacement::Finish() {
  if (FFinished) return;
  FStream->Sync();
  FStream->CopyPermissionsFrom(FTarget);
  FStream->Close();
  FFinished = true;
}

void TReplacement::Commit() {
  Finish();
  try {
    ReplaceFile(FTemporary, FTarget);
  } catch (const TIMGError& error) {
    // The rename itself may have happened before a later step failed.
    FRenamed = error.Operation() != TIMGOperation::Rename && !FileExists(FTemporary);
    throw;
  }
  FRenamed = true;
}

}  // namespace brisvane
