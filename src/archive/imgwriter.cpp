#include "archive/imgwriter.h"

namespace brisvane {

TIMGWriter::TIMGWriter(const std::string& FileName) : TIMGReader(FileName, TOpenMode::Open) {}

void TIMGWriter::RemoveEntry(std::int32_t Index) noexcept {
  if (Index < 0 || Index >= FHeader.Count) return;
  TDirEntry& e = FEntries[static_cast<std::size_t>(Index)];
  e.Offset = 0;
  e.Size = 0;
}

}  // namespace brisvane
