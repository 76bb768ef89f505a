// brisvane-gen, the benchmarks' fixture generator: the archive it writes has
// exactly the layout of its table, and the same seed gives the same bytes.

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "archive/archive_util.h"
#include "split/split_testutil.h"

namespace brisvane::test {
namespace {

// Directory order b, a, c; data order a, b, c, with sector 6 left unused.
constexpr const char* Table =
    "# a comment\n"
    "offset_sectors\tsize_bytes\tname\n"
    "3\t5000\tb.dff\n"
    "1\t2048\ta.txd\n"
    "7\t1\tc.col\n";

int Gen(const TTempDir& dir, const std::string& out, const std::string& options = {}) {
  const std::string command = std::string("'") + BRISVANE_GEN_PATH + "' '" + dir.File("layout.tsv") + "' '" + out +
                              "' " + options + " >/dev/null 2>&1";
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool AllZero(const TBytes& bytes, std::size_t from, std::size_t to) {
  for (std::size_t i = from; i < to; ++i) {
    if (bytes[i] != 0) return false;
  }
  return true;
}

TEST(Generator, WritesTheTableLayoutExactly) {
  TTempDir dir;
  WriteBytes(dir.File("layout.tsv"), AsBytes(Table));
  ASSERT_EQ(Gen(dir, dir.File("game"), "--seed 7"), 0);

  const TBytes image = ReadBytes(dir.File("game/models/gta3.img"));
  ASSERT_EQ(image.size(), 8u * SectorSize);
  const auto entries = EntriesOfImage(image);
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(NamesOf(entries), (std::vector<std::string>{"b.dff", "a.txd", "c.col"}));
  EXPECT_EQ(entries[0].Offset, 3);
  EXPECT_EQ(entries[0].Size, 3);
  EXPECT_EQ(entries[1].Offset, 1);
  EXPECT_EQ(entries[1].Size, 1);
  EXPECT_EQ(entries[2].Offset, 7);
  EXPECT_EQ(entries[2].Size, 1);
  EXPECT_TRUE(AllZero(image, 8 + 3 * 32, SectorSize));                       // rest of the directory area
  EXPECT_FALSE(AllZero(image, 3 * SectorSize, 3 * SectorSize + 5000));      // b's bytes
  EXPECT_TRUE(AllZero(image, 3 * SectorSize + 5000, 6 * SectorSize));       // b's padding
  EXPECT_TRUE(AllZero(image, 6 * SectorSize, 7 * SectorSize));              // the unused sector
  EXPECT_TRUE(AllZero(image, 7 * SectorSize + 1, 8 * SectorSize));          // c's padding

  const std::string gtaDat = AsText(ReadBytes(dir.File("game/data/gta.dat")));
  EXPECT_NE(gtaDat.find("IMG MODELS\\GTA_INT.IMG\r\n"), std::string::npos);
  EXPECT_EQ(gtaDat.find('\n'), gtaDat.find("\r\n") + 1);  // CR LF line ends
}

TEST(Generator, SeedDecidesTheContentOnly) {
  TTempDir dir;
  WriteBytes(dir.File("layout.tsv"), AsBytes(Table));
  ASSERT_EQ(Gen(dir, dir.File("one"), "--seed 7"), 0);
  ASSERT_EQ(Gen(dir, dir.File("two"), "--seed 7"), 0);
  ASSERT_EQ(Gen(dir, dir.File("three"), "--seed 8"), 0);

  const TBytes one = ReadBytes(dir.File("one/models/gta3.img"));
  const TBytes three = ReadBytes(dir.File("three/models/gta3.img"));
  EXPECT_EQ(ReadBytes(dir.File("two/models/gta3.img")), one);
  EXPECT_NE(three, one);
  EXPECT_EQ(Slice(three, 0, SectorSize), Slice(one, 0, SectorSize));  // same directory
}

TEST(Generator, ScaleKeepsTheFirstEntriesPackedAnew) {
  TTempDir dir;
  WriteBytes(dir.File("layout.tsv"), AsBytes(Table));
  ASSERT_EQ(Gen(dir, dir.File("game"), "--scale 0.5"), 0);

  const TBytes image = ReadBytes(dir.File("game/models/gta3.img"));
  const auto entries = EntriesOfImage(image);
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(NamesOf(entries), (std::vector<std::string>{"b.dff", "a.txd"}));
  EXPECT_EQ(entries[0].Offset, 1);
  EXPECT_EQ(entries[1].Offset, 4);
  EXPECT_EQ(image.size(), 5u * SectorSize);
  EXPECT_TRUE(LayoutIsSound(image));
}

TEST(Generator, RefusesATableWhoseDataOverlaps) {
  TTempDir dir;
  WriteBytes(dir.File("layout.tsv"), AsBytes("1\t4096\ta.txd\n2\t10\tb.txd\n"));
  EXPECT_EQ(Gen(dir, dir.File("game")), 1);
  EXPECT_EQ(Gen(dir, dir.File("game"), "--scale 0"), 2);
}

}  // namespace
}  // namespace brisvane::test
