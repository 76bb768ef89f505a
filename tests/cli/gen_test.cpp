// brisvane-gen, the benchmarks' fixture generator: the archive it writes has
// exactly the layout of its table, and the same seed gives the same bytes.

#include <sys/wait.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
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
  // The IDE files gta.dat names define the archive's models.
  EXPECT_EQ(AsText(ReadBytes(dir.File("game/data/maps/generic/barriers.ide"))), "objs\r\n1, b, a, 300, 0\r\nend\r\n");
  EXPECT_EQ(AsText(ReadBytes(dir.File("game/data/maps/la/lan.ide"))), "objs\r\nend\r\n");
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

// What brisvane-links prints of a game folder.
std::string Links(const std::string& game) {
  const std::string command = std::string("'") + BRISVANE_LINKS_PATH + "' '" + game + "' 2>&1";
  std::string out;
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    char buffer[512];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
    ::pclose(pipe);
  }
  return out;
}

// The table's layout links b.dff to a.txd, which lies before it, and a.txd to
// c.col, a sector after its end; packed anew, b.dff and a.txd follow each other.
TEST(LinkCounter, CountsTheBrokenLinksOfTheArchivesTheGameLoads) {
  TTempDir dir;
  WriteBytes(dir.File("layout.tsv"), AsBytes(Table));
  ASSERT_EQ(Gen(dir, dir.File("table")), 0);
  ASSERT_EQ(Gen(dir, dir.File("packed"), "--scale 0.5"), 0);
  EXPECT_EQ(Links(dir.File("table")),
            dir.File("table") + "/models/gta3.img: 2 broken links (0 of them through an entry of size 0 registered "
                                "again)\n");
  EXPECT_EQ(Links(dir.File("packed")),
            dir.File("packed") + "/models/gta3.img: 0 broken links (0 of them through an entry of size 0 registered "
                                 "again)\n");
}

TEST(Generator, DamageAppendsEveryNthEntryAtTheEndAndLeavesItsSectorsAGap) {
  TTempDir dir;
  WriteBytes(dir.File("layout.tsv"), AsBytes(Table));
  ASSERT_EQ(Gen(dir, dir.File("plain"), "--seed 3"), 0);
  ASSERT_EQ(Gen(dir, dir.File("game"), "--seed 3 --damage 2"), 0);
  const TBytes plain = ReadBytes(dir.File("plain/models/gta3.img"));
  const TBytes image = ReadBytes(dir.File("game/models/gta3.img"));
  const auto before = EntriesOfImage(plain);
  const auto entries = EntriesOfImage(image);
  ASSERT_EQ(entries.size(), 3u);
  // a.txd, the second, now after c.col's end (sector 8); its old sector 1 unused.
  EXPECT_EQ(entries[0].Offset, 3);
  EXPECT_EQ(entries[1].Offset, 8);
  EXPECT_EQ(entries[2].Offset, 7);
  EXPECT_EQ(image.size(), 9u * SectorSize);
  EXPECT_TRUE(AllZero(image, 1 * SectorSize, 2 * SectorSize));
  for (std::size_t i = 0; i < entries.size(); ++i) EXPECT_EQ(entries[i].Data, before[i].Data) << entries[i].Name;
  EXPECT_TRUE(LayoutIsSound(image));
  EXPECT_NE(Gen(dir, dir.File("zero"), "--damage 0"), 0);
}

TEST(Generator, RefusesATableWhoseDataOverlaps) {
  TTempDir dir;
  WriteBytes(dir.File("layout.tsv"), AsBytes("1\t4096\ta.txd\n2\t10\tb.txd\n"));
  EXPECT_EQ(Gen(dir, dir.File("game")), 1);
  EXPECT_EQ(Gen(dir, dir.File("game"), "--scale 0"), 2);
}

