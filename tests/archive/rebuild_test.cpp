// Rebuild: the compacted layout, the feedback it gives, the temporary file
// and cancelling.

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "archive/imgcompaction.h"
#include "archive/imgwriter.h"
#include "archive_util.h"

namespace brisvane {
namespace {

using namespace test;

class RebuildTest : public ::testing::Test {
 protected:
  TTempDir Dir;
  std::string Img = Dir.File("gta3.img");
  // Only the archive and whatever a test put there: no temporary file is left.
  void ExpectNoTemporaryFile(const std::string& folder) {
    for (const std::string& name : FolderNames(folder)) EXPECT_EQ(name.find("IMGRebuild-"), std::string::npos) << name;
  }
};

// Five entries out of directory order, entries 1 and 3 removed.
TEST_F(RebuildTest, DropsRemovedEntriesAndPacksInDirectoryOrder) {
  TBytes image = MakeImage({{9, 2, "zero.txd"}, {1, 1, "one"}, {3, 3, "Two.DFF"}, {6, 1, "three"}, {7, 1, "four"}},
                           12);
  const TBytes d0 = FillEntry(image, 9, 2, 10);
  FillEntry(image, 1, 1, 11);
  const TBytes d2 = FillEntry(image, 3, 3, 12);
  FillEntry(image, 6, 1, 13);
  const TBytes d4 = FillEntry(image, 7, 1, 14);
  WriteBytes(Img, image);

  TRecordingFeedback feedback;
  {
    TIMGWriter a(Img);
    a.RemoveEntry(1);
    a.RemoveEntry(3);
    TCompaction(a).Rebuild(feedback);
    EXPECT_EQ(a.EntryCount(), 3);
    TDirEntry e = a.Entries().at(1);
    EXPECT_EQ(EntryName(e), "Two.DFF");  // names are kept as they are
    EXPECT_EQ(e.Offset, 3);
  }
  // One run of data per live entry (none lies where the one before ends in
  // the old file), progress and a chance to stop after each, and a last one
  // once the copy is on disk, before it takes the archive's place.
  EXPECT_EQ(feedback.Total, 3);
  EXPECT_EQ(feedback.Done, (std::vector<std::int32_t>{1, 2, 3}));
  const std::vector<std::string> expectedCalls{
      "phase Compacting gta3.img 3",
      "done 1", "pump",
      "done 2", "pump",
      "done 3", "pump",
      "pump"};
  EXPECT_EQ(feedback.Calls, expectedCalls);

  TBytes expected = MakeImage({{1, 2, "zero.txd"}, {3, 3, "Two.DFF"}, {6, 1, "four"}}, 7);
  std::copy(d0.begin(), d0.end(), expected.begin() + 1 * 2048);
  std::copy(d2.begin(), d2.end(), expected.begin() + 3 * 2048);
  std::copy(d4.begin(), d4.end(), expected.begin() + 6 * 2048);
  EXPECT_EQ(ReadBytes(Img), expected);
  EXPECT_EQ(FolderNames(Dir.Path().string()), std::set<std::string>{"gta3.img"});
}

class DirectoryAreaTest : public RebuildTest, public ::testing::WithParamInterface<std::pair<int, int>> {};

TEST_P(DirectoryAreaTest, IsTheSmallestWholeNumberOfSectors) {
  const int n = GetParam().first;
  const int firstData = GetParam().second;
  // n one-sector entries from sector 8 on, past any of these directories.
  std::vector<TRawEntry> slots;
  for (int i = 0; i < n; ++i) slots.push_back({8 + i, 1, Numbered("f", i)});
  TBytes image = MakeImage(slots, 8 + n);
  std::vector<TBytes> data;
  for (int i = 0; i < n; ++i) data.push_back(FillEntry(image, 8 + i, 1, static_cast<std::uint32_t>(i)));
  WriteBytes(Img, image);
  {
    TIMGWriter a(Img);
    TNullFeedback none;
    TCompaction(a).Rebuild(none);
  }
  const TBytes file = ReadBytes(Img);
  const auto dir = DirectoryOf(file);
  ASSERT_EQ(dir.size(), static_cast<std::size_t>(n));
  EXPECT_EQ(file.size(), static_cast<std::size_t>(firstData + n) * 2048);
  for (int i = 0; i < n; ++i) {
    EXPECT_EQ(dir[static_cast<std::size_t>(i)].Offset, firstData + i);
    EXPECT_EQ(DataOf(file, dir[static_cast<std::size_t>(i)]), data[static_cast<std::size_t>(i)]);
  }
  // Nothing but zeros between the directory and the data.
  EXPECT_EQ(Slice(file, 8 + 32 * n, firstData * 2048 - 8 - 32 * n), TBytes(static_cast<std::size_t>(firstData * 2048 - 8 - 32 * n), 0));
  EXPECT_TRUE(LayoutIsSound(file));
}

INSTANTIATE_TEST_SUITE_P(Counts, DirectoryAreaTest,
                         ::testing::Values(std::pair{1, 1}, std::pair{63, 1}, std::pair{64, 2}, std::pair{127, 2},
                                           std::pair{128, 3}));

TEST_F(RebuildTest, OnlyRemovedEntriesLeaveOneSector) {
  WriteBytes(Img, MakeImage({{1, 1, "a"}, {0, 4, "b"}, {2, 1, "c"}}, 3));  // b: Offset 0 counts as removed
  TRecordingFeedback feedback;
  TIMGWriter a(Img);
  a.RemoveEntry(0);
  a.RemoveEntry(2);
  TCompaction(a).Rebuild(feedback);
  EXPECT_EQ(feedback.Total, 0);
  EXPECT_EQ(feedback.Done, (std::vector<std::int32_t>{}));  // nothing to copy, nothing to report
  EXPECT_EQ(a.EntryCount(), 0);
  a.Close();
  EXPECT_EQ(ReadBytes(Img), MakeImage({}, 1));
}

TEST_F(RebuildTest, EmptyArchiveStaysOneSectorWithoutProgress) {
  WriteBytes(Img, MakeImage({}, 1));
  TRecordingFeedback feedback;
  {
    TIMGWriter a(Img);
    TCompaction(a).Rebuild(feedback);
  }
  // No progress; the chance to stop before the copy takes the archive's place.
  EXPECT_EQ(feedback.Calls, (std::vector<std::string>{"phase Compacting gta3.img 0", "pump"}));
  EXPECT_EQ(ReadBytes(Img), MakeImage({}, 1));
}

TEST_F(RebuildTest, SharedSectorsAndEmptyEntries) {
  TBytes image = MakeImage({{2, 1, "a"}, {2, 1, "b"}, {1, 0, "empty"}, {3, 1, "c"}}, 4);
  const TBytes shared = FillEntry(image, 2, 1, 1);
  const TBytes c = FillEntry(image, 3, 1, 2);
  WriteBytes(Img, image);
  {
    TIMGWriter a(Img);
    TNullFeedback none;
    TCompaction(a).Rebuild(none);
  }
  TBytes expected = MakeImage({{1, 1, "a"}, {2, 1, "b"}, {3, 0, "empty"}, {3, 1, "c"}}, 4);
  std::copy(shared.begin(), shared.end(), expected.begin() + 2048);
  std::copy(shared.begin(), shared.end(), expected.begin() + 2 * 2048);
  std::copy(c.begin(), c.end(), expected.begin() + 3 * 2048);
  EXPECT_EQ(ReadBytes(Img), expected);
}

TEST_F(RebuildTest, DropsUnreferencedBytesAndStaysUsable) {
  // Sectors 1, 2 and 4 belong to no entry (an entry replaced by another tool).
  TBytes image = MakeImage({{3, 1, "x.txd"}}, 5);
  FillEntry(image, 1, 2, 1);
  const TBytes x = FillEntry(image, 3, 1, 2);
  FillEntry(image, 4, 1, 3);
  WriteBytes(Img, image);
  TIMGWriter a(Img);
  EXPECT_EQ(a.SizeInSectors(), 5);
  TNullFeedback none;
  TCompaction(a).Rebuild(none);
  EXPECT_EQ(a.SizeInSectors(), 2);
  // Open on the new file: its entry reads from there.
  ASSERT_EQ(a.EntryCount(), 1);
  EXPECT_EQ(a.ReadData(a.Entries()[0]), std::vector<char>(x.begin(), x.end()));
  a.Close();
  TBytes expected = MakeImage({{1, 1, "x.txd"}}, 2);
  std::copy(x.begin(), x.end(), expected.begin() + 2048);
  EXPECT_EQ(ReadBytes(Img), expected);
}

// The temporary file has a name of its own: a user's files beside the
// archive, whatever they are called, are neither truncated nor deleted.
TEST_F(RebuildTest, FilesBesideTheArchiveAreLeftAlone) {
  const std::vector<std::string> names = {"IMGRebuild.tmp", "IMGRebuild-.tmp", "gta3.img.tmp"};
  for (std::size_t i = 0; i < names.size(); ++i) WriteBytes(Dir.File(names[i]), Pattern(1000, static_cast<std::uint32_t>(i)));
  WriteBytes(Img, MakeImage({{1, 1, "a"}}, 2));
  TIMGWriter a(Img);
  TRecordingFeedback feedback;
  std::size_t filesDuring = 0;
  feedback.OnPump = [&](int) { filesDuring = FolderNames(Dir.Path().string()).size(); };
  TCompaction(a).Rebuild(feedback);
  EXPECT_EQ(filesDuring, names.size() + 2);  // the archive, the user's files and the temporary one
  for (std::size_t i = 0; i < names.size(); ++i)
    EXPECT_EQ(ReadBytes(Dir.File(names[i])), Pattern(1000, static_cast<std::uint32_t>(i))) << names[i];
  EXPECT_EQ(FolderNames(Dir.Path().string()).size(), names.size() + 1);
  EXPECT_EQ(a.SizeInSectors(), 2);
}

// Another tool's archive with sizes in the second field opens, and comes back
// with the size the game streams in the first field and 0 in the second; its
// data is the sectors the game streams.
TEST_F(RebuildTest, SecondSizeFieldsComeBackInTheFirst) {
  //                        first 9, second 2     first 0, second 1     first 3, second 0
  TBytes image = MakeImage({{1, 9, "two.txd", 2}, {3, 0, "one.dff", 1}, {4, 3, "three.col"}}, 7);
  const TBytes data = FillEntry(image, 1, 6, 5);
  WriteBytes(Img, image);
  {
    TIMGWriter a(Img);
    ASSERT_EQ(a.EntryCount(), 3);
    EXPECT_EQ(a.Entries()[0].Size, 2);
    EXPECT_EQ(a.Entries()[0].StreamingSize, 9);
    EXPECT_EQ(a.Entries()[0].SizeInArchive, 2);
    EXPECT_EQ(a.Entries()[1].Size, 1);
    EXPECT_EQ(a.Entries()[2].Size, 3);
    TNullFeedback none;
    TCompaction(a).Rebuild(none);
  }
  TBytes expected = MakeImage({{1, 2, "two.txd"}, {3, 1, "one.dff"}, {4, 3, "three.col"}}, 7);
  std::copy(data.begin(), data.end(), expected.begin() + 2048);
  EXPECT_EQ(ReadBytes(Img), expected);
}

TEST_F(RebuildTest, RaggedSourceIsCopiedWithZeros) {
  TBytes image = MakeImage({{1, 2, "a"}}, 2, 5);
  const TBytes tail = Pattern(2048 + 5, 3);
  std::copy(tail.begin(), tail.end(), image.begin() + 2048);
  WriteBytes(Img, image);
  {
    TIMGWriter a(Img);
    TNullFeedback none;
    TCompaction(a).Rebuild(none);
  }
  TBytes expected = MakeImage({{1, 2, "a"}}, 3);
  std::copy(tail.begin(), tail.end(), expected.begin() + 2048);
  EXPECT_EQ(ReadBytes(Img), expected);
}

TEST_F(RebuildTest, CancelLeavesTheArchiveAsItWas) {
  TBytes image = MakeImage({{1, 1, "a"}, {2, 1, "b"}, {3, 1, "c"}}, 4);
  FillEntry(image, 1, 3, 1);
  WriteBytes(Img, image);
  TIMGWriter a(Img);
  a.RemoveEntry(1);
  TRecordingFeedback feedback;
  feedback.OnPump = [](int pump) {
    if (pump == 1) throw TOperationCancelled();
  };
  EXPECT_THROW(TCompaction(a).Rebuild(feedback), TOperationCancelled);
  ExpectNoTemporaryFile(Dir.Path().string());
  EXPECT_EQ(FileBytes(a), image);
  EXPECT_EQ(a.EntryCount(), 3);
  TDirEntry e = a.Entries().at(1);
  EXPECT_EQ(e.Offset, 0);  // the removal is still pending
  TNullFeedback none;
  TCompaction(a).Rebuild(none);  // and still open and usable
  EXPECT_EQ(a.EntryCount(), 2);
}

// In two steps: the copy waits beside the archive, which stays as it was
// until the copy takes its place; then the archive holds the copy's
// directory as the file does, and goes on being usable.
TEST_F(RebuildTest, AWrittenCopyTakesThePlaceOnlyWhenPutThere) {
  TBytes image = MakeImage({{1, 1, "a"}, {2, 2, "b"}, {4, 1, "c"}}, 5);
  FillEntry(image, 1, 4, 1);
  WriteBytes(Img, image);
  TIMGWriter a(Img);
  a.RemoveEntry(1);
  TRecordingFeedback feedback;
  TWrittenArchive copy = TCompaction(a).Write(feedback);
  EXPECT_EQ(feedback.Phases, (std::vector<std::string>{"Compacting gta3.img"}));
  EXPECT_EQ(FileBytes(a), image);
  EXPECT_EQ(FolderNames(Dir.Path().string()).size(), 2u);  // the archive and the copy
  EXPECT_EQ(a.EntryCount(), 3);
  bool replaced = false;
  TCompaction(a).PutInPlace(copy, replaced);
  EXPECT_TRUE(replaced);
  EXPECT_EQ(FolderNames(Dir.Path().string()), std::set<std::string>{"gta3.img"});
  const TBytes file = FileBytes(a);
  EXPECT_TRUE(LayoutIsSound(file));
  const auto onDisk = DirectoryOf(file);
  ASSERT_EQ(a.Entries().size(), onDisk.size());
  for (std::size_t i = 0; i < onDisk.size(); ++i) {
    EXPECT_EQ(a.Entries()[i].Offset, onDisk[i].Offset);
    EXPECT_EQ(a.Entries()[i].Size, onDisk[i].Size);
    EXPECT_EQ(EntryName(a.Entries()[i]), EntryName(onDisk[i]));
  }
  EXPECT_EQ(a.SizeInSectors(), 1 + 1 + 1);
  EXPECT_EQ(a.IndexOf("C"), 1);
  EXPECT_THROW(TCompaction(a).PutInPlace(copy, replaced), std::logic_error);
  a.Close();
  EXPECT_EQ(ReadBytes(Img), file);
}

// The order is the caller's: here another archive's entry first, then this
// one's backwards; a reader held exclusively is compacted as a writer is, and
// reads the new file afterwards.
TEST_F(RebuildTest, TheCallersOrderIsWrittenAndTheReaderReadsTheNewFile) {
  TBytes image = MakeImage({{1, 1, "a.txd"}, {2, 2, "b.dff"}}, 4);
  const TBytes a = FillEntry(image, 1, 1, 1);
  const TBytes b = FillEntry(image, 2, 2, 2);
  WriteBytes(Img, image);
  const std::string other = Dir.File("other.img");
  TBytes otherImage = MakeImage({{1, 1, "c.col"}}, 2);
  const TBytes c = FillEntry(otherImage, 1, 1, 3);
  WriteBytes(other, otherImage);

  TIMGReader archive(Img, THold::Exclusive);
  TIMGReader second(other);
  TCompaction compaction(archive);
  TRecordingFeedback feedback;
  TWrittenArchive copy = compaction.Write({TLayoutItem::Of(second, 0), TLayoutItem::Of(archive, 1), TLayoutItem::Of(archive, 0)},
                                          feedback, TPhase::Merging, "other.img");
  EXPECT_EQ(feedback.Phases, (std::vector<std::string>{"Merging other.img"}));
  bool replaced = false;
  compaction.PutInPlace(copy, replaced);
  EXPECT_TRUE(replaced);
  ASSERT_EQ(archive.EntryCount(), 3);
  EXPECT_EQ(archive.IndexOf("B.DFF"), 1);
  EXPECT_EQ(archive.Entries()[0].Offset, 1);
  EXPECT_EQ(archive.ReadData(archive.Entries()[1]), std::vector<char>(b.begin(), b.end()));
  archive.Close();

  TBytes expected = MakeImage({{1, 1, "c.col"}, {2, 2, "b.dff"}, {4, 1, "a.txd"}}, 5);
  std::copy(c.begin(), c.end(), expected.begin() + 1 * 2048);
  std::copy(b.begin(), b.end(), expected.begin() + 2 * 2048);
  std::copy(a.begin(), a.end(), expected.begin() + 4 * 2048);
  EXPECT_EQ(ReadBytes(Img), expected);
  EXPECT_EQ(FolderNames(Dir.Path().string()), (std::set<std::string>{"gta3.img", "other.img"}));
}

TEST_F(RebuildTest, ACopyNeverPutInPlaceIsRemoved) {
  const TBytes image = MakeImage({{1, 1, "a"}, {2, 1, "b"}}, 3);
  WriteBytes(Img, image);
  TIMGWriter a(Img);
  a.RemoveEntry(0);
  {
    TNullFeedback none;
    const TWrittenArchive copy = TCompaction(a).Write(none);
  }
  ExpectNoTemporaryFile(Dir.Path().string());
  EXPECT_EQ(FileBytes(a), image);
  TNullFeedback none;
  TCompaction(a).Rebuild(none);  // still open, the removal still pending
  EXPECT_EQ(a.EntryCount(), 1);
}

TEST_F(RebuildTest, APathWithoutFolderUsesTheCurrentFolder) {
  WriteBytes(Img, MakeImage({{1, 1, "a"}, {2, 1, "b"}}, 3));
  const auto previous = std::filesystem::current_path();
  std::filesystem::current_path(Dir.Path());
  try {
    TIMGWriter a("gta3.img");
    a.RemoveEntry(0);
    TRecordingFeedback feedback;
    feedback.OnPump = [&](int) { EXPECT_EQ(FolderNames(".").size(), 2u); };  // the archive and the copy
    TCompaction(a).Rebuild(feedback);
    EXPECT_EQ(feedback.Phases, (std::vector<std::string>{"Compacting gta3.img"}));
    EXPECT_EQ(a.EntryCount(), 1);
  } catch (...) {
    std::filesystem::current_path(previous);
    throw;
  }
  std::filesystem::current_path(previous);
  EXPECT_EQ(ReadBytes(Img).size(), 2u * 2048);
  EXPECT_EQ(FolderNames(Dir.Path().string()), std::set<std::string>{"gta3.img"});
}

// Seventeen entries share the same 65,535 sectors: the compacted copy would
// hold each, past 2 GiB. Refused before anything is written or reported.
TEST_F(RebuildTest, ACompactionThatWouldReachTheLimitIsRefusedBeforeWriting) {
  std::vector<TRawEntry> shared;
  for (int i = 0; i < 17; ++i) shared.push_back({1, MaxEntrySectors, std::string("e").append(std::to_string(i))});
  WriteBytes(Img, MakeImage(shared, 1));
  std::filesystem::resize_file(Img, static_cast<std::uintmax_t>(1 + MaxEntrySectors) * 2048);  // sparse
  const std::uintmax_t size = std::filesystem::file_size(Img);
  TIMGWriter a(Img);
  TRecordingFeedback feedback;
  try {
    TCompaction(a).Rebuild(feedback);
    FAIL();
  } catch (const TIMGError& e) {
    EXPECT_EQ(e.Kind(), TIMGErrorKind::TooLarge);
  }
  EXPECT_TRUE(feedback.Calls.empty());
  ExpectNoTemporaryFile(Dir.Path().string());
  EXPECT_EQ(a.EntryCount(), 17);
  a.Close();
  EXPECT_EQ(std::filesystem::file_size(Img), size);
}

}  // namespace
}  // namespace brisvane
