#include "archive/nameindex.h"

namespace brisvane {

namespace {

std::string_view NameOf(const std::vector<TDirEntry>& Entries, std::int32_t Slot) noexcept {
  return EntryNameView(Entries[static_cast<std::size_t>(Slot)]);
}

}  // namespace

std::size_t TNameIndex::TSlotHash::operator()(std::int32_t Slot) const noexcept {
  return HashName(NameOf(*Entries, Slot));
}
std::size_t TNameIndex::TSlotHash::operator()(std::string_view Name) const noexcept { return HashName(Name); }
bool TNameIndex::TSlotEqual::operator()(std::int32_t A, std::int32_t B) const noexcept {
  return CompareNames(NameOf(*Entries, A), NameOf(*Entries, B)) == 0;
}
bool TNameIndex::TSlotEqual::operator()(std::string_view A, std::int32_t B) const noexcept {
  return CompareNames(A, NameOf(*Entries, B)) == 0;
}
bool TNameIndex::TSlotEqual::operator()(std::int32_t A, std::string_view B) const noexcept {
  return CompareNames(NameOf(*Entries, A), B) == 0;
}

TNameIndex::TNameIndex(const std::vector<TDirEntry>& Entries)
    : FEntries(Entries), FSlots(0, TSlotHash{&Entries}, TSlotEqual{&Entries}) {}

std::string_view TNameIndex::NameAt(std::int32_t Slot) const noexcept { return NameOf(FEntries, Slot); }

void TNameIndex::Reset() {
  FSlots.clear();
  FSlots.reserve(FEntries.size());
  for (std::size_t i = 0; i < FEntries.size(); ++i) Add(static_cast<std::int32_t>(i));
}

std::int32_t TNameIndex::Find(std::string_view Name) const {
  const auto found = FSlots.find(Name);
  return found == FSlots.end() ? -1 : *found;
}

void TNameIndex::Add(std::int32_t Slot) {
  const auto [found, added] = FSlots.insert(Slot);
  if (added || *found >= Slot) return;
  FSlots.erase(found);
  FSlots.insert(Slot);
}

bool TNameIndex::Release(std::int32_t Slot) {
  // The index hashes a slot by the name it holds: out before the name changes.
  const auto found = FSlots.find(Slot);
  if (found == FSlots.end() || *found != Slot) return false;
  FSlots.erase(found);
  return true;
}

void TNameIndex::Renamed(std::int32_t Slot, std::string_view OldName, bool Released) {
  // The old name's last slot is now the one before, if any.
  if (Released) {
    for (std::int32_t j = Slot - 1; j >= 0; --j) {
      if (CompareNames(NameAt(j), OldName) == 0) {
        Add(j);
        break;
      }
    }
  }
  Add(Slot);
}

}  // namespace brisvane
