#include "archive/imglayout.h"

#include <algorithm>

namespace brisvane {

std::int64_t DirectorySectors(std::int64_t Count) noexcept {
  return SectorsFor(DirectoryEnd(std::max<std::int64_t>(Count, 0)));
}

std::vector<TDirEntry> LayOut(std::vector<TDirEntry> InOrder, const std::string& File, TIMGOperation Operation) {
  std::int64_t next = DirectorySectors(static_cast<std::int64_t>(InOrder.size()));
  for (std::size_t i = 0; i < InOrder.size(); ++i) {
    TDirEntry& e = InOrder[i];
    CheckEntrySize(i, e, File, Operation);
    e.Offset = static_cast<std::int32_t>(next);
    e.StreamingSize = static_cast<std::uint16_t>(e.Size);
    e.SizeInArchive = 0;
    next += e.Size;
    if (next >= MaxArchiveSectors) {
      throw TIMGError(TIMGErrorKind::TooLarge, Operation, File, 0,
                      std::to_string(InOrder.size()) + " entries, " + std::to_string(next) + " sectors or more");
    }
  }
  return InOrder;
}

std::int64_t LaidOutSectors(const std::vector<TDirEntry>& LaidOut) noexcept {
  if (LaidOut.empty()) return DirectorySectors(0);
  const TDirEntry& last = LaidOut.back();
  return std::int64_t{last.Offset} + last.Size;
}

void TPackedSize::Add(const TDirEntry& Entry) noexcept {
  if (IsRemoved(Entry)) return;
  ++Live;
  DataSectors += std::max(Entry.Size, 0);
}

void TPackedSize::Add(const std::vector<TDirEntry>& Entries) noexcept {
  for (const TDirEntry& entry : Entries) Add(entry);
}

std::int64_t TPackedSize::DirectorySectors() const noexcept { return brisvane::DirectorySectors(Live); }

}  // namespace brisvane
