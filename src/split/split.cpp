#include "split/split.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <system_error>
#include <unordered_set>
#include <utility>

#include "archive/fileops.h"
#include "archive/imgarchive.h"
#include "archive/imglayout.h"
#include "split/cp1251.h"
#include "split/gamefolder.h"
#include "split/gamesetup.h"
#include "split/gameview.h"
#include "split/gtadat.h"
#include "split/runerror.h"

namespace brisvane {

namespace {

// Paths are UTF-8 strings on every platform.
std::filesystem::path Utf8Path(const std::string& path) {
  return std::filesystem::path(std::u8string(path.begin(), path.end()));
}

// The names the game registers from an archive file, read without locking it
// against other readers.
template <class TVisit>
void ForEachLiveName(const std::string& path, TVisit visit) {
  TIMGArchive archive(path, TOpenMode::Read);
  for (const TDirEntry& entry : archive.Entries()) {
    if (GameRegisters(entry)) visit(EntryName(entry));
  }
  archive.Close();
}

using TNameSet = std::unordered_set<std::string, TNameHash, TNameEqual>;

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

TTargetSlot FindTargetSlot(const TGameSetup& setup) {
  // The first archive that is the target's file, or whose IMG path names it;
  // else the line at the top of gta.dat.
  TTargetSlot target;
  const std::string key = ImgPathKey("MODELS\\" + setup.NameCp1251);
  std::size_t firstGtaDat = setup.Archives.size() - 1;  // player.img, when gta.dat names none
  bool found = false;
  for (std::size_t i = 0; i < setup.Archives.size(); ++i) {
    const TGameArchive& archive = setup.Archives[i];
    if (archive.Origin == TArchiveOrigin::GtaDat && i < firstGtaDat) firstGtaDat = i;
    if (!found && (ImgPathKey(archive.Name) == key || (setup.TargetExists && IsFile(archive, setup.TargetPath)))) {
      target.Slot = i;
      found = true;
    }
  }
  target.LineNeeded = !found;
  if (target.LineNeeded) {
    target.Slot = firstGtaDat;
    if (setup.Archives.size() + 1 > GameArchiveSlots) throw TRunError(TRunErrorKind::NoFreeSlot, setup.GtaDatPath);
  } else if (!setup.Archives[target.Slot].Loaded) {
    throw TRunError(TRunErrorKind::NoFreeSlot, setup.GtaDatPath);
  }
  return target;
}

// The names the game finds in archives it loads before the target, each with
// the first such archive's path. The source and the target themselves are
// left out: what they hold is what the run moves.
TEarlierNames EarlierNames(const TGameSetup& setup, const TTargetSlot& target) {
  TEarlierNames names;
  for (std::size_t i = 0; i < target.Slot; ++i) {
    const TGameArchive& archive = setup.Archives[i];
    if (!archive.Loaded || !archive.Path || IsFile(archive, setup.SourcePath)) continue;
    if (setup.TargetExists && IsFile(archive, setup.TargetPath)) continue;
    ForEachLiveName(*archive.Path, [&](std::string name) { names.try_emplace(std::move(name), archive.Name); });
  }
  return names;
}

// Registering an archive that exists already makes its entries visible to
// the game, ahead of every gta.dat archive. Refuses the run when the game
// finds one of those names today in such a later archive, and neither the
// source nor an earlier archive holds it (they would still win).
void CheckNothingHidden(const TGameSetup& setup, const TTargetSlot& slot, const TIMGArchive& source,
                        const std::vector<TDirEntry>& target, const TEarlierNames& earlier) {
  if (!slot.LineNeeded || !setup.TargetExists) return;
  TNameSet later;
  for (std::size_t i = slot.Slot; i < setup.Archives.size(); ++i) {
    const TGameArchive& archive = setup.Archives[i];
    if (!archive.Loaded || !archive.Path || IsFile(archive, setup.SourcePath) || IsFile(archive, setup.TargetPath))
      continue;
    ForEachLiveName(*archive.Path, [&](std::string name) { later.insert(std::move(name)); });
  }
  if (later.empty()) return;
  TNameSet inSource;
  for (const TDirEntry& entry : source.Entries()) {
    if (GameRegisters(entry)) inSource.insert(EntryName(entry));
  }
  for (const TDirEntry& entry : target) {
    if (!GameRegisters(entry)) continue;
    const std::string_view name = EntryNameView(entry);
    if (later.contains(name) && !inSource.contains(name) && !earlier.contains(name))
      throw TRunError(TRunErrorKind::TargetWouldHide, Cp1251ToUtf8(EntryName(entry)));
  }
}

// The kind of an entry by its name; -1 for none of the six.
int KindOf(const TDirEntry& entry) { return KindOfExtension(EntryExtension(EntryNameView(entry))); }

bool Ticked(const std::function<bool(TFileKind)>& kindTicked, int kind) {
  return kind >= 0 && kindTicked && kindTicked(static_cast<TFileKind>(kind));
}

}  // namespace

std::string EntryExtension(std::string_view name) {
  const std::string lower = LowerAscii(name);
  const std::size_t dot = lower.rfind('.');
  if (dot == std::string::npos) return {};
  if (lower.find_first_of("\\:", dot) != std::string::npos) return {};
  return lower.substr(dot);
}

int KindOfExtension(std::string_view extension) {
  for (int k = 0; k < FileKindCount; ++k) {
    if (extension == KindExtensions[static_cast<std::size_t>(k)]) return k;
  }
  return -1;
}

TSplitResult RunSplit(const TSplitRequest& Request, IFeedback& Feedback) {
  // Copies: a window handler that runs inside PumpEvents may change the request's sources.
  const std::string gamePath = Request.GamePath;
  const std::function<bool(TFileKind)> kindTicked = Request.KindTicked;

  TSplitResult result;
  result.ArchiveName = Request.ArchiveName;
  const std::optional<std::string> source = FindSourceArchive(gamePath);
  if (!source) {
    result.Outcome = TSplitOutcome::SourceMissing;
    return result;
  }
  result.SourcePath = *source;

  // Everything that can be seen up front is checked before any file is opened for writing.
  const TGameSetup setup = ReadGameSetup(gamePath, Request.ArchiveName, *source, TSetupPurpose::Split);
  result.ArchiveName = setup.Name;
  const TTargetSlot slot = FindTargetSlot(setup);

  TIMGArchive src(*source, TOpenMode::Open);
  const std::int32_t count = src.EntryCount();
  if (count == 0) {
    src.Close();
    result.Outcome = TSplitOutcome::SourceEmpty;
    return result;
  }
  const TEarlierNames earlier = EarlierNames(setup, slot);

  result.TargetPath = setup.TargetPath;
  // Only a file this run makes may be removed again; a folder or anything else
  // of that name stays (creating over it fails).
  std::error_code ec;
  const bool created = !setup.TargetExists && !std::filesystem::exists(Utf8Path(setup.TargetPath), ec);
  bool registered = false;  // gta.dat may name the target: it must stay
  std::optional<TIMGArchive> target;
  try {
    target.emplace(setup.TargetPath, setup.TargetExists ? TOpenMode::Open : TOpenMode::Create);
    CheckNothingHidden(setup, slot, src, target->Entries(), earlier);
    // The target's directory as it is before the run: the rule keeps its own order of it.
    const std::vector<TDirEntry> targetBefore = target->Entries();
    TSplitRule rule(earlier, src.Entries(), targetBefore);

    Feedback.BeginPhase(TPhase::Moving, setup.Name, count);
    // Each entry is copied straight from archive to archive: no staging file
    // that could overwrite a user's file or turn an entry name into a path.
    // The source only marks it removed in memory; its file stays whole.
    for (std::int32_t i = 0; i < count; ++i) {
      TDirEntry entry;
      src.GetEntry(i, entry);
      const std::optional<std::int32_t> to = rule.Decide(i, entry, Ticked(kindTicked, KindOf(entry)), result.Stayed);
      if (to) {
        target->PutFrom(src, i, *to);
        src.RemoveEntry(i);
        ++result.Moved;
      }
      Feedback.SetDone(i + 1);
      Feedback.PumpEvents();
    }
    // The moved entries must be on disk before gta.dat names them and the
    // source drops them. The new archive is closed here rather than after the
    // compaction (its size no longer changes), so that a failure of its last
    // header write still finds gta.dat and the source untouched.
    target->Sync();
    result.TargetSectors = target->SizeInSectors();
    target->Close();

    // Sets registered once the new gta.dat may be in place, even when that step then fails.
    if (slot.LineNeeded) RegisterArchive(setup.GtaDatPath, RegistrationLine(setup.NameCp1251), registered);
    result.LineAdded = slot.LineNeeded;

    src.Rebuild(Feedback);
    result.SourceSectors = src.SizeInSectors();
    src.Close();
  } catch (...) {
    // A target this run created and gta.dat does not name is only a partial copy: remove it.
    if (created && !registered) {
      target.reset();
      try {
        RemoveFile(setup.TargetPath);
      } catch (...) {
        // The original failure is what the user must see.
      }
    }
    throw;
  }

  result.Outcome = TSplitOutcome::Done;
  return result;
}

TSplitPlan PlanSplit(const TSplitRequest& Request) {
  TSplitPlan plan;
  plan.ArchiveName = Request.ArchiveName;
  const std::optional<std::string> source = FindSourceArchive(Request.GamePath);
  if (!source) return plan;
  plan.SourcePath = *source;

  const TGameSetup setup = ReadGameSetup(Request.GamePath, Request.ArchiveName, *source, TSetupPurpose::Preview);
  plan.ArchiveName = setup.Name;
  const TTargetSlot slot = FindTargetSlot(setup);
  TIMGArchive src(*source, TOpenMode::Read);
  plan.SourceBytesBefore = src.SizeInBytes();
  if (src.EntryCount() == 0) {
    plan.Outcome = TSplitOutcome::SourceEmpty;
    return plan;
  }
  const TEarlierNames earlier = EarlierNames(setup, slot);
  plan.TargetPath = setup.TargetPath;
  plan.TargetExists = setup.TargetExists;
  // A target that does not exist yet starts as the empty archive of one sector.
  std::optional<TIMGArchive> existing;
  if (setup.TargetExists) existing.emplace(setup.TargetPath, TOpenMode::Read);
  const std::vector<TDirEntry> none;
  const std::vector<TDirEntry>& target = existing ? existing->Entries() : none;
  CheckNothingHidden(setup, slot, src, target, earlier);
  plan.TargetBytesBefore = existing ? existing->SizeInBytes() : 0;

  TSplitRule rule(earlier, src.Entries(), target);
  TGrowthPlan growth(target, existing ? plan.TargetBytesBefore : SectorSize);
  TCompaction sourceAfter;  // what stays
  for (std::int32_t i = 0; i < src.EntryCount(); ++i) {
    const TDirEntry& entry = src.Entries()[static_cast<std::size_t>(i)];
    const int kind = KindOf(entry);
    const std::optional<std::int32_t> to = rule.Decide(i, entry, Ticked(Request.KindTicked, kind), plan.Stayed);
    if (!to) {
      sourceAfter.Add(entry);
      continue;
    }
    ++plan.Moved;
    growth.Add(entry.Size, *to);
    if (growth.Sectors() >= MaxArchiveSectors) {
      throw TIMGError(TIMGErrorKind::TooLarge, TIMGOperation::Add, setup.TargetPath, 0,
                      "adding entry '" + EntryName(entry) + "' of '" + *source + "': " +
                          std::to_string(growth.Sectors()) + " sectors");
    }
    if (kind >= 0) {
      TKindPlan& k = plan.Kinds[static_cast<std::size_t>(kind)];
      ++k.Entries;
      k.Bytes += SectorsFor(std::int64_t{std::max(entry.Size, 0)} * SectorSize) * SectorSize;
    }
  }
  plan.SourceBytesAfter = sourceAfter.Sectors() * SectorSize;
  plan.TargetBytesAfter = plan.Moved == 0 && existing ? plan.TargetBytesBefore : growth.Sectors() * SectorSize;
  plan.Line = RegistrationLine(setup.NameCp1251);
  plan.LineAdded = slot.LineNeeded;
  plan.SlotsUsed = setup.Archives.size() + (slot.LineNeeded ? 1 : 0);
  plan.Outcome = TSplitOutcome::Done;
  return plan;
}

}  // namespace brisvane
