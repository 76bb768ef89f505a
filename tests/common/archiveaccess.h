#pragma once
// The test-only operations of TIMGArchive: its directory slots written
// directly, the steps of its growth, and its file read through its own
// stream (the file is held exclusively; on Windows no other handle may read
// it meanwhile).

#include <cstdint>

#include "archive/imgarchive.h"

namespace brisvane {

struct TIMGArchiveTestAccess {
  static TAPIFileStream& Stream(TIMGArchive& Archive) { return Archive.Stream(); }
  static void WriteEntry(TIMGArchive& Archive, std::int32_t Index, const TDirEntry& Entry) {
    Archive.WriteEntry(Index, Entry);
  }
  static void AppendEntry(TIMGArchive& Archive, const TDirEntry& Entry) { Archive.AppendEntry(Entry); }
  static std::int32_t FreeSlots(const TIMGArchive& Archive) { return Archive.FreeSlots(); }
  static void RelocateFirstFile(TIMGArchive& Archive) { Archive.RelocateFirstFile(); }
  static std::int32_t CopySector(TIMGArchive& Archive, std::int32_t From, std::int32_t To) {
    return Archive.CopySector(From, To);
  }
  static std::int32_t FirstFileIndex(const TIMGArchive& Archive) { return Archive.FirstFileIndex(); }
  // Sets the entry count held in memory, which Close writes back when it differs from the file's.
  static void SetCount(TIMGArchive& Archive, std::int32_t Count) { Archive.FHeader.Count = Count; }
};

}  // namespace brisvane
