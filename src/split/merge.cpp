#include "split/merge.h"

#include <algorithm>
#include <exception>
#include <functional>
#include <optional>
#include <string_view>
#include <stdexcept>
#include <unordered_map>
#include <vector>

#include "archive/fileops.h"
#include "archive/imglayout.h"
#include "archive/imglayoutwriter.h"
#include "archive/imgreader.h"
#include "archive/imgwriter.h"
#include "game/archivenames.h"
#include "game/codepage.h"
#include "game/cp1251.h"
#include "game/folder.h"
#include "game/gtadatedit.h"
#include "game/limitadjuster.h"
#include "game/loader.h"
#include "game/registration.h"
#include "game/streamorder.h"
#include "split/copies.h"
#include "split/gtadatfile.h"
#include "split/journal.h"
#include "split/preamble.h"
#include "split/records.h"
#include "split/runerror.h"
#include "split/slotordercheck.h"
#include "split/viewcheck.h"

namespace brisvane {

namespace {

std::vector<TDirEntry> LiveEntries(const TIMGReader& archive) {
  std::vector<TDirEntry> live;
  for (const TDirEntry& entry : archive.Entries()) {
    if (!IsRemoved(entry)) live.push_back(entry);
  }
  return live;
}

void WriteRecord(const std::string& path, const std::string& name, std::int64_t liveAfter, const std::string& source) {
  const std::string text = MergeRecordText({name, liveAfter});
  TReplacement replacement(path, MergeRecordTemporaryPrefix, true, source);
  replacement.Stream().Write(text.data(), static_cast<std::uint32_t>(text.size()));
  try {
    replacement.Commit();
  } catch (...) {
    // Nothing was merged yet. (A record left with gta3.img unmerged makes a
    // rerun merge anew: harmless.)
    replacement.RemoveAfterFailedCommit();
    throw;
  }
}

// Whether gta3.img is as a merge leaves it: as many live entries as the
// record says, among them each of the archive's live entries (the same name,
// size and bytes; in whatever order the merge put them).
bool AlreadyMerged(TIMGReader& source, TIMGReader& archive, std::int64_t liveAfter) {
  const std::vector<TDirEntry> theirs = LiveEntries(archive);
  const std::vector<TDirEntry> ours = LiveEntries(source);
  if (static_cast<std::int64_t>(ours.size()) != liveAfter || theirs.size() > ours.size()) return false;
  std::unordered_multimap<std::string_view, std::size_t, TNameHash, TNameEqual> byName;
  for (std::size_t i = 0; i < ours.size(); ++i) byName.emplace(EntryNameView(ours[i]), i);
  std::vector<bool> taken(ours.size());
  for (const TDirEntry& entry : theirs) {
    bool found = false;
    for (auto [at, end] = byName.equal_range(EntryNameView(entry)); at != end && !found; ++at) {
      const TDirEntry& candidate = ours[at->second];
      if (taken[at->second] || candidate.Size != entry.Size) continue;
      if (source.ReadData(candidate) != archive.ReadData(entry)) continue;
      taken[at->second] = true;
      found = true;
    }
    if (!found) return false;
  }
  return true;
}

std::string Described(const std::string& name, const std::string& archive) {
  return Cp1251ToUtf8(name) + " (" + FromGameText(archive) + ")";
}

// gta3.img after the merge: its live entries and then the archive's, put in
// the order the game streams them from (game/streamorder.h) among the
// archives it loads after the merge, and laid out.
struct TMergedLayout {
  std::vector<TLayoutItem> Items;
  std::vector<TDirEntry> Entries;  // laid out
  std::vector<TOrigin> Origins;
};

// Plans the merge and refuses one after which the game would not stream
// every entry it streams today from the same bytes, or would stream one it
// does not today (worked out with the game's model over the plan: gta.dat
// without the archive's lines, gta3.img holding its live entries and then
// the archive's), or a gta3.img of 2 GiB.
TMergedLayout PlanMerged(const std::string& gamePath, const TGameSetup& setup, const std::string& gtaDatAfter,
                         TIMGReader& source, TIMGReader& archive) {
  TFileKeys files;
  const std::size_t sourceFile = files.Key(setup.SourcePath);
  const std::size_t archiveFile = files.Key(setup.TargetPath);
  std::vector<TDirEntry> merged;
  std::vector<TOrigin> origins;
  std::vector<std::int32_t> groups;
  std::vector<TLayoutItem> items;
  // An entry gta3.img holds already, the same name and bytes (a split killed
  // before it replaced gta3.img left it so), is not appended again: the game
  // then streams gta3.img's.
  const TCopies copies = FindCopies(source.Entries(), {}, archive.Entries(), SameData(source, archive));
  for (const auto& [from, file] : {std::pair{&source, sourceFile}, std::pair{&archive, archiveFile}}) {
    for (std::size_t i = 0; i < from->Entries().size(); ++i) {
      if (IsRemoved(from->Entries()[i]) || (file == archiveFile && copies.CopyOf[i] >= 0)) continue;
      merged.push_back(from->Entries()[i]);
      origins.push_back({file, static_cast<std::int32_t>(i)});
      groups.push_back(file == sourceFile ? 0 : 1);
      items.push_back(TLayoutItem::Of(*from, static_cast<std::int32_t>(i)));
    }
  }
  // The game's archives today and after, their directories read once (gta3.img's and the archive's held).
  const std::vector<TGameArchive> after = GameArchives(gamePath, gtaDatAfter, setup.Limit);
  std::vector<std::optional<std::vector<TDirEntry>>> read;
  const auto directoryOf = [&](const TGameArchive& a) -> const std::vector<TDirEntry>* {
    if (!a.Loaded || !a.Registers || !a.Path) return nullptr;
    const std::size_t file = files.Key(*a.Path);
    if (file == sourceFile) return &source.Entries();
    if (file == archiveFile) return &archive.Entries();
    read.emplace_back();
    TIMGReader other(*a.Path);
    read.back() = other.Entries();
    other.Close();
    return &*read.back();
  };
  read.reserve(setup.Archives.size() + after.size());
  std::vector<TViewArchive> before;
  for (const TGameArchive& a : setup.Archives) {
    const std::size_t file = a.Path ? files.Key(*a.Path) : 0;
    before.push_back(AsFound(a.Name, directoryOf(a), file));
    // A copy of an entry of gta3.img is that entry.
    if (a.Path && file == archiveFile && before.back().Entries != nullptr) {
      for (std::size_t j = 0; j < copies.CopyOf.size(); ++j) {
        if (copies.CopyOf[j] >= 0) before.back().Origins[j] = {sourceFile, copies.CopyOf[j]};
      }
    }
  }
  std::vector<TViewArchive> planned;
  std::vector<const std::vector<TDirEntry>*> directories;
  std::size_t sourceAt = SIZE_MAX;
  for (const TGameArchive& a : after) {
    const std::size_t file = a.Path ? files.Key(*a.Path) : SIZE_MAX;
    if (a.Loaded && a.Registers && file == sourceFile) {
      if (sourceAt == SIZE_MAX) sourceAt = planned.size();
      planned.push_back({a.Name, &merged, origins});
    } else if (file == archiveFile) {
      planned.push_back({a.Name, nullptr, {}});  // removed by the merge
    } else {
      planned.push_back(AsFound(a.Name, directoryOf(a), file));
    }
    directories.push_back(planned.back().Entries);
  }
  if (sourceAt == SIZE_MAX) throw std::logic_error("merge: gta3.img is not loaded");
  // The order, then the check of the view over the laid-out plan.
  const std::vector<std::int32_t> order = StreamingOrder(directories, sourceAt, groups);
  TMergedLayout layout;
  for (const std::int32_t i : order) {
    layout.Entries.push_back(merged[static_cast<std::size_t>(i)]);
    layout.Origins.push_back(origins[static_cast<std::size_t>(i)]);
    layout.Items.push_back(items[static_cast<std::size_t>(i)]);
  }
  layout.Entries = LayOut(layout.Entries, setup.SourcePath, TIMGOperation::Rebuild);
  merged = layout.Entries;
  for (TViewArchive& a : planned) {
    if (a.Entries == &merged) a.Origins = layout.Origins;
  }
  if (const std::optional<TViewChange> change = ViewChange(before, planned)) {
    const bool fromArchive = change->Origin.File == archiveFile;
    const std::string where = change->Shown && fromArchive ? "MODELS\\" + setup.NameInDat : change->Archive;
    throw TRunError(change->Shown ? TRunErrorKind::MergeWouldShow : TRunErrorKind::MergeWouldHide,
                    Described(change->EntryName, where), TRunAction::Merge);
  }
  // The IPL files' numbers and the COL files' order kept (game/slotorder.h).
  TOriginReaders readers(files);
  readers.Give(sourceFile, source);
  readers.Give(archiveFile, archive);
  TOrderCheck([&readers](std::size_t file) -> TIMGReader& { return readers.Of(file); })
      .Refuse(before, planned, TRunAction::Merge);
  return layout;
}

// What the way back reads before it writes: the game folder, gta.dat
// without the archive's IMG lines (as the game reads them) and how many
// those are.
struct TMergeSetup {
  std::string GamePath;
  TGameSetup Setup;
  std::string GtaDatAfter;
  std::size_t Lines = 0;

