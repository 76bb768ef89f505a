#include "split/split.h"

#include <algorithm>
#include <array>
#include <deque>
#include <exception>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <utility>

#include "archive/fileops.h"
#include "archive/imglayout.h"
#include "archive/imglayoutwriter.h"
#include "archive/imgreader.h"
#include "archive/imgwriter.h"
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
#include "split/leftovers.h"
#include "split/preamble.h"
#include "split/runerror.h"
#include "split/slotordercheck.h"
#include "split/viewcheck.h"

namespace brisvane {

namespace {

bool IsFile(const TGameArchive& archive, const std::string& path) {
  return archive.Path && SameFile(*archive.Path, path);
}

// Where the split puts the target among the archives the game loads.
struct TTargetSlot {
  bool LineNeeded = false;  // the game does not load the target yet
  // Its slot in the archives' order: its first, or where the new line at the
  // top of gta.dat puts it.
  std::size_t Slot = 0;
};

TRunError NoFreeSlot(const TGameSetup& setup) {
  return TRunError(TRunErrorKind::NoFreeSlot, setup.GtaDatPath, TRunAction::Split, std::to_string(setup.Limit.Slots),
                   setup.Limit);
}

// gta.dat's registration: the line at its top. gta.dat is read again just
// before it is replaced, and when another program changed it meanwhile the
// edit is made over what it holds now, but only while the line still gets a
// slot the game reads and leaves player.img its own; else the run is
// refused (and takes back what it did).
TGtaDatEdit Registration(const std::string& gamePath, const TGameSetup& setup) {
  return [&gamePath, &setup, line = RegistrationLine(setup.NameInDat)](std::string_view content) {
    if (content != setup.GtaDatContent) {
      TGameSetup now = setup;
      now.Archives = GameArchives(gamePath, content, setup.Limit);
      RefuseUnknownList(now, TRunAction::Split);
      if (CheckNewLine(now.Archives, now.Limit) != TSlotFault::None) throw NoFreeSlot(now);
    }
    return RegisterInText(content, line);
  };
}

TTargetSlot FindTargetSlot(const TGameSetup& setup) {
  // The first archive that is the target's file, or whose IMG path names it;
  // else the line at the top of gta.dat.
  TTargetSlot target;
  const std::string key = ImgPathKey("MODELS\\" + setup.NameInDat);
  std::size_t firstGtaDat = setup.Archives.size() - 1;  // player.img, when gta.dat names none
  bool found = false;
  for (std::size_t i = 0; i < setup.Archives.size(); ++i) {
    const TGameArchive& archive = setup.Archives[i];
    if (archive.Origin == TArchiveOrigin::GtaDat && i < firstGtaDat) firstGtaDat = i;
    // A line after the first IPL line registers nothing: the new line at the top is still needed.
    if (found || archive.AfterIpl || archive.State == TSlotState::List) continue;
    if (ImgPathKey(archive.Name) == key || (setup.TargetExists && IsFile(archive, setup.TargetPath))) {
      target.Slot = i;
      found = true;
    }
  }
  target.LineNeeded = !found;
  // The game would read a mod's gta.dat instead: neither the line nor the target counts.
  if (const std::string& inPlace = setup.Limit.ModLoaderLines.GtaDatInPlace; !inPlace.empty())
    throw TRunError(TRunErrorKind::ModLoaderGtaDat, ModLoaderPath(inPlace), TRunAction::Split);
  RefuseUnknownList(setup, TRunAction::Split);
  if (target.LineNeeded) {
    target.Slot = firstGtaDat;
    if (CheckNewLine(setup.Archives, setup.Limit) != TSlotFault::None) throw NoFreeSlot(setup);
  } else if (!setup.Archives[target.Slot].Loaded) {
    throw NoFreeSlot(setup);
  }
  return target;
}

// The directories of the archives the game registers, in slot order, as a
// run finds them: gta3.img's and the target's from the archives the run
// holds, the others read (shared with other readers). None for an archive
// the game does not read (no file, past its slots, player.img).
struct TGameDirectories {
  std::vector<const std::vector<TDirEntry>*> Read;
  std::deque<std::vector<TDirEntry>> Others;  // the directories Read points to but gta3.img's and the target's
  std::vector<bool> IsSource;
  std::vector<bool> IsTarget;
};

TGameDirectories ReadDirectories(const TGameSetup& setup, const std::vector<TDirEntry>& source,
                                 const std::vector<TDirEntry>* target) {
  TGameDirectories dirs;
  for (const TGameArchive& archive : setup.Archives) {
    const bool isSource = IsFile(archive, setup.SourcePath);
    const bool isTarget = setup.TargetExists && IsFile(archive, setup.TargetPath);
    dirs.IsSource.push_back(isSource);
    dirs.IsTarget.push_back(isTarget);
    const std::vector<TDirEntry>* read = nullptr;
    if (archive.Loaded && archive.Registers && archive.Path) {
      if (isSource) {
        read = &source;
      } else if (isTarget) {
        read = target;
      } else {
        TIMGReader other(*archive.Path);
        read = &dirs.Others.emplace_back(other.Entries());
        other.Close();
      }
    }
    dirs.Read.push_back(read);
  }
  return dirs;
}

// The keys the game holds in the archives it loads before the target, each
// with the first such archive's path. gta3.img and the target themselves are
// left out: what they hold is what the run moves.
TEarlierKeys EarlierKeys(const TGameSetup& setup, const TTargetSlot& slot, const TGameDirectories& dirs) {
  TEarlierKeys keys;
  for (std::size_t i = 0; i < slot.Slot && i < dirs.Read.size(); ++i) {
    if (!dirs.Read[i] || dirs.IsSource[i] || dirs.IsTarget[i]) continue;
    for (const TDirEntry& entry : *dirs.Read[i]) {
      if (StreamedSectors(entry) == 0) continue;
      if (const std::optional<TGameKey> key = KeyOf(ReadEntryName(entry))) keys.try_emplace(*key, setup.Archives[i].Name);
    }
  }
  return keys;
}

bool AnyTicked(const std::function<bool(TFileKind)>& kindTicked) {
  for (int k = 0; k < FileKindCount; ++k) {
    if (kindTicked && kindTicked(static_cast<TFileKind>(k))) return true;
  }
  return false;
}

// An entry of an archive the split writes: where its data comes from (a
// slot of gta3.img, or of the target as it is), and the directory entry it
// gets there, laid out.
struct TPlanned {
  bool FromTarget = false;
  std::int32_t Slot = 0;
  TDirEntry Entry;
  TOrigin Origin;  // where its bytes come from before the run, for the view's check
};

// The directory of Planned, in that order, each entry's data where the one
// before it ends.
std::vector<TDirEntry> DirectoryOf(const std::vector<TPlanned>& planned) {
  std::vector<TDirEntry> entries;
  entries.reserve(planned.size());
  for (const TPlanned& p : planned) entries.push_back(p.Entry);
  return entries;
}

void PutInOrder(std::vector<TPlanned>& planned, const std::vector<std::int32_t>& order, const std::string& file,
                TIMGOperation operation) {
  std::vector<TPlanned> ordered;
  ordered.reserve(planned.size());
  for (const std::int32_t i : order) ordered.push_back(planned[static_cast<std::size_t>(i)]);
  const std::vector<TDirEntry> laidOut = LayOut(DirectoryOf(ordered), file, operation);
  for (std::size_t i = 0; i < ordered.size(); ++i) ordered[i].Entry = laidOut[i];
  planned = std::move(ordered);
}

// What the split writes: the target's entries and gta3.img's, in the order
// and places the game streams them from, and what moves.
struct TSplitLayout {
  std::vector<TPlanned> Target;
  std::vector<TPlanned> Source;
  TMoveDecision Decision;
  std::array<TKindPlan, FileKindCount> Kinds{};
  // The target holds exactly this layout already (a rerun after a kill): it
  // is not written again.
  bool TargetAsIs = false;
};

// The groups of the target's entries (game/streamorder.h): its own entries
// first, then the COL entries that move (which the game also registers
// while gta3.img still holds them), then the other moved entries, then its
// own entries whose keys moved entries take.
enum : std::int32_t { OwnGroup = 0, MovedNewSlotGroup = 1, MovedKeyedGroup = 2, DisplacedGroup = 3 };

// Plays the whole split through on the directories, before anything is
// written, and refuses what it would refuse: no kind ticked, nothing to
// move, a target that would reach 2 GiB or hide another archive's entry.
// Checks with the game's model that the game streams after it what it
// streams today, every link of both archives whole.
TSplitLayout PlanLayout(const TGameSetup& setup, const TTargetSlot& slot, const TGameDirectories& dirs,
                        TIMGReader& sourceArchive, TIMGReader* targetArchive,
                        const std::function<bool(TFileKind)>& kindTicked, const TSameData& same) {
  const std::vector<TDirEntry>& source = sourceArchive.Entries();
  const std::vector<TDirEntry>* target = targetArchive ? &targetArchive->Entries() : nullptr;
  if (!AnyTicked(kindTicked)) throw TRunError(TRunErrorKind::NoKindTicked, setup.SourcePath);
  TSplitLayout layout;
  layout.Decision = DecideMoves(source, EarlierKeys(setup, slot, dirs), kindTicked);
  if (layout.Decision.Moved == 0) throw TRunError(TRunErrorKind::NothingToMove, setup.SourcePath);

  TFileKeys files;
  const std::size_t sourceFile = files.Key(setup.SourcePath);
  const std::size_t targetFile = files.Key(setup.TargetPath);
  const std::vector<TDirEntry> none;
  const std::vector<TDirEntry>& own = target ? *target : none;

  // A moved entry the target holds already, name and bytes (a killed run
  // copied it there): that copy is the moved entry, not one of the target's own.
  const TCopies copies =
      FindCopies(source, [&layout](std::size_t i) { return bool(layout.Decision.Moves[i]); }, own, same);
  const std::vector<std::int32_t>& copyOf = copies.CopyOf;
  const std::vector<std::int32_t>& copyIn = copies.CopyIn;
  std::vector<std::int32_t> groups;
  {
    // The moved entries' keys, held only while the target's own entries are grouped.
    std::vector<TGameKey> movedKeys;
    for (std::size_t i = 0; i < source.size(); ++i) {
      if (!layout.Decision.Moves[i]) continue;
      if (const std::optional<TGameKey> key = KeyOf(ReadEntryName(source[i]))) movedKeys.push_back(*key);
    }
    std::sort(movedKeys.begin(), movedKeys.end());
    const auto displaced = [&](const TDirEntry& e) {
      const std::optional<TGameKey> key = KeyOf(ReadEntryName(e));
      return key && std::binary_search(movedKeys.begin(), movedKeys.end(), *key);
    };
    for (std::size_t j = 0; j < own.size(); ++j) {
      // A removed slot of the target holds no entry and goes too.
      if (copyOf[j] >= 0 || IsRemoved(own[j])) continue;
      layout.Target.push_back({true, static_cast<std::int32_t>(j), own[j], {targetFile, static_cast<std::int32_t>(j)}});
      groups.push_back(displaced(own[j]) ? DisplacedGroup : OwnGroup);
    }
  }
  for (std::size_t i = 0; i < source.size(); ++i) {
    if (!layout.Decision.Moves[i]) {
      if (!IsRemoved(source[i])) {
        layout.Source.push_back({false, static_cast<std::int32_t>(i), source[i], {sourceFile, static_cast<std::int32_t>(i)}});
      }
      continue;
    }
    const TNameReading reading = ReadEntryName(source[i]);
    const TOrigin origin{sourceFile, static_cast<std::int32_t>(i)};
    if (copyIn[i] >= 0) {
      layout.Target.push_back({true, copyIn[i], own[static_cast<std::size_t>(copyIn[i])], origin});
    } else {
      layout.Target.push_back({false, static_cast<std::int32_t>(i), source[i], origin});
    }
    // A moved entry is named in small letters, as an entry added to an archive is.
    layout.Target.back().Entry.Name = MakeEntryName(LowerAscii(EntryName(source[i])));
    groups.push_back(TakesNewSlot(reading.Kind) ? MovedNewSlotGroup : MovedKeyedGroup);
    if (const std::optional<TFileKind> kind = FileKindOf(reading.Kind)) {
      TKindPlan& k = layout.Kinds[static_cast<std::size_t>(*kind)];
      ++k.Entries;
      k.Bytes += std::int64_t{source[i].Size} * SectorSize;
    }
  }

  // The target's entries by group, in their order within each, so that the
  // game's model reads them as the target will list them.
  {
    std::vector<std::size_t> byGroup(layout.Target.size());
    for (std::size_t k = 0; k < byGroup.size(); ++k) byGroup[k] = k;
    std::stable_sort(byGroup.begin(), byGroup.end(), [&](std::size_t x, std::size_t y) { return groups[x] < groups[y]; });
    std::vector<TPlanned> entries;
    std::vector<std::int32_t> ranks;
    for (const std::size_t k : byGroup) {
      entries.push_back(layout.Target[k]);
      ranks.push_back(groups[k]);
    }
    layout.Target = std::move(entries);
    groups = std::move(ranks);
  }

  // The archives the game reads after the run: gta3.img and the target as
  // planned, the target in its slot (a new line's, when it needs one).
  std::vector<TDirEntry> plannedSource = DirectoryOf(layout.Source);
  std::vector<TDirEntry> plannedTarget = DirectoryOf(layout.Target);
  std::vector<TViewArchive> before;
  std::vector<const std::vector<TDirEntry>*> after;
  std::vector<std::string> afterNames;
  std::size_t sourceAt = SIZE_MAX;
  std::size_t targetAt = SIZE_MAX;
  for (std::size_t i = 0; i < setup.Archives.size(); ++i) {
    const std::vector<TDirEntry>* read = dirs.Read[i];
    before.push_back(AsFound(setup.Archives[i].Name, read, setup.Archives[i].Path ? files.Key(*setup.Archives[i].Path) : 0));
    // A copy of a moved entry a killed run left in the target is that entry.
    if (read != nullptr && dirs.IsTarget[i]) {
      for (std::size_t j = 0; j < copyOf.size(); ++j) {
        if (copyOf[j] >= 0) before.back().Origins[j] = {sourceFile, copyOf[j]};
      }
    }
    if (slot.LineNeeded && i == slot.Slot) {
      targetAt = after.size();
      after.push_back(&plannedTarget);
      afterNames.push_back("MODELS\\" + setup.NameInDat);
    }
    if (read != nullptr && dirs.IsSource[i]) {
      if (sourceAt == SIZE_MAX) sourceAt = after.size();
      read = &plannedSource;
    } else if ((read != nullptr && dirs.IsTarget[i]) || (!slot.LineNeeded && i == slot.Slot)) {
      // The target's slot, also when its line names a file not there yet.
      if (targetAt == SIZE_MAX) targetAt = after.size();
      read = &plannedTarget;
    }
    after.push_back(read);
    afterNames.push_back(setup.Archives[i].Name);
  }
  if (targetAt == SIZE_MAX || sourceAt == SIZE_MAX) throw std::logic_error("split: gta3.img or the target is not loaded");

  const std::vector<std::int32_t> targetOrder = StreamingOrder(after, targetAt, groups);
  PutInOrder(layout.Target, targetOrder, setup.TargetPath, TIMGOperation::Add);
  plannedTarget = DirectoryOf(layout.Target);
  PutInOrder(layout.Source, StreamingOrder(after, sourceAt, std::vector<std::int32_t>(layout.Source.size(), 0)),
             setup.SourcePath, TIMGOperation::Rebuild);
  plannedSource = DirectoryOf(layout.Source);

  // What the game streams after the run, against what it streams today.
  std::vector<TViewArchive> planned;
  for (std::size_t i = 0; i < after.size(); ++i) {
    if (after[i] == &plannedSource || after[i] == &plannedTarget) {
      const std::vector<TPlanned>& from = after[i] == &plannedSource ? layout.Source : layout.Target;
      TViewArchive archive{afterNames[i], after[i], {}};
      for (const TPlanned& p : from) archive.Origins.push_back(p.Origin);
      planned.push_back(std::move(archive));
    } else {
      const std::size_t was = i - (slot.LineNeeded && i > slot.Slot ? 1 : 0);
      planned.push_back(before[was]);
    }
  }
  // Registering a target that exists shows its own entries to the game: so
  // be it, as long as they hide nothing the game streams today.
  const bool targetShown = slot.LineNeeded && setup.TargetExists;
  const auto shownAllowed = [&](const TOrigin& origin) { return targetShown && origin.File == targetFile; };
  if (const std::optional<TViewChange> change = ViewChange(before, planned, shownAllowed)) {
    if (!change->Shown && change->Instead && change->Instead->File == targetFile)
      throw TRunError(TRunErrorKind::TargetWouldHide, Cp1251ToUtf8(change->InsteadName));
    throw std::logic_error("split: the game would stream " + Cp1251ToUtf8(change->EntryName) + " of " +
                           Cp1251ToUtf8(change->Archive) + " otherwise");
  }
  // The IPL files' numbers and the COL files' order kept (game/slotorder.h).
  TOriginReaders readers(files);
  readers.Give(sourceFile, sourceArchive);
  if (targetArchive) readers.Give(targetFile, *targetArchive);
  TOrderCheck([&readers](std::size_t file) -> TIMGReader& { return readers.Of(file); })
      .Refuse(before, planned, TRunAction::Split);

  // A target that holds this very layout already needs no copy.
  if (target && layout.Target.size() == own.size()) {
    layout.TargetAsIs = true;
    for (std::size_t k = 0; k < own.size() && layout.TargetAsIs; ++k) {
      const TPlanned& p = layout.Target[k];
      layout.TargetAsIs = p.FromTarget && p.Slot == static_cast<std::int32_t>(k) && p.Entry.Offset == own[k].Offset &&
                          p.Entry.Size == own[k].Size && own[k].SizeInArchive == 0 && p.Entry.Name == own[k].Name;
    }
  }
  return layout;
}

std::vector<TLayoutItem> ItemsOf(const std::vector<TPlanned>& planned, TIMGReader& source, TIMGReader* target) {
  std::vector<TLayoutItem> items;
  items.reserve(planned.size());
  for (const TPlanned& p : planned) {
    TIMGReader& from = p.FromTarget ? *target : source;
    TLayoutItem item = TLayoutItem::Of(from, p.Slot);
    item.Entry.Name = p.Entry.Name;
    items.push_back(item);
  }
  return items;
}

// The split's files before anything is written: the game's setup, the
// target's slot, gta3.img and the target (when it exists) opened for writing
// and held exclusively for the run (a file the run could not replace is
// refused here), and the plan of what is written.
struct TSplitSession {
  TGameSetup Setup;
  TTargetSlot Slot;
  std::optional<TIMGWriter> Source;
  std::optional<TIMGWriter> Target;
  std::optional<TSplitLayout> Layout;  // none when gta3.img holds no entry
};

void OpenSession(TSplitSession& session, const std::function<bool(TFileKind)>& kindTicked) {
  const TGameSetup& setup = session.Setup;
  session.Slot = FindTargetSlot(setup);
  session.Source.emplace(setup.SourcePath);
  if (session.Source->EntryCount() == 0) return;
  if (setup.TargetExists) session.Target.emplace(setup.TargetPath);
  const std::vector<TDirEntry>* target = session.Target ? &session.Target->Entries() : nullptr;
  const TGameDirectories dirs = ReadDirectories(setup, session.Source->Entries(), target);
  const TSameData same = session.Target ? SameData(*session.Source, *session.Target) : TSameData();
  session.Layout = PlanLayout(setup, session.Slot, dirs, *session.Source, session.Target ? &*session.Target : nullptr,
                              kindTicked, same);
}

}  // namespace

TSplitResult RunSplit(const TSplitRequest& Request, IFeedback& Feedback) {
  // Copies: a window handler that runs inside PumpEvents may change the request's sources.
  const std::string gamePath = Request.GamePath;
  const std::function<bool(TFileKind)> kindTicked = Request.KindTicked;

  TSplitResult result;
  result.ArchiveName = Request.ArchiveName;
  // A split into this archive that was stopped is taken back first (or
  // finished, when it replaced gta3.img already): the run then starts from
  // what its journal says the folder was.
  TSettledSplit settled = SettleStoppedSplit(gamePath, Request.ArchiveName);
  result.StoppedSplit = settled.State;
  // Everything that can be seen up front is checked before anything is
  // written, the whole split played through on the directories.
  std::optional<TGameSetup> opened = OpenGame(gamePath, Request.ArchiveName, TSetupPurpose::Split);
  if (!opened) {
    result.Outcome = TSplitOutcome::SourceMissing;
    return result;
  }
  TSplitSession session{std::move(*opened), {}, {}, {}, {}};
  const TGameSetup& setup = session.Setup;
  result.SourcePath = setup.SourcePath;
  result.ArchiveName = setup.Name;
  result.ModLoaderFiles = setup.ModLoader.LooseFiles();
  result.Limit = setup.Limit;
  // The temporary files of killed runs go first (an old target's file a
  // finished run could not remove among them), then the run is planned.
  result.Leftovers = std::move(settled.Leftovers);
  for (TLeftover& leftover : RemoveLeftovers(gamePath)) result.Leftovers.push_back(std::move(leftover));
  OpenSession(session, kindTicked);
  if (!session.Layout) {
    session.Source->Close();
    result.Outcome = TSplitOutcome::SourceEmpty;
    return result;
  }
  const TSplitLayout& layout = *session.Layout;
  result.TargetPath = setup.TargetPath;
  result.Moved = layout.Decision.Moved;
  result.Stayed = layout.Decision.Stayed;

  // Kill-safe at every step: until gta3.img is replaced it holds every moved
  // entry and is read first, so that the target's moved entries are held
  // already there (and lie after the target's own). Each step that changes
  // a file is noted in the journal before it is made, and a failure or a
  // stop takes back from the journal what the files show done.
  const TSplitFiles files{setup.TargetPath, setup.SourcePath, setup.GtaDatPath};
  TSplitJournal journal(setup.TargetPath, setup.Name, setup.SourcePath);
  bool replaced = false;  // gta3.img is the compacted copy: the run is done
  std::optional<TWrittenArchive> targetCopy;
  try {
    // 1. Both new archives written beside their files, their writes to disk started.
    TIMGReader* target = session.Target ? &*session.Target : nullptr;
    if (!layout.TargetAsIs) {
      // A new archive takes the owner of gta3.img, beside which it stands.
      targetCopy.emplace(TLayoutWriter(setup.TargetPath, NewArchiveTemporaryPrefix, setup.SourcePath)
                             .Write(ItemsOf(layout.Target, *session.Source, target), Feedback, TPhase::Moving, setup.Name));
      targetCopy->StartWriteback();
    }
    TWrittenArchive sourceCopy = TLayoutWriter(setup.SourcePath, RebuildTemporaryPrefix)
                                     .Write(ItemsOf(layout.Source, *session.Source, target), Feedback,
                                            TPhase::Compacting, FileNamePart(setup.SourcePath));
    sourceCopy.StartWriteback();
    // 2. The target in place: a new one takes its name only whole; an
    // existing one is replaced in one step, its old file kept for the undo.
    if (targetCopy) {
      if (session.Target) session.Target->Close();
      if (setup.TargetExists) {
        journal.Note({TStepKind::TargetOver, IdentityOf(*targetCopy), *IdentityOf(setup.TargetPath), {}});
        targetCopy->CommitOver(true);
      } else {
        journal.Note({TStepKind::TargetNew, IdentityOf(*targetCopy), {}, {}});
        targetCopy->CommitNew();
      }
      result.TargetSectors = static_cast<std::int32_t>(targetCopy->Sectors());
    } else {
      result.TargetSectors = session.Target->SizeInSectors();
      session.Target->Close();
    }
    // A stop is honoured, and everything taken back, until gta3.img is
    // replaced: it is looked for after each step up to then.
    Feedback.PumpEvents();
    // 3. Registered in gta.dat, when the game does not load it yet.
    if (session.Slot.LineNeeded) {
      journal.Note({TStepKind::Registered, {}, {}, RegistrationLine(setup.NameInDat)});
      bool committing = false;
      EditGtaDat(setup.GtaDatPath, setup.GtaDatContent, Registration(gamePath, setup), committing);
    }
    result.LineAdded = session.Slot.LineNeeded;
    Feedback.PumpEvents();
    sourceCopy.Finish();
    Feedback.PumpEvents();
    // 4. gta3.img replaced by its compacted copy.
    session.Source->Close();
    journal.Note({TStepKind::SourceReplaced, IdentityOf(sourceCopy), {}, {}});
    try {
      sourceCopy.CommitOver(false);
    } catch (...) {
      replaced = sourceCopy.Committed();
      throw;
    }
    replaced = true;
    result.SourceSectors = static_cast<std::int32_t>(sourceCopy.Sectors());
    // 5. The target's old file is no longer needed, nor the journal.
    if (targetCopy) targetCopy->Drop();
    journal.Remove();
  } catch (...) {
    // Once gta3.img lost the moved entries, they are in the registered
    // target: that stays, and the split is done. What failed after it
    // (making the replacement durable, tidying up) leaves it unconfirmed on
    // disk; the journal, where it is left, has the next run finish it.
    if (replaced) {
      result.Unconfirmed = true;
      // Tidied up as far as it goes; what is left the next run finishes from the journal.
      try {
        if (targetCopy) targetCopy->Drop();
        journal.Remove();
      } catch (...) {
      }
    } else {
      const std::exception_ptr failure = std::current_exception();
      try {
        // The written files let go (those committed stay), then each step taken back as far as it got.
        targetCopy.reset();
        TakeBack(journal.Text(), files);
        journal.Remove();
      } catch (...) {
        // What is left is what a killed run leaves: the next run takes it back.
        std::throw_with_nested(TRunError(TRunErrorKind::UndoFailed, setup.TargetPath));
      }
      std::rethrow_exception(failure);
    }
  }

  result.Outcome = TSplitOutcome::Done;
  // A stop asked for while gta3.img was being replaced came too late: the
  // split is complete, and says so.
  result.StopCameTooLate = StopAskedFor(Feedback);
  return result;
}

TSplitPlan PlanSplit(const TSplitRequest& Request) {
  TSplitPlan plan;
  plan.ArchiveName = Request.ArchiveName;
  std::optional<TGameSetup> opened = OpenGame(Request.GamePath, Request.ArchiveName, TSetupPurpose::Preview);
  if (!opened) return plan;
  // Opened and locked as the run opens them, and only read.
  TSplitSession session{std::move(*opened), {}, {}, {}, {}};
  const TGameSetup& setup = session.Setup;
  plan.SourcePath = setup.SourcePath;
  plan.ArchiveName = setup.Name;
  OpenSession(session, Request.KindTicked);
  plan.SourceBytesBefore = session.Source->SizeInBytes();
  if (!session.Layout) {
    plan.Outcome = TSplitOutcome::SourceEmpty;
    return plan;
  }
  const TSplitLayout& layout = *session.Layout;
  plan.TargetPath = setup.TargetPath;
  plan.TargetExists = setup.TargetExists;
  if (session.Target) plan.TargetBytesBefore = session.Target->SizeInBytes();
  plan.Kinds = layout.Kinds;
  plan.Moved = layout.Decision.Moved;
  plan.Stayed = layout.Decision.Stayed;
  plan.SourceBytesAfter = LaidOutSectors(DirectoryOf(layout.Source)) * SectorSize;
  plan.TargetBytesAfter =
      layout.TargetAsIs ? plan.TargetBytesBefore : LaidOutSectors(DirectoryOf(layout.Target)) * SectorSize;
  plan.Line = RegistrationLine(setup.NameInDat);
  plan.LineAdded = session.Slot.LineNeeded;
  plan.SlotsUsed = setup.Archives.size() + (session.Slot.LineNeeded ? 1 : 0);
  plan.SlotLimit = setup.Limit.Slots;
  plan.ModLoaderFiles = setup.ModLoader.LooseFiles();
  plan.Limit = setup.Limit;
  for (const TStoppedSplit& split : StoppedSplits(Request.GamePath)) {
    if (!split.Held && CompareNames(split.Archive, setup.Name) == 0)
      plan.StoppedSplit = split.State == TSplitState::Complete ? TSettled::Finished : TSettled::TookBack;
  }
  for (TLeftover& leftover : FindLeftovers(Request.GamePath)) {
    if (!leftover.Held) plan.Leftovers.push_back(std::move(leftover));
  }
  plan.Outcome = TSplitOutcome::Done;
  return plan;
}

}  // namespace brisvane
