#pragma once
// What happens to each entry of a split, decided in directory order. The run
// and its preview decide alike through TSplitRule.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "archive/imgformat.h"

namespace brisvane {

// Why an entry of a ticked kind stayed in the source archive.
enum class TStayReason {
  RemovedSlot,  // a directory slot with Offset 0: no entry, dropped by the compaction
  Shadowed,     // an archive the game loads before the new one holds its name too
  Empty,        // an entry of size 0, which the game does not load
};

struct TStayedEntry {
  std::string Name;        // as stored (Windows-1251)
  TStayReason Reason = TStayReason::RemovedSlot;
  std::string ShadowedBy;  // Shadowed: the game's path of that archive (Windows-1251)
};

// Names (ASCII letter case aside) the game finds in archives it loads before
// the new one, each with the game's path of the first such archive.
using TEarlierNames = std::unordered_map<std::string, std::string, TNameHash, TNameEqual>;

// The slots of a directory sorted by name, then by slot: the slots of one
// name lie together, its first slot first. Four bytes a slot, where a map of
// the names would take a hundred (tens of thousands of entries in modded
// archives).
class TNameOrder {
 public:
  explicit TNameOrder(const std::vector<TDirEntry>& Entries);
  // The first slot named Key; -1 when none.
  std::int32_t First(std::string_view Key) const;
  // Every slot named Key, in slot order.
  std::vector<std::int32_t> Slots(std::string_view Key) const;
  // For every slot, the first slot of its name.
  std::vector<std::int32_t> FirstSlots() const;

 private:
  std::string_view Name(std::int32_t Slot) const;
  const std::vector<TDirEntry>& FEntries;
  std::vector<std::int32_t> FOrder;
};

// Where an entry of the source goes in the target.
struct TPlacement {
  // The target slot it is put into (-1: a new slot at the end), or, when
  // Present, the slot that holds it already.
  std::int32_t Slot = -1;
  // The target holds this entry already, name and bytes (a run killed after
  // it copied them left them there): nothing is copied again.
  bool Present = false;
};

// Whether target slot TargetSlot holds the same bytes as source entry
// SourceIndex (sizes equal too).
using TSameData = std::function<bool(std::int32_t SourceIndex, std::int32_t TargetSlot)>;

// The split's rule for each entry of the source:
// - a removed slot is no entry and stays behind, and so does an entry of
//   size 0, which the game does not load;
// - once a name moved, later entries of that name move too, each beside the
//   one before it, so the first stays the one the game finds;
// - an entry whose name an archive loaded before the new one also holds
//   stays, since the game would find that archive's entry instead;
// - a name the target held before the run goes to its first slot there;
// - an entry the target holds already where it would go (the first slot of
//   its name for the first moved entry of a name, any other slot of that
//   name for the later ones), with the same bytes, is not copied again.
class TSplitRule {
 public:
  // Earlier: the names of the archives loaded before the new one. Source and
  // Target: the two directories before the run. Same compares data (empty:
  // the target holds nothing of the source).
  TSplitRule(const TEarlierNames& Earlier, const std::vector<TDirEntry>& Source, const std::vector<TDirEntry>& Target,
             TSameData Same = {});

  // Where entry Index of the source goes, or nothing when it stays; an entry
  // of a ticked kind that stays is added to Stayed.
  std::optional<TPlacement> Decide(std::int32_t Index, const TDirEntry& Entry, bool Ticked,
                                   std::vector<TStayedEntry>& Stayed);

 private:
  const TEarlierNames& FEarlier;
  std::vector<std::int32_t> FFirst;  // the first source slot of each slot's name
  std::vector<std::int32_t> FMoved;  // by first slot: how many entries of that name moved
  TNameOrder FTarget;                // the target's slots before the run
  TSameData FSame;
  std::vector<bool> FUsed;           // target slots found holding a moved entry already
};

}  // namespace brisvane
