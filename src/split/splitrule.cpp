#include "split/splitrule.h"

#include <optional>
#include <unordered_map>

namespace brisvane {

namespace {

bool IsTicked(const std::function<bool(TFileKind)>& ticked, std::optional<TFileKind> kind) {
  return kind && ticked && ticked(*kind);
}

// The kind a name's last extension names, for one the game skips: it is
// reported as staying when that kind is ticked.
std::optional<TFileKind> LastExtensionKind(const TDirEntry& entry) {
  const int kind = KindOfExtension(EntryExtension(EntryNameView(entry)));
  return kind >= 0 ? std::optional<TFileKind>(static_cast<TFileKind>(kind)) : std::nullopt;
}

}  // namespace

TMoveDecision DecideMoves(const std::vector<TDirEntry>& Source, const TEarlierKeys& Earlier,
                          const std::function<bool(TFileKind)>& Ticked) {
  TMoveDecision decision;
  decision.Moves.assign(Source.size(), false);
  // Whether each key's entries have a size, to know whether an earlier archive shadows them.
  std::unordered_map<TGameKey, bool, TGameKeyHash> sized;
  sized.reserve(Source.size());
  for (const TDirEntry& entry : Source) {
    if (IsRemoved(entry)) continue;
    if (const std::optional<TGameKey> key = KeyOf(ReadEntryName(entry))) sized[*key] = sized[*key] || StreamedSectors(entry) != 0;
  }
  struct TGroup {
    bool Moves = false;
    const std::string* ShadowedBy = nullptr;
  };
  std::unordered_map<TGameKey, TGroup, TGameKeyHash> groups;  // decided at each key's first live entry
  groups.reserve(sized.size());
  for (std::size_t i = 0; i < Source.size(); ++i) {
    const TDirEntry& entry = Source[i];
    const TNameReading reading = ReadEntryName(entry);
    const bool ticked =
        IsTicked(Ticked, reading.Skip == TNameSkip::None ? FileKindOf(reading.Kind) : LastExtensionKind(entry));
    const auto stay = [&](TStayReason reason, const std::string* by) {
      if (ticked) decision.Stayed.push_back({EntryName(entry), reason, by ? *by : std::string()});
    };
    if (IsRemoved(entry)) {
      stay(TStayReason::RemovedSlot, nullptr);
      continue;
    }
    if (reading.Skip != TNameSkip::None) {
      stay(TStayReason::Skipped, nullptr);
      continue;
    }
    bool moves = ticked;
    const std::string* shadowedBy = nullptr;
    if (const std::optional<TGameKey> key = KeyOf(reading)) {
      const auto [group, first] = groups.try_emplace(*key);
      if (first) {
        const auto earlier = Earlier.find(*key);
        group->second.ShadowedBy = earlier != Earlier.end() && sized[*key] ? &earlier->second : nullptr;
        group->second.Moves = ticked && group->second.ShadowedBy == nullptr;
      }
      moves = group->second.Moves;
      shadowedBy = group->second.ShadowedBy;
    }
    if (moves) {
      decision.Moves[i] = true;
      ++decision.Moved;
    } else if (shadowedBy != nullptr) {
      stay(TStayReason::Shadowed, shadowedBy);
    }
  }
  return decision;
}

}  // namespace brisvane
