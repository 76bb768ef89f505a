#pragma once
// The split run: moves every entry of the ticked kinds from models/gta3.img
// into a second archive beside it, registers that archive in data/gta.dat,
// compacts the source and measures both archives. No toolkit; it reports
// through IFeedback and raises TIMGError / TRunError on failure. Both archives
// are written anew, whole, as the game streams them (game/streamorder.h); the
// source archive file changes only in the final step, after the target is in
// place and registered, so a failure loses no entry.

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "archive/feedback.h"
#include "game/filekinds.h"
#include "game/loader.h"
#include "split/leftovers.h"
#include "split/splitrule.h"

namespace brisvane {

struct TSplitRequest {
  std::string GamePath;     // as stored from the folder choice
  std::string ArchiveName;  // UTF-8, as typed; empty means DefaultArchiveName
  // Asked for every entry as the run plans what it writes, before it writes
  // anything (the new archive's directory comes first in its file).
  std::function<bool(TFileKind)> KindTicked;
};

enum class TSplitOutcome { Done, SourceMissing, SourceEmpty };

struct TSplitResult {
  TSplitOutcome Outcome = TSplitOutcome::SourceMissing;
  std::string ArchiveName;  // the name used (the default when none was given)
  std::string SourcePath;   // the source archive as found
  std::string TargetPath;   // the new archive
  std::int32_t SourceSectors = 0;
  std::int32_t TargetSectors = 0;
  std::int32_t Moved = 0;   // entries moved
  std::vector<TStayedEntry> Stayed;  // entries of ticked kinds that stayed, in directory order
  bool LineAdded = false;   // gta.dat gained the new archive's IMG line
  std::vector<TLeftover> Leftovers;  // temporary files of killed runs, removed first
  // Mod Loader's loose files of the six kinds, which override the entries of
  // their names in every archive (0 without Mod Loader).
  std::int64_t ModLoaderFiles = 0;
  // A stop was asked for once gta3.img was being replaced: too late, the
  // split was completed (asked of Feedback.PumpEvents once more at the end).
  bool StopCameTooLate = false;
  // The game's build and its archive slot limit, and where that comes from.
  TSlotLimit Limit;
  // A split into this archive that was stopped before, settled first.
  TSettled StoppedSplit = TSettled::None;
  // gta3.img was replaced, so the split is complete, but what came after
  // failed: making that durable, or tidying up. A rerun checks (and
  // finishes what its journal says is left).
  bool Unconfirmed = false;
};

// Runs the whole split so that the game streams every entry as before:
// - each entry moves or stays as DecideMoves says (the kind the game reads,
//   the entries of a key together, none the game would then take from an
//   archive loaded earlier);
// - the target is written anew: its own entries first, then the moved ones,
//   the entries the game holds already after all of them (an entry of the
//   target whose key a moved entry takes stays there, last); gta3.img is
//   written anew without the moved entries, in the same order of rule; each
//   entry's data follows the one before it, so that every link of both
//   archives is whole;
// - the new archive is registered at the top of gta.dat unless the game
//   loads it already (an IMG line of default.dat or gta.dat names it).
// Everything that can be known up front is checked before anything is
// written (the name and the game's own archives, the models folder,
// gta.dat, the game's archive slots, the other archives the game loads,
// that some entry moves, that both archives stay below 2 GiB, and with the
// game's model that the game streams after the run what it streams today),
// and the files it writes are opened and locked first. Then the temporary
// files of killed runs are removed. Phases: Moving (the target's copy),
// Compacting (gta3.img's). Then, kill-safe at each step: the target put in
// place (a new one takes its name only whole; an existing one is replaced
// in one step, its old file kept), registered, gta3.img replaced, the old
// target dropped. A target that holds the planned layout already (a rerun)
// is not copied again. A stop is looked for after each step
// (Feedback.PumpEvents) until gta3.img is replaced; on a failure or a stop
// before then everything is taken back: gta.dat loses the line the run added, a new
// archive is removed and an existing one gets its old file back; where that
// fails, TRunError UndoFailed says so.
TSplitResult RunSplit(const TSplitRequest& Request, IFeedback& Feedback);

// What a split would do, worked out without changing anything: the files
// the run writes are opened and locked for writing as the run opens them
// (and only read), so that the preview meets what the run would meet.
struct TKindPlan {
  std::int32_t Entries = 0;
  std::int64_t Bytes = 0;  // their data as stored, in whole sectors
};

struct TSplitPlan {
  TSplitOutcome Outcome = TSplitOutcome::SourceMissing;
  std::string ArchiveName;
  std::string SourcePath;
  std::string TargetPath;
  bool TargetExists = false;
  std::array<TKindPlan, FileKindCount> Kinds{};  // what would move, by kind
  std::int32_t Moved = 0;
  std::vector<TStayedEntry> Stayed;
  std::int64_t SourceBytesBefore = 0;
  std::int64_t SourceBytesAfter = 0;
  std::int64_t TargetBytesBefore = 0;  // 0 when it does not exist yet
  std::int64_t TargetBytesAfter = 0;
  std::string Line;  // the IMG line of gta.dat (Windows-1251)
  bool LineAdded = false;
  std::size_t SlotsUsed = 0;  // of the game's archive slots, after the split
  std::size_t SlotLimit = GameArchiveSlots;  // the game's archive slots (8, or as the limit adjuster sets)
  std::vector<TLeftover> Leftovers;  // temporary files of killed runs the split would remove
  std::int64_t ModLoaderFiles = 0;   // as TSplitResult's
  TSlotLimit Limit;                  // as TSplitResult's
  // A split into this archive that was stopped, which the run settles first
  // (TookBack, or Finished when it had replaced gta3.img); the rest of the
  // plan is worked out from the files as they are now.
  TSettled StoppedSplit = TSettled::None;
};

// Plans the split RunSplit would make of Request with the kinds ticked now,
// and refuses what RunSplit would refuse, with the same errors. The plan
// moves exactly the entries the run then moves (where no stopped split is
// settled first: StoppedSplit).
TSplitPlan PlanSplit(const TSplitRequest& Request);

}  // namespace brisvane
