#pragma once
// TIMGWriter: an IMG archive of version 2 opened for reading and writing and
// held exclusively, for a run that replaces or removes its file (a file the
// run could not replace is refused when it is opened). Removals live in
// memory until a compaction (TCompaction, archive/imgcompaction.h) writes a
// packed copy in the archive's place; new archives come from the layout
// writer (archive/imglayoutwriter.h).

#include <cstdint>
#include <string>

#include "archive/imgreader.h"

namespace brisvane {

class TIMGWriter : public TIMGReader {
 public:
  // Opens and validates an existing archive (raises TIMGError for an invalid
  // one and leaves it untouched). The writer itself never writes to the file.
  explicit TIMGWriter(const std::string& FileName);

  // Marks slot Index removed in memory (Offset and Size 0, name kept); an
  // Index outside the directory is ignored.
  void RemoveEntry(std::int32_t Index) noexcept;
};

}  // namespace brisvane
