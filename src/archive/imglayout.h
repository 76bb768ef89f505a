#pragma once
// The layout rules of an IMG archive of version 2 as pure arithmetic over a
// directory: where a new archive's data goes (the layout the game streams)
// and how long a compacted copy is. The layout writer, the split's preview
// and brisvane-cli's check all use these.

#include <cstdint>
#include <string>
#include <vector>

#include "archive/imgerror.h"
#include "archive/imgformat.h"

namespace brisvane {

// The sectors of an archive's header and directory of Count entries: where
// its data begins, the first sector boundary at or after 8 + 32 * Count
// (sector 1 at least).
std::int64_t DirectorySectors(std::int64_t Count) noexcept;

// The directory a new archive gets for Entries in this order, their Name
// and Size kept: the data begins at DirectorySectors and follows in this
// order, each entry's in the sector where the one before it ends, an entry
// of Size 0 taking none (its Offset the position there); the file ends where
// the last data does. The game reads such an archive's neighbours in one
// batch, so nothing else may stand between them. The size fields as read
// become those written (Size in the first, 0 in the second). Raises
// TIMGError (Operation, naming File): EntryTooLarge for a Size no 16-bit
// field holds, TooLarge for an archive that would reach 2 GiB.
std::vector<TDirEntry> LayOut(std::vector<TDirEntry> InOrder, const std::string& File, TIMGOperation Operation);
// The length in sectors of the archive LayOut planned.
std::int64_t LaidOutSectors(const std::vector<TDirEntry>& LaidOut) noexcept;

// A live entry of at least one sector.
constexpr bool HoldsData(const TDirEntry& Entry) noexcept { return !IsRemoved(Entry) && Entry.Size > 0; }

// What a compaction writes for a set of entries: the smallest directory for
// the live ones, then their data back to back.
struct TPackedSize {
  std::int32_t Live = 0;
  std::int64_t DataSectors = 0;

  // Counts Entry when it is live.
  void Add(const TDirEntry& Entry) noexcept;
  void Add(const std::vector<TDirEntry>& Entries) noexcept;
  std::int64_t DirectorySectors() const noexcept;
  std::int64_t Sectors() const noexcept { return DirectorySectors() + DataSectors; }
};

}  // namespace brisvane
