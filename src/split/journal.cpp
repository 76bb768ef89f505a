#include "split/journal.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <system_error>

#include "archive/fileops.h"
#include "archive/imgformat.h"
#include "archive/ownfiles.h"
#include "archive/paths.h"
#include "game/folder.h"
#include "game/gtadatedit.h"
#include "split/gtadatfile.h"
#include "split/runerror.h"

namespace brisvane {

namespace {

constexpr std::string_view Title = "Brisvane: a split into this archive is under way";
constexpr std::string_view ArchiveLine = "archive: ";
constexpr std::string_view LineEnd = "\r\n";
constexpr std::string_view NewStep = "target new ";
constexpr std::string_view OverStep = "target over ";
constexpr std::string_view RegisterStep = "register ";
constexpr std::string_view ReplaceStep = "replace ";

// More than a journal ever holds: a larger file is none.
constexpr std::int64_t MaxJournalBytes = 65536;
// The most of an archive's start its identity reads: a directory of a
// million entries.
constexpr std::int64_t MaxDirectoryBytes = 8 + 32 * std::int64_t{1 << 20};

std::uint64_t Fnv1a(std::string_view bytes) {
  std::uint64_t hash = 0xcbf29ce484222325ull;
  for (const char c : bytes) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 0x100000001b3ull;
  }
  return hash;
}

std::string IdentityText(const TArchiveIdentity& identity) {
  char hash[17];
  std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(identity.Directory));
  return std::to_string(identity.Bytes) + " " + hash;
}

// "BYTES HASH" at the start of Text, which then goes on after it.
std::optional<TArchiveIdentity> ParseIdentity(std::string_view& text) {
  TArchiveIdentity identity;
  const char* end = text.data() + text.size();
  auto [afterBytes, bytesError] = std::from_chars(text.data(), end, identity.Bytes);
  if (bytesError != std::errc() || afterBytes == end || *afterBytes != ' ' || identity.Bytes < 0) return std::nullopt;
  const char* hash = afterBytes + 1;
  auto [afterHash, hashError] = std::from_chars(hash, end, identity.Directory, 16);
  if (hashError != std::errc() || afterHash - hash != 16) return std::nullopt;
  text.remove_prefix(static_cast<std::size_t>(afterHash - text.data()));
  return identity;
}

std::optional<TJournalStep> ParseStep(std::string_view line) {
  TJournalStep step;
  if (line.starts_with(RegisterStep)) {
    step.Kind = TStepKind::Registered;
    step.Line = std::string(line.substr(RegisterStep.size()));
    return step.Line.empty() ? std::nullopt : std::optional<TJournalStep>(step);
  }
  std::string_view rest;
  if (line.starts_with(NewStep)) {
    step.Kind = TStepKind::TargetNew;
    rest = line.substr(NewStep.size());
  } else if (line.starts_with(OverStep)) {
    step.Kind = TStepKind::TargetOver;
    rest = line.substr(OverStep.size());
  } else if (line.starts_with(ReplaceStep)) {
    step.Kind = TStepKind::SourceReplaced;
    rest = line.substr(ReplaceStep.size());
  } else {
    return std::nullopt;
  }
  const std::optional<TArchiveIdentity> identity = ParseIdentity(rest);
  if (!identity) return std::nullopt;
  step.New = *identity;
  if (step.Kind == TStepKind::TargetOver) {
    if (!rest.starts_with(' ')) return std::nullopt;
    rest.remove_prefix(1);
    const std::optional<TArchiveIdentity> old = ParseIdentity(rest);
    if (!old) return std::nullopt;
    step.Old = *old;
  }
  if (!rest.empty()) return std::nullopt;
  return step;
}

std::string StepText(const TJournalStep& step) {
  switch (step.Kind) {
    case TStepKind::TargetNew: return std::string(NewStep) + IdentityText(step.New);
    case TStepKind::TargetOver:
      return std::string(OverStep) + IdentityText(step.New) + " " + IdentityText(step.Old);
    case TStepKind::Registered: return std::string(RegisterStep) + step.Line;
    case TStepKind::SourceReplaced: return std::string(ReplaceStep) + IdentityText(step.New);
  }
  return {};
}

// The files beside Target kept under BackupTemporaryPrefix that are Old.
std::vector<std::string> KeptCopies(const std::string& target, const TArchiveIdentity& old) {
  std::vector<std::string> kept;
  const std::string folder = FolderPart(ResolvedPath(target));
  for (const std::string& name : FolderEntries(folder.empty() ? std::string(".") : folder)) {
    if (!IsTemporaryName(name, BackupTemporaryPrefix)) continue;
    const std::string path = folder + name;
    if (IdentityOf(path) == old) kept.push_back(path);
  }
  std::sort(kept.begin(), kept.end());
  return kept;
}

}  // namespace