std::string Extension(const std::string& name) { return name.substr(name.rfind('.')); }

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// Checks what every scaled archive keeps: entries packed one after another in
// directory order behind the smallest directory, names of at most 23
// characters, none twice in any letter case.
void ExpectPackedWithUniqueNames(const TBytes& image, const std::vector<TStoredEntry>& entries) {
  std::int32_t next = static_cast<std::int32_t>(SectorsFor(DirectoryEnd(static_cast<std::int64_t>(entries.size()))));
  std::set<std::string> names;
  for (const TStoredEntry& e : entries) {
    EXPECT_EQ(e.Offset, next) << e.Name;
    next += e.Size;
    EXPECT_LE(e.Name.size(), 23u) << e.Name;
    EXPECT_TRUE(names.insert(Lower(e.Name)).second) << e.Name << " occurs twice";
  }
  EXPECT_EQ(image.size(), static_cast<std::size_t>(next) * SectorSize);
  EXPECT_TRUE(LayoutIsSound(image));
}

struct TRepeatCase {
  const char* Label;
  const char* Scale;
  std::size_t Entries;
};

class GeneratorRepeatTest : public ::testing::TestWithParam<TRepeatCase> {};

// Above 1 the table repeats under new names: each repeated entry has the kind
// and the size of the one it repeats, and its name starts with that one's stem.
TEST_P(GeneratorRepeatTest, RepeatsTheTableUnderNewNames) {
  TTempDir dir;
  WriteBytes(dir.File("layout.tsv"), AsBytes(Table));
  ASSERT_EQ(Gen(dir, dir.File("game"), std::string("--scale ") + GetParam().Scale), 0);

  const TBytes image = ReadBytes(dir.File("game/models/gta3.img"));
  const auto entries = EntriesOfImage(image);
  ASSERT_EQ(entries.size(), GetParam().Entries);
  const std::vector<std::string> originals{"b.dff", "a.txd", "c.col"};
  const std::vector<std::int32_t> sizes{3, 1, 1};
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const std::string& original = originals[i % 3];
    if (i < 3) {
      EXPECT_EQ(entries[i].Name, original);
    }
    EXPECT_EQ(entries[i].Name.substr(0, 1), original.substr(0, 1)) << i;
    EXPECT_EQ(Extension(entries[i].Name), Extension(original)) << i;
    EXPECT_EQ(entries[i].Size, sizes[i % 3]) << i;
  }
  ExpectPackedWithUniqueNames(image, entries);
}

INSTANTIATE_TEST_SUITE_P(Generator, GeneratorRepeatTest,
                         ::testing::Values(TRepeatCase{"Twice", "2", 6}, TRepeatCase{"TwiceAndAHalf", "2.5", 8},
                                           TRepeatCase{"FourTimes", "4", 12}, TRepeatCase{"Forty", "40", 120}),
                         TLabelName());

// Names that fill the name field and differ only at their end stay distinct
// when the repeat mark shortens them.
TEST(Generator, RepeatedLongNamesStayDistinctAndFitTheNameField) {
  TTempDir dir;
  WriteBytes(dir.File("layout.tsv"),
             AsBytes("1\t100\tabcdefghijklmnopq_1.txd\n2\t100\tabcdefghijklmnopq_2.txd\n3\t100\tnoextension\n"));
  ASSERT_EQ(Gen(dir, dir.File("game"), "--scale 60"), 0);

  const TBytes image = ReadBytes(dir.File("game/models/gta3.img"));
  const auto entries = EntriesOfImage(image);
  ASSERT_EQ(entries.size(), 180u);
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (i % 3 == 2) {
      EXPECT_EQ(entries[i].Name.find('.'), std::string::npos) << entries[i].Name;
    } else {
      EXPECT_EQ(Extension(entries[i].Name), ".txd") << entries[i].Name;
    }
  }
  ExpectPackedWithUniqueNames(image, entries);
}

