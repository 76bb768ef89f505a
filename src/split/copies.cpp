#include "split/copies.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>

namespace brisvane {

TSameData SameData(TIMGReader& From, TIMGReader& In) {
  return [&From, &In](std::int32_t fromIndex, std::int32_t inIndex) {
    const TDirEntry& from = From.Entries()[static_cast<std::size_t>(fromIndex)];
    const TDirEntry& in = In.Entries()[static_cast<std::size_t>(inIndex)];
    return CompareNames(EntryNameView(from), EntryNameView(in)) == 0 && from.Size == in.Size &&
           From.ReadData(from) == In.ReadData(in);
  };
}

TCopies FindCopies(const std::vector<TDirEntry>& From, const std::function<bool(std::size_t)>& Wanted,
                   const std::vector<TDirEntry>& In, const TSameData& Same) {
  TCopies copies{std::vector<std::int32_t>(In.size(), -1), std::vector<std::int32_t>(From.size(), -1)};
  if (!Same) return copies;
  std::unordered_multimap<std::string_view, std::size_t, TNameHash, TNameEqual> inByName;
  for (std::size_t j = 0; j < In.size(); ++j) {
    if (!IsRemoved(In[j])) inByName.emplace(EntryNameView(In[j]), j);
  }
  for (std::size_t i = 0; i < From.size(); ++i) {
    if (IsRemoved(From[i]) || (Wanted && !Wanted(i))) continue;
    auto [first, last] = inByName.equal_range(EntryNameView(From[i]));
    // In's slots of that name in their order: the first copy not yet taken.
    std::vector<std::size_t> slots;
    for (; first != last; ++first) slots.push_back(first->second);
    std::sort(slots.begin(), slots.end());
    for (const std::size_t j : slots) {
      if (copies.CopyOf[j] < 0 && Same(static_cast<std::int32_t>(i), static_cast<std::int32_t>(j))) {
        copies.CopyOf[j] = static_cast<std::int32_t>(i);
        copies.CopyIn[i] = static_cast<std::int32_t>(j);
        break;
      }
    }
  }
  return copies;
}

}  // namespace brisvane
