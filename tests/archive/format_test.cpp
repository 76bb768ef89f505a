// On-disk records, names and sector arithmetic.

#include <gtest/gtest.h>

#include <string>

#include "archive/fileops.h"
#include "archive/imgformat.h"

namespace brisvane {
namespace {

struct TPaddingCase {
  std::int64_t Length;
  std::int32_t Padding;
  std::int64_t Sectors;
};

class PaddingForTest : public ::testing::TestWithParam<TPaddingCase> {};

TEST_P(PaddingForTest, CompletesToWholeSectorsAndAtLeastOne) {
  EXPECT_EQ(PaddingFor(GetParam().Length), GetParam().Padding);
  EXPECT_EQ(SectorsFor(GetParam().Length), GetParam().Sectors);
}

INSTANTIATE_TEST_SUITE_P(Table, PaddingForTest,
                         ::testing::Values(TPaddingCase{0, 2048, 1}, TPaddingCase{1, 2047, 1},
                                           TPaddingCase{2047, 1, 1}, TPaddingCase{2048, 0, 1},
                                           TPaddingCase{2049, 2047, 2}, TPaddingCase{4096, 0, 2},
                                           TPaddingCase{5000, 1144, 3}, TPaddingCase{6145, 2047, 4},
                                           TPaddingCase{std::int64_t{1} << 31, 0, 1048576}));

TEST(FormatRecords, HeaderAndEntryAreLittleEndian) {
  const THeaderBytes h = EncodeHeader(TIMGHeader{IMGMagic, 0x01020304});
  EXPECT_EQ(std::string(h.begin(), h.begin() + 4), "VER2");
  EXPECT_EQ(h[4], 0x04);
  EXPECT_EQ(h[7], 0x01);
  EXPECT_EQ(DecodeHeader(h.data()).Count, 0x01020304);
  EXPECT_EQ(DecodeHeader(h.data()).Magic, IMGMagic);

  TDirEntry e;
  e.Offset = 0x0A0B0C0D;
  e.Size = -2;
  e.Name = MakeEntryName("test.txd");
  const TEntryBytes b = EncodeEntry(e);
  EXPECT_EQ(b[0], 0x0D);
  EXPECT_EQ(b[3], 0x0A);
  EXPECT_EQ(b[4], 0xFE);
  EXPECT_EQ(b[7], 0xFF);
  EXPECT_EQ(std::string(b.begin() + 8, b.begin() + 16), "test.txd");
  EXPECT_EQ(b[16], 0);
  const TDirEntry back = DecodeEntry(b.data());
  EXPECT_EQ(back.Offset, e.Offset);
  EXPECT_EQ(back.Size, -2);
  EXPECT_EQ(back.Name, e.Name);
}

TEST(EntryNames, ShortNameIsZeroFilled) {
  const auto field = MakeEntryName("a.txd");
  EXPECT_EQ(std::string(field.data(), 5), "a.txd");
  for (std::size_t i = 5; i < field.size(); ++i) EXPECT_EQ(field[i], '\0') << i;
}

TEST(EntryNames, TwentyFourBytesFillTheFieldWithoutZero) {
  const std::string name = "abcdefghijklmnopqrstu.txd";  // 25
  const std::string name24 = name.substr(0, 24);
  TDirEntry e;
  e.Name = MakeEntryName(name24);
  EXPECT_EQ(std::string(e.Name.begin(), e.Name.end()), name24);
  EXPECT_EQ(EntryName(e), name24);
}

TEST(EntryNames, ThirtyBytesAreCutToTwentyFour) {
  const std::string name = "0123456789abcdefghijklmnopqrst";
  ASSERT_EQ(name.size(), 30u);
  TDirEntry e;
  e.Name = MakeEntryName(name);
  EXPECT_EQ(EntryName(e), name.substr(0, 24));
}

TEST(EntryNames, NameEndsAtFirstZeroWhateverFollows) {
  TDirEntry e;
  e.Name.fill('x');
  e.Name[0] = 'a';
  e.Name[1] = 'b';
  e.Name[2] = 'c';
  e.Name[3] = '\0';
  EXPECT_EQ(EntryName(e), "abc");
}

TEST(EntryNames, CaseMappingTouchesOnlyAsciiLetters) {
  // Windows-1251: 0xC0 is a capital A of the Cyrillic alphabet, 0xE0 its small form.
  const std::string mixed = std::string("Foo.TXD_[@]\xC0\xE0", 13);
  EXPECT_EQ(LowerAscii(mixed), std::string("foo.txd_[@]\xC0\xE0", 13));
  EXPECT_EQ(UpperAscii(mixed), std::string("FOO.TXD_[@]\xC0\xE0", 13));
}

TEST(Paths, FileAndFolderParts) {
  EXPECT_EQ(FileNamePart("models/gta3.img"), "gta3.img");
  EXPECT_EQ(FolderPart("models/gta3.img"), "models/");
  EXPECT_EQ(FileNamePart("gta3.img"), "gta3.img");
  EXPECT_EQ(FolderPart("gta3.img"), "");
  EXPECT_EQ(FolderPart("/gta3.img"), "/");
#ifdef _WIN32
  EXPECT_EQ(FileNamePart("C:\\Games\\models\\Foo.TXD"), "Foo.TXD");
  EXPECT_EQ(FolderPart("C:\\Games\\models\\Foo.TXD"), "C:\\Games\\models\\");
  EXPECT_EQ(FileNamePart("C:Foo.TXD"), "Foo.TXD");
  EXPECT_EQ(FolderPart("C:Foo.TXD"), "C:");
  EXPECT_STREQ(PathSeparator(), "\\");
#else
  EXPECT_EQ(FileNamePart("dir/a\\b:c.txd"), "a\\b:c.txd");
  EXPECT_STREQ(PathSeparator(), "/");
#endif
}

}  // namespace
}  // namespace brisvane