// An archive that would pass --max-bytes shrinks every entry by one factor,
// as little as fits: the largest entry (5000 bytes, 3 sectors) shrinks first.
TEST(Generator, ShrinksTheEntriesToStayWithinMaxBytes) {
  TTempDir dir;
  WriteBytes(dir.File("layout.tsv"), AsBytes(Table));
  // Four times the table: 12 entries of 3, 1 and 1 sectors behind a 1-sector directory, 21 sectors.
  ASSERT_EQ(Gen(dir, dir.File("full"), "--scale 4"), 0);
  EXPECT_EQ(ReadBytes(dir.File("full/models/gta3.img")).size(), 21u * SectorSize);

  struct TCase {
    std::int64_t MaxSectors;
    std::int32_t LargestSize;  // what b.dff's 3 sectors shrink to
  };
  for (const TCase c : {TCase{20, 2}, TCase{17, 2}, TCase{16, 1}, TCase{13, 1}}) {
    SCOPED_TRACE(c.MaxSectors);
    const std::string out = dir.File("game" + std::to_string(c.MaxSectors));
    ASSERT_EQ(Gen(dir, out, "--scale 4 --max-bytes " + std::to_string(c.MaxSectors * SectorSize)), 0);
    const TBytes image = ReadBytes(out + "/models/gta3.img");
    const auto entries = EntriesOfImage(image);
    ASSERT_EQ(entries.size(), 12u);
    EXPECT_LE(image.size(), static_cast<std::size_t>(c.MaxSectors) * SectorSize);
    for (std::size_t i = 0; i < entries.size(); ++i) {
      EXPECT_EQ(entries[i].Size, i % 3 == 0 ? c.LargestSize : 1) << i;
    }
    ExpectPackedWithUniqueNames(image, entries);
  }
  // Twelve entries of one sector and the directory need 13 sectors.
  EXPECT_EQ(Gen(dir, dir.File("tight"), "--scale 4 --max-bytes " + std::to_string(12 * SectorSize)), 1);
}

// The limit holds for the table's own layout too: it is packed anew.
TEST(Generator, MaxBytesAppliesToTheTableItself) {
  TTempDir dir;
  WriteBytes(dir.File("layout.tsv"), AsBytes(Table));
  ASSERT_EQ(Gen(dir, dir.File("game"), "--max-bytes " + std::to_string(4 * SectorSize)), 0);
  const TBytes image = ReadBytes(dir.File("game/models/gta3.img"));
  const auto entries = EntriesOfImage(image);
  EXPECT_EQ(NamesOf(entries), (std::vector<std::string>{"b.dff", "a.txd", "c.col"}));
  EXPECT_EQ(image.size(), 4u * SectorSize);
  ExpectPackedWithUniqueNames(image, entries);
}

// The factor is the largest that fits: 14 sectors leave 13 for the data of
// 10 and 4 sectors, which 9 and 4 fill; a coarser factor would cut both.
TEST(Generator, ShrinksNoMoreThanNeeded) {
  TTempDir dir;
  WriteBytes(dir.File("layout.tsv"), AsBytes("1\t20480\tbig.txd\n11\t8192\tsmall.dff\n"));
  ASSERT_EQ(Gen(dir, dir.File("game"), "--max-bytes " + std::to_string(14 * SectorSize)), 0);
  const auto entries = EntriesOf(dir.File("game/models/gta3.img"));
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].Size, 9);
  EXPECT_EQ(entries[1].Size, 4);
}

// Names are compared in any letter case, as the archive looks them up; a
// table whose own names would meet a repeated one's is refused too.
TEST(Generator, RefusesANameTwice) {
  TTempDir dir;
  WriteBytes(dir.File("layout.tsv"), AsBytes("1\t10\ta.txd\n2\t10\tA.TXD\n"));
  EXPECT_EQ(Gen(dir, dir.File("game")), 1);
  WriteBytes(dir.File("layout.tsv"), AsBytes("1\t10\ta.txd\n2\t10\ta~2.txd\n"));
  EXPECT_EQ(Gen(dir, dir.File("game")), 0);
  EXPECT_EQ(Gen(dir, dir.File("game"), "--scale 2"), 1);
}

TEST(Generator, RefusesAScaleOutOfRange) {
  TTempDir dir;
  WriteBytes(dir.File("layout.tsv"), AsBytes(Table));
  EXPECT_EQ(Gen(dir, dir.File("game"), "--scale -1"), 2);
  EXPECT_EQ(Gen(dir, dir.File("game"), "--scale 65"), 2);
  EXPECT_EQ(Gen(dir, dir.File("game"), "--max-bytes 100"), 2);
  EXPECT_FALSE(std::filesystem::exists(dir.File("game")));
}

}  // namespace
}  // namespace brisvane::test
