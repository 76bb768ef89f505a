#include "split/leftovers.h"

#include <algorithm>
#include <optional>
#include <string_view>

#include "archive/apifilestream.h"
#include "archive/fileops.h"
#include "archive/imgformat.h"
#include "archive/ownfiles.h"
#include "archive/tempnames.h"
#include "archive/paths.h"
#include "game/archivenames.h"
#include "game/datlines.h"
#include "game/folder.h"
#include "game/loader.h"
#include "split/gtadatfile.h"
#include "split/journal.h"
#include "split/records.h"

namespace brisvane {

namespace {

// The prefix of this program's temporary files a name is made with; none for another name.
std::optional<std::string_view> PrefixOf(const std::string& name) {
  for (const char* prefix : TemporaryPrefixes()) {
    if (IsTemporaryName(name, prefix)) return prefix;
  }
  return std::nullopt;
}

// Whether a temporary file of Prefix holds what this program writes there,
// as far as a killed run got: Head is its start (at most HeadBytes of it).
constexpr std::size_t HeadBytes = 4096;

bool HoldsWhatItWrites(std::string_view prefix, std::int64_t size, std::string_view head) {
  if (prefix == ProbeTemporaryPrefix) return size == 0;  // never written to
  if (prefix == GtaDatTemporaryPrefix) return head.find('\0') == std::string_view::npos;  // text, as gta.dat
  if (prefix == MergeRecordTemporaryPrefix) return size <= std::int64_t{HeadBytes} && StartsLikeARecord(head);
  if (prefix == SplitJournalTemporaryPrefix) return StartsLikeAJournal(head);
  // An archive: its header, or the zeros its directory's place holds until
  // the directory is written.
  const std::string_view magic("VER2", 4);
  return size == 0 || head.starts_with(magic) ||
         head.substr(0, SectorSize).find_first_not_of('\0') == std::string_view::npos;
}

// The files the IMG lines of gta.dat and default.dat name, read by the game
// or not, and those the game opens by path.
std::vector<std::string> NamedFiles(const std::string& gamePath) {
  std::vector<std::string> files;
  for (const TGameArchive& archive : GameArchives(gamePath)) {
    if (archive.Path) files.push_back(*archive.Path);
  }
  for (const std::optional<std::string>& dat : {FindGtaDat(gamePath), FindGameFile(gamePath, "data/default.dat")}) {
    if (!dat) continue;
    for (const TImgLine& line : ReadAllImgLines(ReadWholeFile(*dat, TOpenMode::Read))) {
      if (const std::optional<std::string> file = FindImgFile(gamePath, line.Path)) files.push_back(*file);
    }
  }
  return files;
}

// A candidate as it is now: whether a running program holds it, its length,
// and whether it holds what this program writes there.
struct TExamined {
  bool Held = false;
  std::int64_t Bytes = 0;
  bool Ours = false;
};

TExamined Examine(const std::string& path, std::string_view prefix) {
  TExamined examined;
  try {
    // Readers share; the program that writes it holds it alone.
    TAPIFileStream stream(path, TOpenMode::Read, false);
    examined.Bytes = stream.GetSize();
    std::string head(static_cast<std::size_t>(std::min<std::int64_t>(examined.Bytes, HeadBytes)), '\0');
    stream.ReadExact(head.data(), static_cast<std::uint32_t>(head.size()));
    stream.Close();
    examined.Ours = HoldsWhatItWrites(prefix, examined.Bytes, head);
  } catch (const TIMGError& error) {
    if (error.Kind() != TIMGErrorKind::InUse) throw;
    examined.Held = true;
    examined.Bytes = std::max<std::int64_t>(FileSize(path), 0);
  }
  return examined;
}

// A folder's path without the separators it may end in.
std::string Trimmed(std::string folder) {
  while (folder.size() > 1 && (folder.back() == '/' || folder.back() == '\\')) folder.pop_back();
  return folder;
}

// The folders a run writes its temporary files to, each once, and data,
// where gta.dat's new versions went while it was no link (also when it is
// missing now).
std::vector<std::string> Folders(const std::string& gamePath) {
  std::vector<std::string> folders;
  const auto add = [&folders](const std::string& given) {
    const std::string folder = Trimmed(given);
    for (const std::string& known : folders) {
      if (known == folder || SameFile(known, folder)) return;
    }
    if (FolderExists(folder)) folders.push_back(folder);
  };
  std::vector<std::string> replaced;
  for (const std::optional<std::string>& file : {FindSourceArchive(gamePath), FindGtaDat(gamePath)}) {
    if (file) replaced.push_back(*file);
  }
  for (const std::string& folder : WrittenFolders(FindGameFolder(gamePath, "models"), replaced)) add(folder);
  if (const std::optional<std::string> data = FindGameFolder(gamePath, "data")) add(*data);
  return folders;
}

struct TCandidate {
  std::string Path;
  std::string_view Prefix;
  TExamined State;
};

// The old archives that the journals of stopped splits beside the
// candidates' keep to take their splits back with.
std::vector<TArchiveIdentity> KeptForTakeBack(const std::vector<TCandidate>& candidates) {
  std::vector<TArchiveIdentity> kept;
  std::vector<std::string> folders;
  for (const TCandidate& candidate : candidates) {
    if (candidate.Prefix != BackupTemporaryPrefix) continue;
    const std::string folder = FolderPart(candidate.Path);
    if (std::find(folders.begin(), folders.end(), folder) != folders.end()) continue;
    folders.push_back(folder);
    const std::string_view suffix = SplitJournalSuffix;
    for (const std::string& name : FolderEntries(folder)) {
      if (name.size() <= suffix.size() || !name.ends_with(suffix)) continue;
      const TFoundJournal found = ReadJournal(folder + name, name.substr(0, name.size() - suffix.size()));
      for (const TJournalStep& step : found.Journal.Steps) {
        if (step.Kind == TStepKind::TargetOver) kept.push_back(step.Old);
      }
    }
  }
  return kept;
}

// The files of this program's temporary names that no IMG line names, in
// path order; those no running program holds only where they hold what this
// program writes there (another file of such a name is the user's).
std::vector<TCandidate> Candidates(const std::string& gamePath) {
  std::vector<TCandidate> candidates;
  for (const std::string& folder : Folders(gamePath)) {
    for (const std::string& name : FolderEntries(folder)) {
      const std::string path = folder + PathSeparator() + name;
      const std::optional<std::string_view> prefix = PrefixOf(name);
      if (prefix && FileExists(path)) candidates.push_back({path, *prefix, {}});
    }
  }
  std::sort(candidates.begin(), candidates.end(), [](const auto& a, const auto& b) { return a.Path < b.Path; });
  candidates.erase(std::unique(candidates.begin(), candidates.end(),
                               [](const auto& a, const auto& b) { return a.Path == b.Path; }),
                   candidates.end());
  if (candidates.empty()) return candidates;
  const std::vector<std::string> named = NamedFiles(gamePath);
  const std::vector<TArchiveIdentity> kept = KeptForTakeBack(candidates);
  std::erase_if(candidates, [&](TCandidate& candidate) {
    for (const std::string& file : named) {
      if (!SameFile(file, candidate.Path)) continue;
      // An archive of the user's: never a leftover. But a kept old version
      // (a second name a split gave an archive it was to replace, left when
      // the split stopped before or after the replacement) is: removing that
      // name leaves the file under its own.
      const bool secondName = candidate.Prefix == BackupTemporaryPrefix &&
                              CompareNames(FileNamePart(file), FileNamePart(candidate.Path)) != 0;
      if (!secondName) return true;
    }
    candidate.State = Examine(candidate.Path, candidate.Prefix);
    if (candidate.State.Held) return false;
    // The old archive a stopped split keeps to take its archive back with.
    if (candidate.Prefix == BackupTemporaryPrefix && !kept.empty() &&
        std::find(kept.begin(), kept.end(), IdentityOf(candidate.Path)) != kept.end())
      return true;
    return !candidate.State.Ours;
  });
  return candidates;
}

}  // namespace

std::vector<std::string> WrittenFolders(const std::optional<std::string>& Models,
                                        const std::vector<std::string>& Replaced) {
  std::vector<std::string> folders;
  const auto add = [&folders](const std::string& folder) {
    const auto same = [&folder](const std::string& known) { return known == folder || SameFile(known, folder); };
    if (std::none_of(folders.begin(), folders.end(), same)) folders.push_back(folder);
  };
  if (Models) add(*Models);
  for (const std::string& file : Replaced) {
    const std::string part = FolderPart(ResolvedPath(file));
    add(part.empty() ? std::string(".") : part);
  }
  return folders;
}

std::vector<TLeftover> FindLeftovers(const std::string& GamePath) {
  std::vector<TLeftover> found;
  for (TCandidate& candidate : Candidates(GamePath))
    found.push_back({std::move(candidate.Path), candidate.State.Bytes, candidate.State.Held});
  return found;
}

std::vector<TLeftover> RemoveLeftovers(const std::string& GamePath) {
  std::vector<TLeftover> removed;
  for (TCandidate& candidate : Candidates(GamePath)) {
    if (candidate.State.Held) continue;  // a running program's own
    RemoveFile(candidate.Path);
    removed.push_back({std::move(candidate.Path), candidate.State.Bytes, false});
  }
  return removed;
}

TSettledSplit SettleStoppedSplit(const std::string& GamePath, const std::string& ArchiveName) {
  const std::optional<std::string> models = FindGameFolder(GamePath, "models");
  if (!models) return {};
  const std::string name = ArchiveNameOrDefault(ArchiveName);
  const std::optional<std::string> path = FindGameFile(*models, name + SplitJournalSuffix);
  if (!path) return {};
  const TFoundJournal found = ReadJournal(*path, name);
  const std::optional<std::string> source = FindSourceArchive(GamePath);
  if (found.State != TJournalFile::Journal || found.Held || !source) return {};
  const std::optional<std::string> target = FindGameFile(*models, name);
  const TSplitFiles files{target.value_or(*models + PathSeparator() + name), *source,
                          FindGtaDat(GamePath).value_or(GtaDatPath(GamePath))};
  const TSettled settled = StateOf(found.Journal, files) == TSplitState::Complete ? TSettled::Finished : TSettled::TookBack;
  if (settled == TSettled::Finished) {
    Finish(found.Journal, files);
  } else {
    TakeBack(found.Journal, files);
  }
  // The copies the split was writing go while the journal still tells of it.
  TSettledSplit result{settled, RemoveLeftovers(GamePath)};
  RemoveFile(*path);
  return result;
}

}  // namespace brisvane
