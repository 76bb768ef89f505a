#pragma once
// The split run: moves every entry of the ticked kinds from models/gta3.img
// into a second archive beside it, registers that archive in data/gta.dat,
// compacts the source and measures both archives. No toolkit; it reports
// through IFeedback and raises TIMGError / TRunError on failure. The source
// archive file changes only in the final compaction, after every move and the
// registration have succeeded, so a failure loses no entry.

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "archive/feedback.h"
#include "split/splitrule.h"

namespace brisvane {

// The kinds of entries, in the order of the window's check boxes 1..6.
enum class TFileKind { Txd = 0, Dff, Dat, Ipl, Col, Ifp };
inline constexpr int FileKindCount = 6;
inline constexpr std::array<const char*, FileKindCount> KindExtensions = {".txd", ".dff", ".dat",
                                                                          ".ipl", ".col", ".ifp"};

// The extension of an entry name after lower-casing A..Z: from its last "."
// to its end, empty when a "\" or ":" follows that dot or there is no dot.
std::string EntryExtension(std::string_view name);
// The kind whose extension equals Extension exactly; -1 when none.
int KindOfExtension(std::string_view extension);

struct TSplitRequest {
  std::string GamePath;     // as stored from the folder choice
  std::string ArchiveName;  // UTF-8, as typed; empty means DefaultArchiveName
  // Asked again for every entry, so a kind ticked during the run counts for
  // the entries not yet examined.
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
};

// Runs the whole split so that the game finds every name as before:
// - each entry moves or stays as TSplitRule decides;
// - the new archive is registered at the top of gta.dat unless the game
//   loads it already (an IMG line of default.dat or gta.dat names it).
// Phases: Moving (one step per source entry), then the source's Compacting.
// Everything that can be checked up front (the name, the models folder,
// gta.dat, the game's archive slots, the other archives the game loads) is
// checked before any file is opened for writing. On a failure or a cancel
// both archives are closed, the source file is as it was, and a new archive
// this run created is removed unless gta.dat may already name it.
TSplitResult RunSplit(const TSplitRequest& Request, IFeedback& Feedback);

// What a split would do, worked out without writing anything: no file is
// created, changed or locked for writing (archives and gta.dat are read
// shared with other readers).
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
};

// Plans the split RunSplit would make of Request with the kinds ticked now,
// and refuses what RunSplit would refuse, with the same errors. The plan
// moves exactly the entries the run then moves.
TSplitPlan PlanSplit(const TSplitRequest& Request);

}  // namespace brisvane