std::optional<TArchiveIdentity> IdentityOf(const std::string& Path) {
  if (!FileExists(Path)) return std::nullopt;
  TAPIFileStream stream(Path, TOpenMode::Read);
  const std::int64_t size = stream.GetSize();
  std::string start(static_cast<std::size_t>(std::min<std::int64_t>(size, HeaderSize)), '\0');
  stream.ReadExact(start.data(), static_cast<std::uint32_t>(start.size()));
  if (start.size() == HeaderSize) {
    const std::int64_t count = static_cast<std::int32_t>(ReadLE32(reinterpret_cast<const std::uint8_t*>(start.data()) + 4));
    const std::int64_t directory = std::clamp<std::int64_t>(DirectoryEnd(std::max<std::int64_t>(count, 0)),
                                                            HeaderSize, std::min(size, MaxDirectoryBytes));
    start.resize(static_cast<std::size_t>(directory));
    stream.ReadExact(start.data() + HeaderSize, static_cast<std::uint32_t>(directory - HeaderSize));
  }
  stream.Close();
  return IdentityOf(size, start);
}

TArchiveIdentity IdentityOf(std::int64_t Bytes, std::string_view HeaderAndDirectory) {
  return {Bytes, Fnv1a(HeaderAndDirectory)};
}

TArchiveIdentity IdentityOf(const TWrittenArchive& Written) {
  const std::vector<TDirEntry>& entries = Written.Entries();
  std::string bytes;
  bytes.reserve(static_cast<std::size_t>(DirectoryEnd(static_cast<std::int64_t>(entries.size()))));
  const THeaderBytes header = EncodeHeader({IMGMagic, static_cast<std::int32_t>(entries.size())});
  bytes.append(header.begin(), header.end());
  for (const TDirEntry& entry : entries) {
    const TEntryBytes encoded = EncodeEntry(entry);
    bytes.append(encoded.begin(), encoded.end());
  }
  return IdentityOf(Written.Sectors() * SectorSize, bytes);
}

std::string JournalText(const TSplitJournalText& Journal) {
  std::string text = std::string(Title) + std::string(LineEnd) + std::string(ArchiveLine) + Journal.Archive +
                     std::string(LineEnd);
  for (const TJournalStep& step : Journal.Steps) text += StepText(step) + std::string(LineEnd);
  return text;
}

std::optional<TSplitJournalText> ParseJournal(std::string_view Text) {
  std::vector<std::string_view> lines;
  for (std::size_t end; (end = Text.find(LineEnd)) != std::string_view::npos; Text.remove_prefix(end + LineEnd.size()))
    lines.push_back(Text.substr(0, end));
  // What is left has no line end: a note a kill cut short, whose step never began.
  if (lines.size() < 2 || lines[0] != Title || !lines[1].starts_with(ArchiveLine)) return std::nullopt;
  TSplitJournalText journal;
  journal.Archive = std::string(lines[1].substr(ArchiveLine.size()));
  if (journal.Archive.empty()) return std::nullopt;
  for (std::size_t i = 2; i < lines.size(); ++i) {
    const std::optional<TJournalStep> step = ParseStep(lines[i]);
    if (!step) return std::nullopt;
    journal.Steps.push_back(*step);
  }
  return journal;
}

bool StartsLikeAJournal(std::string_view Text) noexcept { return Text.starts_with(Title) || Title.starts_with(Text); }

TSplitState StateOf(const TSplitJournalText& Journal, const TSplitFiles& Files) {
  for (const TJournalStep& step : Journal.Steps) {
    if (step.Kind == TStepKind::SourceReplaced && IdentityOf(Files.Source) == step.New) return TSplitState::Complete;
  }
  return TSplitState::Unfinished;
}

void TakeBack(const TSplitJournalText& Journal, const TSplitFiles& Files) {
  for (auto step = Journal.Steps.rbegin(); step != Journal.Steps.rend(); ++step) {
    switch (step->Kind) {
      case TStepKind::SourceReplaced:
        break;  // not done, or the split would be complete
      case TStepKind::Registered: {
        if (!FileExists(Files.GtaDat)) break;
        const std::string text = ReadGtaDat(Files.GtaDat);
        const std::string line = step->Line;
        bool committing = false;
        EditGtaDat(Files.GtaDat, text, [&line](std::string_view content) { return WithoutLine(content, line); },
                   committing);
        break;
      }
      case TStepKind::TargetOver: {
        const std::vector<std::string> kept = KeptCopies(Files.Target, step->Old);
        if (IdentityOf(Files.Target) == step->New) {
          // The old archive takes its name back; another copy of it is no longer needed.
          if (kept.empty()) throw TRunError(TRunErrorKind::UndoFailed, Files.Target);
          ReplaceFile(kept.front(), Files.Target);
          for (const std::string& copy : kept) {
            if (FileExists(copy)) RemoveFile(copy);  // a second name of the file renamed stays: it goes too
          }
        } else if (IdentityOf(Files.Target) == step->Old) {
          for (const std::string& copy : kept) RemoveFile(copy);  // kept, but never replaced
        }
        break;
      }
      case TStepKind::TargetNew:
        if (IdentityOf(Files.Target) == step->New) RemoveFile(Files.Target);
        break;
    }
  }
}

