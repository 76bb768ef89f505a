// TIMGReader and TIMGWriter: opening and validating, entry access, lookup,
// extraction, removal and exclusive access.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>

#include "archive/imgcompaction.h"
#include "archive/imgwriter.h"
#include "archive_util.h"

namespace brisvane {
namespace {

using namespace test;

class ArchiveTest : public ::testing::Test {
 protected:
  TTempDir Dir;
  std::string Img = Dir.File("gta3.img");
};

// Three entries in a file of 12 sectors, one of them placed out of order.
TBytes SampleImage() {
  TBytes image = MakeImage({{5, 3, "one.txd"}, {1, 2, "Two.DFF"}, {8, 4, "three.col"}}, 12);
  FillEntry(image, 5, 3, 1);
  FillEntry(image, 1, 2, 2);
  FillEntry(image, 8, 4, 3);
  return image;
}

TEST_F(ArchiveTest, OpenThenDestroyLeavesTheFileUnchanged) {
  const TBytes image = SampleImage();
  WriteBytes(Img, image);
  {
    TIMGWriter a(Img);
    EXPECT_EQ(a.EntryCount(), 3);
    TDirEntry e = a.Entries().at(1);
    EXPECT_EQ(e.Offset, 1);
    EXPECT_EQ(e.Size, 2);
    EXPECT_EQ(EntryName(e), "Two.DFF");
  }
  EXPECT_EQ(ReadBytes(Img), image);
}

TEST_F(ArchiveTest, IndexOfFoldsOnlyAsciiAndTakesTheLastMatch) {
  const std::string cyrUpper = "\xC0.txd";  // Windows-1251 capital and small A
  const std::string cyrLower = "\xE0.txd";
  const std::string long24 = "abcdefghijklmnopqrstuvwx";
  TBytes image = MakeImage({{1, 1, "test.txd"},
                            {2, 1, "Dup.dff"},
                            {3, 1, "DUP.DFF"},
                            {4, 1, cyrUpper},
                            {5, 1, long24},
                            {6, 1, "gone.ipl"}},
                           7);
  WriteBytes(Img, image);
  TIMGWriter a(Img);
  a.RemoveEntry(5);
  EXPECT_EQ(a.IndexOf("TEST.TXD"), 0);
  EXPECT_EQ(a.IndexOf("dup.dff"), 2);
  EXPECT_EQ(a.IndexOf(cyrUpper), 3);
  EXPECT_EQ(a.IndexOf(cyrLower), -1);
  EXPECT_EQ(a.IndexOf(long24), 4);
  EXPECT_EQ(a.IndexOf(long24 + "y"), -1);  // 25 bytes never match
  EXPECT_EQ(a.IndexOf("gone.ipl"), 5);     // removed slots keep their name
  EXPECT_EQ(a.IndexOf("none"), -1);
  EXPECT_EQ(a.IndexOf(""), -1);
}

TEST_F(ArchiveTest, IndexOfInAnEmptyArchive) {
  WriteBytes(Img, MakeImage({}, 1));
  TIMGWriter a(Img);
  EXPECT_EQ(a.IndexOf("a.txd"), -1);
}

TEST_F(ArchiveTest, ExtractFileCopiesTheWholeSectors) {
  const TBytes image = SampleImage();
  WriteBytes(Img, image);
  const std::string out = Dir.File("one.txd");
  WriteBytes(out, Pattern(50000, 9));  // replaced
  TIMGWriter a(Img);
  ExtractFile(a, 0, out);
  EXPECT_EQ(ReadBytes(out), Slice(image, 10240, 6144));
}

TEST_F(ArchiveTest, ExtractFileOfSizeZeroGivesAnEmptyFileAndBadIndexNoFile) {
  WriteBytes(Img, MakeImage({{1, 0, "empty.txd"}, {1, 1, "x"}}, 2));
  TIMGWriter a(Img);
  const std::string out = Dir.File("empty.txd");
  WriteBytes(out, Pattern(100, 1));
  ExtractFile(a, 0, out);
  EXPECT_TRUE(FileExists(out));
  EXPECT_EQ(std::filesystem::file_size(out), 0u);
  ExtractFile(a, -1, Dir.File("neg"));
  ExtractFile(a, 2, Dir.File("past"));
  EXPECT_FALSE(FileExists(Dir.File("neg")));
  EXPECT_FALSE(FileExists(Dir.File("past")));
}

TEST_F(ArchiveTest, RemoveEntryChangesMemoryOnly) {
  const TBytes image = SampleImage();
  WriteBytes(Img, image);
  {
    TIMGWriter a(Img);
    a.RemoveEntry(2);
    a.RemoveEntry(-1);
    a.RemoveEntry(3);
    EXPECT_EQ(a.EntryCount(), 3);
    TDirEntry e = a.Entries().at(2);
    EXPECT_EQ(e.Offset, 0);
    EXPECT_EQ(e.Size, 0);
    EXPECT_EQ(EntryName(e), "three.col");
    EXPECT_EQ(FileBytes(a), image);
  }
  EXPECT_EQ(ReadBytes(Img), image);
  TIMGWriter again(Img);
  TDirEntry e = again.Entries().at(2);
  EXPECT_EQ(e.Offset, 8);
  EXPECT_EQ(e.Size, 4);
}

TEST_F(ArchiveTest, SizeInSectorsDropsARemainder) {
  WriteBytes(Img, MakeImage({{1, 2, "a"}}, 3));
  {
    TIMGWriter a(Img);
    EXPECT_EQ(a.SizeInSectors(), 3);
  }
  WriteBytes(Img, MakeImage({{1, 2, "a"}}, 3, 1));
  TIMGWriter a(Img);
  EXPECT_EQ(a.SizeInSectors(), 3);
}

TEST_F(ArchiveTest, AHeldArchiveIsNotOpenedTwiceNorEmptied) {
  const TBytes image = SampleImage();
  WriteBytes(Img, image);
  TIMGWriter a(Img);
  const std::function<void()> openers[] = {[&] { TIMGWriter b(Img); },
                                           [&] { TAPIFileStream emptying(Img, TOpenMode::Create); }};
  for (const auto& open : openers) {
    try {
      open();
      FAIL() << "opened twice";
    } catch (const TIMGError& e) {
      EXPECT_EQ(e.Kind(), TIMGErrorKind::InUse);
      EXPECT_NE(std::string(e.what()).find(Img), std::string::npos);
    }
  }
  a.Close();
  EXPECT_EQ(ReadBytes(Img), image);
}

// Readers: validated like any archive, shared with other readers, never
// written, not even a header on close; one held exclusively shares with none.
TEST_F(ArchiveTest, ReadersReadAndNeverWrite) {
  const TBytes image = SampleImage();
  WriteBytes(Img, image);
  const auto stamp = std::filesystem::last_write_time(Img) - std::chrono::hours(1);
  std::filesystem::last_write_time(Img, stamp);
  {
    TIMGReader a(Img);
    TIMGReader b(Img);
    EXPECT_EQ(b.EntryCount(), 3);
    EXPECT_EQ(a.IndexOf("two.dff"), 1);
    EXPECT_THROW(TIMGWriter{Img}, TIMGError);  // no writer while readers hold it
    EXPECT_THROW(TIMGReader(Img, THold::Exclusive), TIMGError);
    // A file others may be reading is not replaced under them.
    EXPECT_THROW(TCompaction{a}, std::logic_error);
    a.Close();
  }
  {
    TIMGReader held(Img, THold::Exclusive);
    EXPECT_EQ(held.EntryCount(), 3);
    try {
      TIMGReader other(Img);
      ADD_FAILURE() << "opened beside an exclusive reader";
    } catch (const TIMGError& e) {
      EXPECT_EQ(e.Kind(), TIMGErrorKind::InUse);
    }
  }
  EXPECT_EQ(ReadBytes(Img), image);
  EXPECT_EQ(std::filesystem::last_write_time(Img), stamp);
  WriteBytes(Img, TBytes(4096, 'x'));
  EXPECT_THROW(TIMGReader{Img}, TIMGError);  // validated all the same
}

TEST_F(ArchiveTest, CloseReleasesTheFileAndLaterCallsDoNothing) {
  WriteBytes(Img, SampleImage());
  TIMGWriter a(Img);
  a.Close();
  EXPECT_NO_THROW(a.Close());
  // Using a closed archive is the caller's mistake, not a system error.
  EXPECT_THROW(a.SizeInSectors(), std::logic_error);
  TIMGWriter b(Img);  // released
  EXPECT_EQ(b.EntryCount(), 3);
}

// A file whose length is not whole sectors is read as if padded with zeros.
TEST_F(ArchiveTest, RaggedLengthIsReadAsZeroPadded) {
  TBytes image = MakeImage({{1, 2, "a.txd"}}, 2, 100);  // data ends 1948 bytes past the file
  const TBytes head = Pattern(2048 + 100, 5);
  std::copy(head.begin(), head.end(), image.begin() + 2048);
  WriteBytes(Img, image);
  TIMGWriter a(Img);
  ExtractFile(a, 0, Dir.File("a.txd"));
  TBytes expected = head;
  expected.resize(4096, 0);
  EXPECT_EQ(ReadBytes(Dir.File("a.txd")), expected);
}

struct TInvalidCase {
  const char* Name;
  TIMGErrorKind Kind;
  TBytes Image;
};

std::vector<TInvalidCase> InvalidCases() {
  std::vector<TInvalidCase> cases;
  cases.push_back({"Short", TIMGErrorKind::ShortRead, TBytes{'V', 'E', 'R', '2', 0}});
  cases.push_back({"Empty", TIMGErrorKind::ShortRead, TBytes{}});
  cases.push_back({"Magic", TIMGErrorKind::BadMagic, MakeImage({{1, 1, "a"}}, 2, 0, 0x31524556u)});
  cases.push_back({"NegativeCount", TIMGErrorKind::BadCount, MakeImage({}, 1, 0, IMGMagic, -1)});
  cases.push_back({"DirectoryPastEnd", TIMGErrorKind::DirectoryPastEnd, MakeImage({}, 1, 0, IMGMagic, 64)});
  cases.push_back({"DataPastEnd", TIMGErrorKind::DataPastEnd, MakeImage({{1, 1, "a"}, {2, 2, "b"}}, 3)});
  // Rounded up, 2 sectors and 1 byte make 3: an entry ending at sector 4 is past.
  cases.push_back({"DataPastRaggedEnd", TIMGErrorKind::DataPastEnd, MakeImage({{1, 3, "a"}}, 2, 1)});
  // The size the game streams, the second field, runs past the end.
  cases.push_back({"SecondSizePastEnd", TIMGErrorKind::DataPastEnd, MakeImage({{1, 1, "a", 5}}, 2)});
  cases.push_back({"NegativeOffset", TIMGErrorKind::DataPastEnd, MakeImage({{-3, 1, "a"}}, 2)});
  {
    std::vector<TRawEntry> many(64, TRawEntry{3, 1, "x"});
    many[10] = {1, 1, "low"};  // the directory of 64 entries needs more than sector 0
    cases.push_back({"DirectoryOverlapsData", TIMGErrorKind::DirectoryOverlapsData, MakeImage(many, 4)});
  }
  return cases;
}

class InvalidArchiveTest : public ::testing::TestWithParam<TInvalidCase> {
 protected:
  TTempDir Dir;
};

TEST_P(InvalidArchiveTest, IsRefusedAndLeftUntouched) {
  const std::string img = Dir.File("bad.img");
  WriteBytes(img, GetParam().Image);
  try {
    TIMGWriter a(img);
    FAIL() << "an invalid archive was opened";
  } catch (const TIMGError& e) {
    EXPECT_EQ(e.Kind(), GetParam().Kind) << e.what();
    EXPECT_EQ(e.File(), img);
    EXPECT_EQ(std::string(e.what()).rfind("'" + img + "' is not a valid IMG archive of version 2: ", 0), 0u)
        << e.what();
  }
  EXPECT_EQ(ReadBytes(img), GetParam().Image);
  // Nothing holds the file afterwards.
  EXPECT_NO_THROW(TAPIFileStream(img, TOpenMode::Open));
}

INSTANTIATE_TEST_SUITE_P(Cases, InvalidArchiveTest, ::testing::ValuesIn(InvalidCases()),
                         [](const auto& row) { return std::string(row.param.Name); });

// Removed entries (Offset 0), entries without data and a live entry of Size 0
// do not make an archive invalid.
TEST_F(ArchiveTest, EdgeArchivesThatAreValid) {
  std::vector<TRawEntry> entries(70, TRawEntry{0, 5, "removed"});
  entries[0] = {3, 1, "a"};
  entries[1] = {1, 0, "nodata"};  // inside the directory area but holds nothing
  entries[2] = {4, 0, "atend"};
  entries[3] = {3, 40, "second", 1};  // the game streams 1 sector: inside the file
  const TBytes image = MakeImage(entries, 4);
  WriteBytes(Img, image);
  {
    TIMGWriter a(Img);
    EXPECT_EQ(a.EntryCount(), 70);
  }
  EXPECT_EQ(ReadBytes(Img), image);
}

TEST_F(ArchiveTest, TooLargeFileIsRefused) {
  WriteBytes(Img, MakeImage({{1, 1, "a"}}, 2));
  std::filesystem::resize_file(Img, std::uintmax_t{1} << 31);  // sparse
  try {
    TIMGWriter a(Img);
    FAIL();
  } catch (const TIMGError& e) {
    EXPECT_EQ(e.Kind(), TIMGErrorKind::FileTooLarge);
  }
  EXPECT_EQ(std::filesystem::file_size(Img), std::uintmax_t{1} << 31);
}

}  // namespace
}  // namespace brisvane