  // Whether an IMG line's path names the archive.
  std::function<bool(std::string_view)> NamesArchive() const {
    return [this](std::string_view path) { return brisvane::NamesArchive(GamePath, Setup, path); };
  }
};

// The way back's preamble (OpenGame) and gta.dat as it leaves it; nothing
// when gta3.img is missing.
std::optional<TMergeSetup> OpenMerge(const TMergeRequest& request) {
  std::optional<TGameSetup> setup = OpenGame(request.GamePath, request.ArchiveName, TSetupPurpose::Merge);
  if (!setup) return std::nullopt;
  // The archives an IMGLIST list adds could win over the merged entries or
  // come into slots the removed line frees: the game's view cannot be worked out.
  RefuseUnknownList(*setup, TRunAction::Merge);
  std::optional<TMergeSetup> merge(TMergeSetup{request.GamePath, std::move(*setup), {}, 0});
  merge->GtaDatAfter = WithoutImgLines(merge->Setup.GtaDatContent, merge->NamesArchive(), merge->Lines);
  return merge;
}

// What the way back does with an archive that is there: whether an earlier
// merge its record tells of took the entries into gta3.img already, how many
// they are, and (when they are still to go) how many live entries gta3.img
// holds then. Refuses an archive gta.dat does not name, a merge that would
// change what the game finds, and a gta3.img of 2 GiB.
struct TMergeSteps {
  bool Resumed = false;
  std::int32_t Entries = 0;
  std::int64_t LiveAfter = 0;
  std::optional<TMergedLayout> Layout;  // when the entries are still to go
};

TMergeSteps PlanSteps(const TMergeSetup& merge, TIMGReader& src, TIMGReader& arc) {
  const TGameSetup& setup = merge.Setup;
  TMergeSteps steps;
  steps.Resumed = setup.RecordExists && AlreadyMerged(src, arc, setup.Record.LiveAfter);
  steps.Entries = static_cast<std::int32_t>(LiveEntries(arc).size());
  if (steps.Resumed) return steps;
  if (merge.Lines == 0) throw TRunError(TRunErrorKind::ArchiveNotRegistered, setup.TargetPath, TRunAction::Merge);
  steps.Layout = PlanMerged(merge.GamePath, setup, merge.GtaDatAfter, src, arc);
  steps.LiveAfter = static_cast<std::int64_t>(steps.Layout->Entries.size());
  return steps;
}

}  // namespace

namespace {

TMergeResult MergeBack(const TMergeRequest& Request, IFeedback& Feedback) {
  const std::string gamePath = Request.GamePath;
  TMergeResult result;
  result.ArchiveName = ArchiveNameOrDefault(Request.ArchiveName);
  // Everything that can be seen up front is checked before anything is written.
  const std::optional<TMergeSetup> opened = OpenMerge(Request);
  if (!opened) return result;
  const TMergeSetup& merge = *opened;
  const TGameSetup& setup = merge.Setup;
  const std::string& source = setup.SourcePath;
  result.SourcePath = source;
  const std::string& archivePath = setup.TargetPath;
  result.ArchivePath = archivePath;
  result.ModLoaderFiles = setup.ModLoader.LooseFiles();
  // After gta3.img took the entries: steps 3 and 4, the record last. A
  // failure there leaves the merge for a rerun to finish, and says so.
  const auto finish = [&](TIMGReader* archive) {
    try {
      bool committing = false;
      const auto withoutLines = [&](std::string_view text) {
        return WithoutImgLines(text, merge.NamesArchive(), result.LinesRemoved);
      };
      EditGtaDat(setup.GtaDatPath, setup.GtaDatContent, withoutLines, committing);
      if (archive != nullptr) {
        archive->Close();
        RemoveFile(archivePath);
      }
      RemoveFile(setup.RecordPath);
    } catch (...) {
      std::throw_with_nested(TRunError(TRunErrorKind::MergeUnfinished, archivePath, TRunAction::Merge));
    }
    result.Outcome = TMergeOutcome::Done;
    // A stop asked for once gta3.img took the entries came too late: the merge is complete, and says so.
    result.StopCameTooLate = StopAskedFor(Feedback);
  };

  if (!setup.TargetExists) {
    // Only the record is left of a merge that removed the archive already.
    result.Leftovers = RemoveLeftovers(gamePath);
    result.Resumed = true;
    TIMGWriter src(source);
    result.SourceSectors = src.SizeInSectors();
    src.Close();
    finish(nullptr);
    return result;
  }

  // Opened for writing and held exclusively, as the files the run replaces and removes.
  TIMGWriter src(source);
  TIMGWriter arc(archivePath);
  // The temporary files of killed runs go first, as in the split (also when the plan then refuses).
  result.Leftovers = RemoveLeftovers(gamePath);
  const TMergeSteps steps = PlanSteps(merge, src, arc);
  result.Resumed = steps.Resumed;
  result.Moved = steps.Entries;
  if (result.Resumed) {
    result.SourceSectors = src.SizeInSectors();
    src.Close();
  } else {
    WriteRecord(setup.RecordPath, setup.Name, steps.LiveAfter, setup.SourcePath);
    std::optional<TWrittenArchive> merged;
    try {
      merged.emplace(TLayoutWriter(setup.SourcePath, RebuildTemporaryPrefix)
                         .Write(steps.Layout->Items, Feedback, TPhase::Merging, setup.Name));
      // A stop is honoured until the copy is flushed, not once its rename begins.
      merged->Finish();
      Feedback.PumpEvents();
      src.Close();
      merged->CommitOver(false);
      result.SourceSectors = static_cast<std::int32_t>(merged->Sectors());
    } catch (...) {
      if (merged && merged->Committed())
        std::throw_with_nested(TRunError(TRunErrorKind::MergeUnfinished, archivePath, TRunAction::Merge));
      // gta3.img is as it was: so is everything else once the record goes.
      try {
        RemoveFile(setup.RecordPath);
      } catch (...) {
        // A record with gta3.img unmerged makes a rerun merge anew: harmless.
      }
      throw;
    }
  }
  finish(&arc);
  return result;
}

}  // namespace

TMergeResult RunMerge(const TMergeRequest& Request, IFeedback& Feedback) {
  // A split into the archive that was stopped is taken back first (or
  // finished, when it replaced gta3.img already). When that leaves no
  // archive that gta.dat names, the way back is done with it.
  TSettledSplit settled = SettleStoppedSplit(Request.GamePath, Request.ArchiveName);
  try {
    TMergeResult result = MergeBack(Request, Feedback);
    result.StoppedSplit = settled.State;
    result.Leftovers.insert(result.Leftovers.begin(), settled.Leftovers.begin(), settled.Leftovers.end());
    return result;
  } catch (const TRunError& error) {
    const bool nothingLeft =
        error.Kind() == TRunErrorKind::ArchiveMissing || error.Kind() == TRunErrorKind::ArchiveNotRegistered;
    if (settled.State != TSettled::TookBack || !nothingLeft) throw;
  }
  TMergeResult result;
  result.Outcome = TMergeOutcome::Done;
  result.ArchiveName = ArchiveNameOrDefault(Request.ArchiveName);
  result.SourcePath = FindSourceArchive(Request.GamePath).value_or("");
  result.StoppedSplit = settled.State;
  result.OnlyStoppedSplit = true;
  result.Leftovers = std::move(settled.Leftovers);
  return result;
}

TMergePlan PlanMerge(const TMergeRequest& Request) {
  TMergePlan plan;
  plan.ArchiveName = ArchiveNameOrDefault(Request.ArchiveName);
  for (const TStoppedSplit& split : StoppedSplits(Request.GamePath)) {
    if (split.Held || split.State != TSplitState::Unfinished || CompareNames(split.Archive, plan.ArchiveName) != 0)
      continue;
    plan.StoppedSplitFirst = true;
    plan.SourcePath = FindSourceArchive(Request.GamePath).value_or("");
    plan.Outcome = TMergeOutcome::Done;
    return plan;
  }
  const std::optional<TMergeSetup> opened = OpenMerge(Request);
  if (!opened) return plan;
  const TMergeSetup& merge = *opened;
  const TGameSetup& setup = merge.Setup;
  plan.SourcePath = setup.SourcePath;
  plan.ArchivePath = setup.TargetPath;
  plan.Lines = ImgLinesNaming(setup.GtaDatContent, merge.NamesArchive());
  if (setup.TargetExists) {
    TIMGReader src(setup.SourcePath);
    TIMGReader arc(setup.TargetPath);
    const TMergeSteps steps = PlanSteps(merge, src, arc);
    plan.AlreadyBack = steps.Resumed;
    plan.Entries = steps.Entries;
    plan.Removed.push_back(setup.TargetPath);
  } else {
    plan.AlreadyBack = true;  // only the record is left
  }
  if (setup.RecordExists) plan.Removed.push_back(setup.RecordPath);
  plan.Outcome = TMergeOutcome::Done;
  return plan;
}

std::vector<std::string> UnfinishedMerges(const std::string& GamePath) {
  std::vector<std::string> names;
  const std::optional<std::string> models = FindGameFolder(GamePath, "models");
  if (!models) return names;
  const std::string_view suffix = MergeRecordSuffix;
  for (const std::string& name : FolderEntries(*models)) {
    if (name.size() <= suffix.size() || CompareNames(std::string_view(name).substr(name.size() - suffix.size()), suffix) != 0)
      continue;
    // Only a file that reads as the record of the archive it stands beside.
    const std::string archive = name.substr(0, name.size() - suffix.size());
    if (ReadMergeRecord(*models + PathSeparator() + name, archive).State == TRecordFile::Record) names.push_back(archive);
  }
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace brisvane