void Finish(const TSplitJournalText& Journal, const TSplitFiles& Files) {
  for (const TJournalStep& step : Journal.Steps) {
    if (step.Kind != TStepKind::TargetOver) continue;
    for (const std::string& copy : KeptCopies(Files.Target, step.Old)) RemoveFile(copy);
  }
}

TFoundJournal ReadJournal(const std::string& Path, const std::string& ArchiveName) {
  TFoundJournal found;
  if (!FileExists(Path)) return found;
  found.State = TJournalFile::Foreign;
  std::string text;
  try {
    TAPIFileStream stream(Path, TOpenMode::Read, false);
    const std::int64_t size = stream.GetSize();
    if (size > MaxJournalBytes) return found;
    text.resize(static_cast<std::size_t>(size));
    stream.ReadExact(text.data(), static_cast<std::uint32_t>(size));
    stream.Close();
  } catch (const TIMGError& error) {
    if (error.Kind() != TIMGErrorKind::InUse) throw;
    // The split that writes it is running.
    found.State = TJournalFile::Journal;
    found.Held = true;
    return found;
  }
  const std::optional<TSplitJournalText> journal = ParseJournal(text);
  if (!journal || CompareNames(journal->Archive, ArchiveName) != 0) return found;
  found.State = TJournalFile::Journal;
  found.Journal = *journal;
  return found;
}

std::vector<TStoppedSplit> StoppedSplits(const std::string& GamePath) {
  std::vector<TStoppedSplit> splits;
  const std::optional<std::string> models = FindGameFolder(GamePath, "models");
  if (!models) return splits;
  const std::string_view suffix = SplitJournalSuffix;
  for (const std::string& name : FolderEntries(*models)) {
    if (name.size() <= suffix.size() || CompareNames(std::string_view(name).substr(name.size() - suffix.size()), suffix) != 0)
      continue;
    const std::string archive = name.substr(0, name.size() - suffix.size());
    const TFoundJournal found = ReadJournal(*models + PathSeparator() + name, archive);
    if (found.State != TJournalFile::Journal) continue;
    TStoppedSplit split{archive, TSplitState::Unfinished, found.Held};
    const std::optional<std::string> source = FindSourceArchive(GamePath);
    const std::optional<std::string> gtaDat = FindGtaDat(GamePath);
    if (!found.Held && source)
      split.State = StateOf(found.Journal, {*models + PathSeparator() + archive, *source, gtaDat.value_or("")});
    splits.push_back(std::move(split));
  }
  std::sort(splits.begin(), splits.end(), [](const auto& a, const auto& b) { return a.Archive < b.Archive; });
  return splits;
}

TSplitJournal::TSplitJournal(const std::string& Target, const std::string& ArchiveName, const std::string& OwnerFrom)
    : FPath(Target + SplitJournalSuffix) {
  FText.Archive = ArchiveName;
  {
    const std::string text = JournalText(FText);
    TReplacement replacement(FPath, SplitJournalTemporaryPrefix, false, OwnerFrom);
    replacement.Stream().Write(text.data(), static_cast<std::uint32_t>(text.size()));
    try {
      replacement.CommitNew();
    } catch (...) {
      replacement.RemoveAfterFailedCommit();  // nothing was done yet
      throw;
    }
  }
  try {
    FStream = std::make_unique<TAPIFileStream>(FPath, TOpenMode::Open);
  } catch (...) {
    try {
      RemoveFile(FPath);
    } catch (...) {
    }
    throw;
  }
}

TSplitJournal::~TSplitJournal() = default;

void TSplitJournal::Note(const TJournalStep& Step) {
  const std::string line = StepText(Step) + std::string(LineEnd);
  FStream->Seek(FStream->GetSize());
  FStream->Write(line.data(), static_cast<std::uint32_t>(line.size()));
  FStream->Sync();
  FText.Steps.push_back(Step);
}

void TSplitJournal::Remove() {
  if (FStream) FStream->Close();
  FStream.reset();
  RemoveFile(FPath);
}

}  // namespace brisvane
