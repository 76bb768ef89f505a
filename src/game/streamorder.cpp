#include "game/streamorder.h"

#include <algorithm>
#include <numeric>

#include "game/registration.h"

namespace brisvane {

std::vector<std::int32_t> StreamingOrder(const std::vector<const std::vector<TDirEntry>*>& Directories, std::size_t A,
                                         const std::vector<std::int32_t>& Groups) {
  const TGameRegistration model(Directories);
  const std::vector<TEntryFate>& fates = model.Fates(A);
  const auto count = static_cast<std::int32_t>(fates.size());
  const auto held = [&](std::int32_t i) { return fates[static_cast<std::size_t>(i)].Fate == TFate::HeldAlready; };
  std::vector<std::int32_t> order(static_cast<std::size_t>(count));
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](std::int32_t x, std::int32_t y) {
    if (held(x) != held(y)) return !held(x);
    return Groups[static_cast<std::size_t>(x)] < Groups[static_cast<std::size_t>(y)];
  });
  // Entries of size 0 another entry registers again over: before it, or first.
  std::vector<std::int32_t> front;
  std::vector<std::vector<std::int32_t>> before(static_cast<std::size_t>(count));
  std::vector<bool> moved(static_cast<std::size_t>(count));
  for (const std::int32_t i : order) {
    const TEntryFate& fate = fates[static_cast<std::size_t>(i)];
    if (fate.Fate != TFate::Registered || fate.Sectors != 0) continue;
    const std::optional<TEntryRef> by = model.HeldBy({static_cast<std::int32_t>(A), i});
    if (!by) continue;
    moved[static_cast<std::size_t>(i)] = true;
    if (by->Archive == static_cast<std::int32_t>(A)) {
      before[static_cast<std::size_t>(by->Index)].push_back(i);
    } else {
      front.push_back(i);
    }
  }
  std::vector<std::int32_t> result = std::move(front);
  result.reserve(static_cast<std::size_t>(count));
  for (const std::int32_t i : order) {
    if (moved[static_cast<std::size_t>(i)]) continue;
    const std::vector<std::int32_t>& first = before[static_cast<std::size_t>(i)];
    result.insert(result.end(), first.begin(), first.end());
    result.push_back(i);
  }
  return result;
}

}  // namespace brisvane
