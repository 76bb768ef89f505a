#pragma once
// What only the tests do with an archive: an entry extracted to a file, and
// its file read through its own stream (the file is held exclusively; on
// Windows no other handle may read it meanwhile).

#include <cstdint>
#include <memory>
#include <string>

#include "archive/fileops.h"
#include "archive/imgreader.h"

namespace brisvane {

struct TIMGArchiveTestAccess {
  static TAPIFileStream& Stream(TIMGReader& Archive) { return Archive.Stream(); }
};

namespace test {

// Writes slot Index's Size * 2048 bytes to a new file at Path; nothing for an
// index outside the directory. A failed write leaves no half file.
inline void ExtractFile(TIMGReader& Archive, std::int32_t Index, const std::string& Path) {
  if (Index < 0 || Index >= Archive.EntryCount()) return;
  const TDirEntry entry = Archive.Entries()[static_cast<std::size_t>(Index)];
  TAPIFileStream& s = TIMGArchiveTestAccess::Stream(Archive);
  auto target = std::make_unique<TAPIFileStream>(Path, TOpenMode::Create);
  try {
    if (entry.Size > 0) {
      s.Seek(std::int64_t{entry.Offset} * SectorSize);
      target->CopyFrom(s, std::int64_t{entry.Size} * SectorSize);
    }
    target->Close();
  } catch (...) {
    target.reset();
    try {
      RemoveFile(Path);
    } catch (...) {
    }
    throw;
  }
}

}  // namespace test

}  // namespace brisvane
