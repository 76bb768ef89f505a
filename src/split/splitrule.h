#pragma once
// Which entries of gta3.img a split moves, decided by the game's own reading
// of their names (game/registration.h). The run and its preview decide alike.

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "archive/imgformat.h"
#include "game/filekinds.h"
#include "game/registration.h"

namespace brisvane {

// Why an entry of a ticked kind stayed in the source archive.
enum class TStayReason {
  RemovedSlot,  // a directory slot with offset 0: no entry, dropped by the compaction
  Shadowed,     // an archive the game loads before the new one holds its key too
  Skipped,      // the game skips it for its name (its last extension is of the kind, its first dot says otherwise)
};

struct TStayedEntry {
  std::string Name;        // as stored (Windows-1251)
  TStayReason Reason = TStayReason::RemovedSlot;
  std::string ShadowedBy;  // Shadowed: the game's path of that archive (Windows-1251)
};

// Keys the game holds (an entry with a size registers them) in archives it
// loads before the new one, each with the game's path of the first such archive.
using TEarlierKeys = std::map<TGameKey, std::string>;

// What a split does with each entry of the source.
struct TMoveDecision {
  std::vector<bool> Moves;  // per source slot
  std::int32_t Moved = 0;
  std::vector<TStayedEntry> Stayed;  // entries of ticked kinds that stay, in directory order
};

// The split's rule, in directory order:
// - an entry's kind is the one the game reads (from the first dot); an entry
//   the game skips for its name never moves;
// - a removed slot is no entry and stays behind (the compaction drops it);
// - COL entries (each loaded on its own) move when their kind is ticked;
// - the entries of one key go together, as its first live entry decides:
//   they move when its kind is ticked, unless an archive the game loads
//   before the new one holds the key (and one of them has a size: entries
//   of size 0 alone never take it from anyone);
// RRR and SCM have no kind to tick. Ticked is asked once for each entry.
TMoveDecision DecideMoves(const std::vector<TDirEntry>& Source, const TEarlierKeys& Earlier,
                          const std::function<bool(TFileKind)>& Ticked);

}  // namespace brisvane
