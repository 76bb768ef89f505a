// The layout model: the length of a compacted copy, worked out without files.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "archive/imglayout.h"

namespace brisvane {
namespace {

TDirEntry Entry(std::int32_t Offset, std::int32_t Size) {
  TDirEntry e;
  e.Offset = Offset;
  e.Size = Size;
  e.Name = MakeEntryName("e");
  return e;
}

// Count entries of one sector each, placed from sector First on.
std::vector<TDirEntry> Run(std::int32_t Count, std::int32_t First) {
  std::vector<TDirEntry> entries;
  for (std::int32_t i = 0; i < Count; ++i) entries.push_back(Entry(First + i, 1));
  return entries;
}

struct TCompactionCase {
  const char* Label;
  std::vector<TDirEntry> Entries;
  std::int32_t Live;
  std::int64_t Sectors;
};

class CompactionTest : public ::testing::TestWithParam<TCompactionCase> {};

TEST_P(CompactionTest, IsTheSmallestDirectoryThenTheLiveData) {
  TPackedSize compaction;
  compaction.Add(GetParam().Entries);
  EXPECT_EQ(compaction.Live, GetParam().Live);
  EXPECT_EQ(compaction.Sectors(), GetParam().Sectors);
}

INSTANTIATE_TEST_SUITE_P(
    Layout, CompactionTest,
    ::testing::Values(TCompactionCase{"Empty", {}, 0, 1},
                      TCompactionCase{"RemovedAndNegative", {Entry(0, 7), Entry(3, -2), Entry(4, 2)}, 2, 3},
                      TCompactionCase{"DirectoryInOneSector", Run(63, 1), 63, 64},
                      TCompactionCase{"DirectoryInTwoSectors", Run(64, 1), 64, 66}),
    [](const auto& Info) { return std::string(Info.param.Label); });

}  // namespace
}  // namespace brisvane
