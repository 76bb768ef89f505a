#include "archive/fileops.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <memory>
#include <random>
#include <stdexcept>

#include "archive/native_io.h"

namespace brisvane {

std::string ReadWholeFile(const std::string& Path, TOpenMode Mode) {
  TAPIFileStream stream(Path, Mode);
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

bool FileExists(const std::string& Path) { return native::FileExists(Path); }

bool FolderExists(const std::string& Path) { return native::FolderExists(Path); }

void RemoveFile(const std::string& Path) {
  RetryWhileHeld([&] { native::RemoveFile(Path); });
}

void ReplaceFile(const std::string& From, const std::string& To) {
  RetryWhileHeld([&] { native::ReplaceFile(From, To); });
}

void RenameNew(const std::string& From, const std::string& To) {
  RetryWhileHeld([&] { native::RenameNew(From, To); });
}

bool HardLink(const std::string& Existing, const std::string& NewName) {
  bool linked = false;
  RetryWhileHeld([&] { linked = native::HardLink(Existing, NewName); });
  return linked;
}

std::vector<std::string> FolderEntries(const std::string& Folder) { return native::FolderEntries(Folder); }

bool SameFile(const std::string& A, const std::string& B) { return native::SameFile(A, B); }

std::int64_t FileSize(const std::string& Path) { return native::FileSize(Path); }

std::int64_t FreeSpace(const std::string& Folder) { return native::FreeSpace(Folder); }

TReadOnlyFiles::TReadOnlyFiles(const std::vector<std::string>& Paths) {
  for (const std::string& path : Paths) {
    if (!native::IsReadOnly(path)) continue;
    try {
      native::SetReadOnly(path, false);
    } catch (const TIMGError& error) {
      const bool denied = error.Kind() == TIMGErrorKind::System && IsAccessDenied(error.SystemCode());
      // The destructor does not run for a constructor that throws: the ones cleared get theirs back here.
      for (const std::string& cleared : FCleared) {
        try {
          native::SetReadOnly(cleared, true);
        } catch (...) {
        }
      }
      if (denied) throw TIMGError(TIMGErrorKind::ReadOnly, TIMGOperation::Attributes, path, error.SystemCode());
      throw;
    }
    FCleared.push_back(path);
  }
}

TReadOnlyFiles::~TReadOnlyFiles() {
  for (const std::string& path : FCleared) {
    try {
      if (FileExists(path)) native::SetReadOnly(path, true);
    } catch (...) {
      // A file left writable is the lesser harm than a failure reported for it.
    }
  }
}

std::string ResolvedPath(const std::string& Path) { return native::ResolveLinks(Path); }

namespace {

constexpr std::size_t SuffixDigits = 16;
constexpr std::string_view TemporaryEnding = ".tmp";

// A name no file is likely to have: a random part drawn once per process,
// and a counter.
std::string UniqueSuffix() {
  static const std::uint64_t Base = [] {
    std::random_device device;
    return (std::uint64_t{device()} << 32) ^ device();
  }();
  static std::atomic<std::uint64_t> Counter{0};
  std::uint64_t x = Base + 0x9E3779B97F4A7C15ull * ++Counter;
  std::string text(SuffixDigits, '0');
  for (std::size_t i = SuffixDigits; i > 0; --i, x >>= 4) text[i - 1] = "0123456789abcdef"[x & 15];
  return text;
}

bool AlreadyExists(const TIMGError& error) noexcept {
#ifdef _WIN32
  return error.Kind() == TIMGErrorKind::System && (error.SystemCode() == 80 || error.SystemCode() == 183);
#else
  return error.Kind() == TIMGErrorKind::System && error.SystemCode() == EEXIST;
#endif
}

// A new file of a unique name (Prefix, the unique part, ".tmp") in Folder
// (ending in its separator, or empty), created exclusively: a name that
// exists by then is passed over for another.
std::unique_ptr<TAPIFileStream> CreateUnique(const std::string& folder, const std::string& prefix, std::string& path) {
  for (int attempt = 0;; ++attempt) {
    path = folder + prefix + UniqueSuffix() + std::string(TemporaryEnding);
    try {
      return std::make_unique<TAPIFileStream>(path, TOpenMode::CreateNew);
    } catch (const TIMGError& error) {
      if (!AlreadyExists(error) || attempt >= 100) throw;
    }
  }
}

}  // namespace

void ProbeFolder(const std::string& Folder) {
  std::string folder = Folder;
  if (!folder.empty() && folder.back() != '/' && folder.back() != '\\') folder += PathSeparator();
  std::string path;
  CreateUnique(folder, ProbeTemporaryPrefix, path).reset();
  // A probe whose removal fails is a leftover the next run removes.
  RemoveFile(path);
}

bool IsTemporaryName(std::string_view FileName, std::string_view Prefix) {
  if (FileName.size() != Prefix.size() + SuffixDigits + TemporaryEnding.size() || !FileName.starts_with(Prefix) ||
      !FileName.ends_with(TemporaryEnding))
    return false;
  const std::string_view digits = FileName.substr(Prefix.size(), SuffixDigits);
  return digits.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}


TReplacement::TReplacement(const std::string& Target, const std::string& Prefix, bool FollowLinks,
                           const std::string& OwnerFrom)
    : FTarget(FollowLinks ? native::ResolveLinks(Target) : Target) {
  FStream = CreateUnique(FolderPart(FTarget), Prefix, FTemporary);
  try {
    FStream->TakeOwnerFrom(OwnerFrom.empty() || FileExists(FTarget) ? FTarget : OwnerFrom);
  } catch (...) {
    // No object, no destructor: the file just created goes here.
    FStream.reset();
    try {
      RemoveFile(FTemporary);
    } catch (...) {
      // A leftover the next run removes; the failure being reported matters more.
    }
    throw;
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
#ifdef _WIN32
  FStream->Close();
#endif
  FFinished = true;
}

void TReplacement::RemoveAfterFailedCommit() noexcept {
  if (!FRenamed) return;
  try {
    RemoveFile(FTarget);
  } catch (...) {
  }
}

void TReplacement::Commit() { Put(&ReplaceFile); }

void TReplacement::CommitNew() { Put(&RenameNew); }

void TReplacement::Put(void (*Rename)(const std::string&, const std::string&)) {
  Finish();
  try {
    Rename(FTemporary, FTarget);
  } catch (const TIMGError& error) {
    // The rename itself may have happened before a later step failed.
    FRenamed = error.Operation() != TIMGOperation::Rename && !FileExists(FTemporary);
    throw;
  }
  FRenamed = true;
  // Durable already (Finish synced it): a failed close changes nothing now.
  FStream.reset();
}

TKeptFile::TKeptFile(const std::string& Path, const std::string& Prefix) : FPath(Path) {
  const std::string folder = FolderPart(Path);
  for (int attempt = 0;; ++attempt) {
    FKept = folder + Prefix + UniqueSuffix() + std::string(TemporaryEnding);
    try {
      if (HardLink(Path, FKept)) return;
      break;
    } catch (const TIMGError& error) {
      if (AlreadyExists(error) && attempt < 100) continue;
      // The link may stand, only not be durable yet: it goes again.
      if (error.Operation() != TIMGOperation::Link) {
        try {
          RemoveFile(FKept);
        } catch (...) {
          // A leftover the next run removes; the failure that matters is the first.
        }
      }
      throw;
    }
  }
  // No hard links here: a copy, made durable, keeps the old version instead.
  std::unique_ptr<TAPIFileStream> kept = CreateUnique(folder, Prefix, FKept);
  try {
    TAPIFileStream old(Path, TOpenMode::ReadExclusive);
    kept->CopyFrom(old, 0);
    kept->TakeOwnerFrom(Path);
    kept->CopyPermissionsFrom(Path);
    kept->Sync();
    old.Close();
    kept->Close();
  } catch (...) {
    kept.reset();  // closed quietly, then removed
    try {
      RemoveFile(FKept);
    } catch (...) {
      // A leftover the next run removes; the failure that matters is the first.
    }
    throw;
  }
}

TKeptFile::~TKeptFile() {
  // A kept file nobody decided on is a leftover: never removed here, where
  // the replacement it could take back may have failed.
  FHold.reset();
}

void TKeptFile::Hold() {
  if (!FHold) FHold = std::make_unique<TAPIFileStream>(FKept, TOpenMode::ReadExclusive);
}

void TKeptFile::Restore() {
  if (FDone) throw std::logic_error("TKeptFile::Restore: nothing is kept");
  // Windows renames no open file.
  if (FHold) FHold->Close();
  FHold.reset();
  ReplaceFile(FKept, FPath);
  FDone = true;
}

void TKeptFile::Drop() {
  if (FDone) return;
  if (FHold) FHold->Close();
  FHold.reset();
  RemoveFile(FKept);
  FDone = true;
}

}  // namespace brisvane
