#pragma once
// TNameIndex: the last slot of each name of a directory (ASCII letter case
// aside), kept in step as slots are added or renamed, so that adding
// thousands of entries does not scan the whole directory per entry. A slot is
// hashed by the name the directory holds there: the index refers to the
// directory it was made for and follows its changes through the calls below.

#include <cstdint>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "archive/imgformat.h"

namespace brisvane {

class TNameIndex {
 public:
  explicit TNameIndex(const std::vector<TDirEntry>& Entries);
  TNameIndex(const TNameIndex&) = delete;
  TNameIndex& operator=(const TNameIndex&) = delete;

  // Indexes the whole directory afresh.
  void Reset();
  // The last slot named Name; -1 when none.
  std::int32_t Find(std::string_view Name) const;
  // Slot holds its name now (appended, or renamed): it becomes the indexed
  // slot of that name when it comes after the one indexed.
  void Add(std::int32_t Slot);
  // Slot is about to take another name: it leaves the index when it is the
  // indexed slot of its name. Returns whether it was.
  bool Release(std::int32_t Slot);
  // Slot has taken another name in place of OldName; Released as Release
  // returned. The slot before it that holds OldName is found again.
  void Renamed(std::int32_t Slot, std::string_view OldName, bool Released);

 private:
  struct TSlotHash {
    const std::vector<TDirEntry>* Entries;
    using is_transparent = void;
    std::size_t operator()(std::int32_t Slot) const noexcept;
    std::size_t operator()(std::string_view Name) const noexcept;
  };
  struct TSlotEqual {
    const std::vector<TDirEntry>* Entries;
    using is_transparent = void;
    bool operator()(std::int32_t A, std::int32_t B) const noexcept;
    bool operator()(std::string_view A, std::int32_t B) const noexcept;
    bool operator()(std::int32_t A, std::string_view B) const noexcept;
  };
  std::string_view NameAt(std::int32_t Slot) const noexcept;

  const std::vector<TDirEntry>& FEntries;
  std::unordered_set<std::int32_t, TSlotHash, TSlotEqual> FSlots;
};

}  // namespace brisvane
