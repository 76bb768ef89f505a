// The layout writer: archives laid out as the game streams them, written
// from the entries of open archives in the order the caller gives, in runs
// of data, and committed as a new file or over an old one that is kept until
// the caller is done with it.

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <numeric>
#include <stdexcept>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "archive/imgcompaction.h"
#include "archive/imglayout.h"
#include "archive/imglayoutwriter.h"
#include "archive_util.h"
#include "common/faultloop.h"
#include "common/images.h"

namespace brisvane {
namespace {

using namespace test;

// Whether File is laid out as the game streams it, read without the library:
// the data from the first sector boundary at or after the directory's end
// (sector 1 at least), each entry's in the sector where the one before it
// ends (none for Size 0), zeros between the directory and the first data, 0
// in every second size field, and the file ending where the last data ends.
::testing::AssertionResult LaidOutAsStreamed(const TBytes& file) {
  if (file.size() < 8) return ::testing::AssertionFailure() << "no header";
  const std::int64_t count = static_cast<std::int32_t>(ReadLE32(file.data() + 4));
  const std::int64_t directoryEnd = 8 + 32 * count;
  std::int64_t next = std::max<std::int64_t>(1, (directoryEnd + 2047) / 2048);
  if (static_cast<std::int64_t>(file.size()) < next * 2048) return ::testing::AssertionFailure() << "short directory area";
  for (std::int64_t at = directoryEnd; at < next * 2048; ++at) {
    if (file[static_cast<std::size_t>(at)] != 0) return ::testing::AssertionFailure() << "byte " << at << " is not 0";
  }
  for (std::int64_t i = 0; i < count; ++i) {
    const std::uint8_t* e = file.data() + 8 + 32 * i;
    if (ReadLE32(e) != static_cast<std::uint32_t>(next)) {
      return ::testing::AssertionFailure() << "entry " << i << " at sector " << ReadLE32(e) << ", not " << next;
    }
    if (ReadLE16(e + 6) != 0) return ::testing::AssertionFailure() << "entry " << i << " has a second size";
    next += ReadLE16(e + 4);
  }
  if (static_cast<std::int64_t>(file.size()) != next * 2048) {
    return ::testing::AssertionFailure() << "the file is " << file.size() << " bytes, its data ends at " << next * 2048;
  }
  return ::testing::AssertionSuccess();
}

// Name and data of every slot of an archive file, in directory order.
std::vector<std::pair<std::string, TBytes>> ContentsOf(const std::string& path) {
  std::vector<std::pair<std::string, TBytes>> contents;
  for (const TStoredEntry& e : EntriesOf(path)) contents.emplace_back(e.Name, e.Data);
  return contents;
}

std::vector<TFixtureEntry> Sized(const std::string& prefix, const std::vector<std::int32_t>& sectors) {
  std::vector<TFixtureEntry> entries;
  for (std::size_t i = 0; i < sectors.size(); ++i) entries.push_back({prefix + std::to_string(i) + ".txd", sectors[i]});
  return entries;
}

// Clears the fault hook when it goes.
struct TFaultHookGuard {
  TFaultHookGuard() = default;
  TFaultHookGuard(const TFaultHookGuard&) = delete;
  TFaultHookGuard& operator=(const TFaultHookGuard&) = delete;
  ~TFaultHookGuard() { SetIOFaultHook(nullptr); }
};

class LayoutWriterTest : public ::testing::Test {
 protected:
  TTempDir Dir;
  std::string A = Dir.File("a.img");
  std::string B = Dir.File("b.img");
  std::string Target = Dir.File("t.img");

  // Only the files a test made, and no temporary file.
  std::set<std::string> Names() { return FolderNames(Dir.Path().string()); }
};

// ---------------------------------------------------------------------------
// The layout, over the boundaries of the directory area.

class LayoutCountTest : public LayoutWriterTest, public ::testing::WithParamInterface<std::pair<int, int>> {};

TEST_P(LayoutCountTest, DataFollowsTheDirectoryInTheOrderGiven) {
  const auto [count, firstData] = GetParam();
  std::vector<std::int32_t> sizes;
  for (int i = 0; i < count; ++i) sizes.push_back(std::vector<std::int32_t>{1, 0, 2, 3}[static_cast<std::size_t>(i % 4)]);
  WriteBytes(A, BuildImage(Sized("e", sizes), 7));
  const auto source = ContentsOf(A);
  {
    TIMGReader a(A);
    std::vector<TLayoutItem> order;  // the caller's order: the source's backwards
    for (int i = count - 1; i >= 0; --i) order.push_back(TLayoutItem::Of(a, i));
    TRecordingFeedback feedback;
    TWrittenArchive written = TLayoutWriter(Target).Write(order, feedback, TPhase::Moving, "t.img");
    EXPECT_EQ(feedback.Phases, (std::vector<std::string>{"Moving t.img"}));
    EXPECT_EQ(feedback.Total, count);
    if (count > 0) { EXPECT_EQ(feedback.Done.back(), count); }
    ASSERT_EQ(written.Entries().size(), static_cast<std::size_t>(count));
    if (count > 0) { EXPECT_EQ(written.Entries().front().Offset, firstData); }
    EXPECT_EQ(written.Sectors(), firstData + std::accumulate(sizes.begin(), sizes.end(), std::int64_t{0}));
    written.CommitNew();
  }
  const TBytes file = ReadBytes(Target);
  EXPECT_TRUE(LaidOutAsStreamed(file));
  EXPECT_EQ(file.size() / 2048, static_cast<std::size_t>(firstData + std::accumulate(sizes.begin(), sizes.end(), 0)));
  const auto written = ContentsOf(Target);
  ASSERT_EQ(written.size(), source.size());
  for (std::size_t k = 0; k < written.size(); ++k) EXPECT_EQ(written[k], source[source.size() - 1 - k]) << k;
  EXPECT_EQ(Names(), (std::set<std::string>{"a.img", "t.img"}));
}

// Count 0: the header alone in one sector; 63 entries still fit sector 0
// (2024 bytes), 64 do not.
INSTANTIATE_TEST_SUITE_P(Counts, LayoutCountTest,
                         ::testing::Values(std::pair{0, 1}, std::pair{1, 1}, std::pair{63, 1}, std::pair{64, 2},
                                           std::pair{65, 2}, std::pair{127, 2}, std::pair{128, 3}));

TEST_F(LayoutWriterTest, AnEmptyOrderIsTheEmptyArchiveOfOneSector) {
  TRecordingFeedback feedback;
  TLayoutWriter(Target).Write({}, feedback, TPhase::Moving, "t.img").CommitNew();
  EXPECT_EQ(ReadBytes(Target), MakeImage({}, 1));
  EXPECT_EQ(feedback.Calls, (std::vector<std::string>{"phase Moving t.img 0"}));
}

TEST_F(LayoutWriterTest, EntriesOfSizeZeroTakeNoSectorAndStandAtTheRunningPosition) {
  WriteBytes(A, BuildImage({{"z0.txd", 0}, {"a.txd", 2}, {"z1.txd", 0}, {"z2.txd", 0}, {"b.txd", 1}, {"z3.txd", 0}}, 3));
  TIMGReader a(A);
  std::vector<TLayoutItem> order;
  for (int i = 0; i < a.EntryCount(); ++i) order.push_back(TLayoutItem::Of(a, i));
  TNullFeedback none;
  TWrittenArchive written = TLayoutWriter(Target).Write(order, none, TPhase::Moving, "t.img");
  std::vector<std::pair<std::int32_t, std::int32_t>> placed;
  for (const TDirEntry& e : written.Entries()) placed.emplace_back(e.Offset, e.Size);
  EXPECT_EQ(placed, (std::vector<std::pair<std::int32_t, std::int32_t>>{{1, 0}, {1, 2}, {3, 0}, {3, 0}, {3, 1}, {4, 0}}));
  written.CommitNew();
  EXPECT_TRUE(LaidOutAsStreamed(ReadBytes(Target)));
  EXPECT_EQ(ReadBytes(Target).size(), 4u * 2048);
}

// Another tool's sizes in the second field: the data the game streams is
// copied, and the size is written in the first field.
TEST_F(LayoutWriterTest, SizesComeFromTheSizeTheGameStreams) {
  TBytes image = MakeImage({{1, 9, "two.txd", 2}, {3, 0, "one.dff", 1}}, 4);
  const TBytes data = FillEntry(image, 1, 3, 4);
  WriteBytes(A, image);
  {
    TIMGReader a(A);
    TNullFeedback none;
    TLayoutWriter(Target).Write({TLayoutItem::Of(a, 1), TLayoutItem::Of(a, 0)}, none, TPhase::Moving, "t.img").CommitNew();
  }
  TBytes expected = MakeImage({{1, 1, "one.dff"}, {2, 2, "two.txd"}}, 4);
  std::copy(data.begin() + 2 * 2048, data.end(), expected.begin() + 1 * 2048);
  std::copy(data.begin(), data.begin() + 2 * 2048, expected.begin() + 2 * 2048);
  EXPECT_EQ(ReadBytes(Target), expected);
}

// ---------------------------------------------------------------------------
// Runs: entries back to back in one source that go back to back are copied
// in one piece, cut at the run limit; progress and a chance to stop after
// each piece.

struct TRunCase {
  const char* Label;
  std::vector<std::pair<char, int>> Order;  // source ('a' or 'b') and slot
  std::int64_t LimitSectors;
  std::vector<std::int32_t> Done;  // the progress after each run
};

class RunTest : public LayoutWriterTest, public ::testing::WithParamInterface<TRunCase> {};

TEST_P(RunTest, CopiesBackToBackEntriesInOnePieceUpToTheLimit) {
  const TRunCase& c = GetParam();
  WriteBytes(A, BuildImage(Sized("a", {1, 2, 1, 0, 3, 1}), 10));
  WriteBytes(B, BuildImage(Sized("b", {1, 1, 2}), 20));
  const auto inA = ContentsOf(A);
  const auto inB = ContentsOf(B);
  {
    TIMGReader a(A);
    TIMGReader b(B);
    std::vector<TLayoutItem> order;
    for (const auto& [source, slot] : c.Order) order.push_back(TLayoutItem::Of(source == 'a' ? a : b, slot));
    TLayoutWriter writer(Target);
    writer.SetRunLimit(c.LimitSectors * 2048);
    TRecordingFeedback feedback;
    TWrittenArchive written = writer.Write(order, feedback, TPhase::Merging, "b.img");
    EXPECT_EQ(feedback.Done, c.Done);
    written.CommitNew();
  }
  EXPECT_TRUE(LaidOutAsStreamed(ReadBytes(Target)));
  const auto out = ContentsOf(Target);
  ASSERT_EQ(out.size(), c.Order.size());
  for (std::size_t k = 0; k < out.size(); ++k) {
    const auto& [source, slot] = c.Order[k];
    EXPECT_EQ(out[k], (source == 'a' ? inA : inB)[static_cast<std::size_t>(slot)]) << k;
  }
}

const std::int64_t NoLimit = TLayoutWriter::DefaultRunLimit / 2048;

INSTANTIATE_TEST_SUITE_P(
    Table, RunTest,
    ::testing::Values(
        TRunCase{"OneSourceInItsOrder", {{'a', 0}, {'a', 1}, {'a', 2}, {'a', 3}, {'a', 4}, {'a', 5}}, NoLimit, {6}},
        // 1+2, then 1 (+ the empty one) as 3 follows, then 3, then 1.
        TRunCase{"CutBeforePassingTheLimit", {{'a', 0}, {'a', 1}, {'a', 2}, {'a', 3}, {'a', 4}, {'a', 5}}, 3, {2, 4, 5, 6}},
        TRunCase{"RunsOfExactlyTheLimit", {{'a', 0}, {'a', 1}, {'a', 2}, {'a', 3}, {'a', 4}, {'a', 5}}, 4, {4, 6}},
        TRunCase{"AnEntryLargerThanTheLimitIsOneRun", {{'a', 4}, {'a', 5}}, 1, {1, 2}},
        TRunCase{"TwoSourcesInterleaved", {{'a', 0}, {'b', 0}, {'a', 1}, {'b', 1}}, NoLimit, {1, 2, 3, 4}},
        TRunCase{"OneSourceThenTheOther", {{'a', 4}, {'a', 5}, {'b', 0}, {'b', 1}, {'b', 2}}, NoLimit, {2, 5}},
        TRunCase{"BackToBackOnlyInTheOtherOrder", {{'a', 1}, {'a', 0}}, NoLimit, {1, 2}},
        TRunCase{"TheSameEntryTwice", {{'a', 2}, {'a', 2}}, NoLimit, {1, 2}},
        TRunCase{"OnlyEntriesOfSizeZero", {{'a', 3}, {'a', 3}}, NoLimit, {2}}),
    [](const auto& row) { return std::string(row.param.Label); });

// A stop at any chance to stop leaves nothing: no temporary file, no target.
TEST_F(LayoutWriterTest, AStopAtAnyRunLeavesNothingBehind) {
  WriteBytes(A, BuildImage(Sized("a", {1, 2, 1}), 1));
  WriteBytes(B, BuildImage(Sized("b", {1, 1, 2}), 2));
  const std::set<std::string> before = Names();
  TIMGReader a(A);
  TIMGReader b(B);
  const std::vector<TLayoutItem> order = {TLayoutItem::Of(a, 0), TLayoutItem::Of(b, 0), TLayoutItem::Of(a, 1),
                                          TLayoutItem::Of(b, 1), TLayoutItem::Of(a, 2), TLayoutItem::Of(b, 2)};
  for (int stop = 0; stop < 6; ++stop) {
    SCOPED_TRACE("stop at pump " + std::to_string(stop));
    TRecordingFeedback feedback;
    feedback.OnPump = [stop](int pump) {
      if (pump == stop) throw TOperationCancelled();
    };
    EXPECT_THROW(TLayoutWriter(Target).Write(order, feedback, TPhase::Moving, "t.img"), TOperationCancelled);
    EXPECT_EQ(Names(), before);
  }
}

// ---------------------------------------------------------------------------
// Refusals before anything is written.

TEST_F(LayoutWriterTest, AnEntryTooLargeForItsFieldIsRefusedBeforeWriting) {
  WriteBytes(A, BuildImage(Sized("a", {1, 1}), 1));
  TIMGReader a(A);
  TLayoutItem big = TLayoutItem::Of(a, 1);
  big.Entry.Size = MaxEntrySectors + 1;
  TRecordingFeedback feedback;
  try {
    TLayoutWriter(Target).Write({TLayoutItem::Of(a, 0), big}, feedback, TPhase::Compacting, "t.img");
    FAIL();
  } catch (const TIMGError& e) {
    EXPECT_EQ(e.Kind(), TIMGErrorKind::EntryTooLarge);
    EXPECT_EQ(e.Operation(), TIMGOperation::Rebuild);
    EXPECT_EQ(e.File(), Target);
  }
  EXPECT_TRUE(feedback.Calls.empty());
  EXPECT_EQ(Names(), (std::set<std::string>{"a.img"}));
}

TEST_F(LayoutWriterTest, AnArchiveThatWouldReachTwoGibibytesIsRefusedBeforeWriting) {
  // Seventeen slots share 65,535 sectors of a sparse file: written out, each takes its own.
  std::vector<TRawEntry> shared;
  for (int i = 0; i < 17; ++i) shared.push_back({1, MaxEntrySectors, std::string("e").append(std::to_string(i))});
  WriteBytes(A, MakeImage(shared, 1));
  std::filesystem::resize_file(A, (std::uintmax_t{1} + MaxEntrySectors) * 2048);
  TIMGReader a(A);
  std::vector<TLayoutItem> order;
  for (int i = 0; i < 17; ++i) order.push_back(TLayoutItem::Of(a, i));
  TNullFeedback none;
  try {
    TLayoutWriter(Target).Write(order, none, TPhase::Moving, "t.img");
    FAIL();
  } catch (const TIMGError& e) {
    EXPECT_EQ(e.Kind(), TIMGErrorKind::TooLarge);
    EXPECT_EQ(e.Operation(), TIMGOperation::Add);
  }
  EXPECT_EQ(Names(), (std::set<std::string>{"a.img"}));
  order.pop_back();  // sixteen fit
  TLayoutWriter(Target).Write(order, none, TPhase::Moving, "t.img").CommitNew();
  EXPECT_EQ(std::filesystem::file_size(Target), (std::uintmax_t{1} + 16u * MaxEntrySectors) * 2048);
}

TEST_F(LayoutWriterTest, AnEntryWithoutAnOpenSourceIsAMistake) {
  WriteBytes(A, BuildImage(Sized("a", {1}), 1));
  TIMGReader a(A);
  const TLayoutItem item = TLayoutItem::Of(a, 0);
  a.Close();
  TNullFeedback none;
  EXPECT_THROW(TLayoutWriter(Target).Write({item}, none, TPhase::Moving, "t.img"), std::invalid_argument);
  EXPECT_THROW(TLayoutItem::Of(a, 1), std::out_of_range);
  EXPECT_EQ(Names(), (std::set<std::string>{"a.img"}));
}

// ---------------------------------------------------------------------------
// Commits.

TEST_F(LayoutWriterTest, ANewArchiveTakesOnlyANameThatIsFree) {
  WriteBytes(A, BuildImage(Sized("a", {1, 2}), 1));
  WriteBytes(Target, AsBytes("not an archive"));
  {
    TIMGReader a(A);
    TNullFeedback none;
    TWrittenArchive written = TLayoutWriter(Target).Write(TCompaction::LiveOrder(a), none, TPhase::Moving, "t.img");
    EXPECT_EQ(Names().size(), 3u);  // the new archive waits under its temporary name
    EXPECT_TRUE(IsTemporaryName(FileNamePart(written.TemporaryPath()), NewArchiveTemporaryPrefix));
    EXPECT_THROW(written.CommitNew(), TIMGError);
    EXPECT_FALSE(written.Committed());
    EXPECT_THROW(written.Restore(), std::logic_error);
  }
  EXPECT_EQ(ReadBytes(Target), AsBytes("not an archive"));
  EXPECT_EQ(Names(), (std::set<std::string>{"a.img", "t.img"}));
  std::filesystem::remove(Target);

  TIMGReader a(A);
  TNullFeedback none;
  TWrittenArchive written = TLayoutWriter(Target).Write(TCompaction::LiveOrder(a), none, TPhase::Moving, "t.img");
  written.CommitNew();
  EXPECT_TRUE(written.Committed());
  EXPECT_EQ(ContentsOf(Target), ContentsOf(A));
  written.Restore();  // a later step failed: the new archive goes
  EXPECT_FALSE(written.Committed());
  EXPECT_EQ(Names(), (std::set<std::string>{"a.img"}));
}

#ifndef _WIN32
// Run as root in a user's game folder, a new archive takes the owner and
// group of the archive given, from the moment its temporary file exists.
TEST_F(LayoutWriterTest, ANewArchiveTakesTheOwnerOfTheArchiveItStandsBeside) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root may give a file to another user";
  WriteBytes(A, BuildImage(Sized("a", {1}), 1));
  ASSERT_EQ(::chown(A.c_str(), 4242, 4343), 0);
  const auto ownerOf = [](const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return std::pair<uid_t, gid_t>{st.st_uid, st.st_gid};
  };
  TIMGReader a(A);
  TNullFeedback none;
  TWrittenArchive written =
      TLayoutWriter(Target, NewArchiveTemporaryPrefix, A).Write(TCompaction::LiveOrder(a), none, TPhase::Moving, "t.img");
  EXPECT_EQ(ownerOf(written.TemporaryPath()), (std::pair<uid_t, gid_t>{4242, 4343}));
  written.CommitNew();
  EXPECT_EQ(ownerOf(Target), (std::pair<uid_t, gid_t>{4242, 4343}));
}
#endif

class CommitOverTest : public LayoutWriterTest {
 protected:
  TBytes Old;
  void SetUp() override {
    WriteBytes(A, BuildImage(Sized("a", {1, 2}), 1));
    Old = BuildImage(Sized("old", {3}), 9);
    WriteBytes(Target, Old);
  }
  TWrittenArchive WriteNew(TIMGReader& a) {
    TNullFeedback none;
    return TLayoutWriter(Target).Write(TCompaction::LiveOrder(a), none, TPhase::Moving, "t.img");
  }
  std::vector<std::string> Kept() {
    std::vector<std::string> kept;
    for (const std::string& name : Names()) {
      if (IsTemporaryName(name, BackupTemporaryPrefix)) kept.push_back(name);
    }
    return kept;
  }
};

TEST_F(CommitOverTest, TheOldFileIsKeptUntilRestoredOrDropped) {
  TIMGReader a(A);
  {
    TWrittenArchive written = WriteNew(a);
    written.CommitOver(true);
    EXPECT_TRUE(written.Committed());
    EXPECT_EQ(ContentsOf(Target), ContentsOf(A));
    ASSERT_EQ(Kept().size(), 1u);
#ifndef _WIN32
    EXPECT_EQ(ReadBytes(Dir.File(Kept()[0])), Old);  // (Windows lets nobody read it while it is held)
#endif
    // Held: another run takes it for no leftover.
    EXPECT_THROW(TAPIFileStream(Dir.File(Kept()[0]), TOpenMode::Open, false), TIMGError);
    written.Restore();
    EXPECT_FALSE(written.Committed());
    EXPECT_THROW(written.Restore(), std::logic_error);
  }
  EXPECT_EQ(ReadBytes(Target), Old);
  EXPECT_EQ(Names(), (std::set<std::string>{"a.img", "t.img"}));

  {
    TWrittenArchive written = WriteNew(a);
    written.CommitOver(true);
    written.Drop();
  }
  EXPECT_EQ(ContentsOf(Target), ContentsOf(A));
  EXPECT_EQ(Names(), (std::set<std::string>{"a.img", "t.img"}));
}

TEST_F(CommitOverTest, WithoutKeepingNothingStaysBeside) {
  TIMGReader a(A);
  TWrittenArchive written = WriteNew(a);
  written.CommitOver(false);
  EXPECT_EQ(ContentsOf(Target), ContentsOf(A));
  EXPECT_EQ(Names(), (std::set<std::string>{"a.img", "t.img"}));
  EXPECT_THROW(written.Restore(), std::logic_error);
  EXPECT_THROW(written.CommitOver(false), std::logic_error);
}

// Neither restored nor dropped: the old file stays, named as a leftover.
TEST_F(CommitOverTest, AnUndecidedKeptFileStaysAsALeftover) {
  TIMGReader a(A);
  { WriteNew(a).CommitOver(true); }
  ASSERT_EQ(Kept().size(), 1u);
  EXPECT_EQ(ReadBytes(Dir.File(Kept()[0])), Old);
  EXPECT_NO_THROW(TAPIFileStream(Dir.File(Kept()[0]), TOpenMode::Open, false));  // no longer held
}

// A file system without hard links: the old file is kept as a copy.
TEST_F(CommitOverTest, WithoutHardLinksTheOldFileIsCopied) {
#ifdef _WIN32
  const int noLinks = 50;  // ERROR_NOT_SUPPORTED
#else
  const int noLinks = EPERM;
#endif
  TIMGReader a(A);
  TWrittenArchive written = WriteNew(a);
  {
    // The system refuses the link.
    TFaultHookGuard guard;
    bool linked = false;
    SetSystemCallHook([&](TSystemCall call, TIMGOperation, const std::string&, std::int64_t) {
      if (call != TSystemCall::Link) return 0;
      linked = true;
      return noLinks;
    });
    written.CommitOver(true);
    EXPECT_TRUE(linked);
  }
  ASSERT_EQ(Kept().size(), 1u);
  written.Restore();  // the copy comes back
  EXPECT_EQ(ReadBytes(Target), Old);
  EXPECT_EQ(Names(), (std::set<std::string>{"a.img", "t.img"}));
}

#ifndef _WIN32
// The new file has the old one's permission bits; restored, the old file has its own.
TEST_F(CommitOverTest, PermissionsAreKept) {
  ASSERT_EQ(::chmod(Target.c_str(), 0640), 0);
  TIMGReader a(A);
  TWrittenArchive written = WriteNew(a);
  written.CommitOver(true);
  struct stat st {};
  ASSERT_EQ(::stat(Target.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  written.Restore();
  ASSERT_EQ(::stat(Target.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
}

// A symbolic link to the target stays a link: the file it names is replaced,
// and its old version kept beside that file.
TEST_F(CommitOverTest, ALinkToTheTargetIsFollowed) {
  const std::filesystem::path real = Dir.Path() / "real";
  std::filesystem::create_directory(real);
  std::filesystem::rename(Target, real / "t.img");
  std::filesystem::create_symlink(real / "t.img", Target);
  TIMGReader a(A);
  TWrittenArchive written = WriteNew(a);
  written.CommitOver(true);
  EXPECT_TRUE(std::filesystem::is_symlink(Target));
  EXPECT_EQ(ContentsOf(Target), ContentsOf(A));
  EXPECT_EQ(FolderNames(real.string()).size(), 2u);  // t.img and the kept old one
  written.Restore();
  EXPECT_TRUE(std::filesystem::is_symlink(Target));
  EXPECT_EQ(ReadBytes(Target), Old);
  EXPECT_EQ(FolderNames(real.string()), (std::set<std::string>{"t.img"}));
}
#endif

// ---------------------------------------------------------------------------
// Every library call of a run fails in turn: once, from then on, and (POSIX)
// as a kill there. The run is a writer's: two sources written into a new
// archive, or over an existing one that is kept and then dropped (the run
// done) or restored (a later step of the run failed). After each failure the
// folder is as before, or as the run leaves it; after a kill the target is
// whole, old or new, and anything else is a temporary file of the library's
// naming.

enum class TEnd { New, OverDone, OverTakenBack, Compacted };

struct TLoopCase {
  const char* Label;
  TEnd End;
};

struct TLoopParam {
  TLoopCase Case;
  TFaultMode Mode;
};

std::string LoopName(const ::testing::TestParamInfo<TLoopParam>& info) {
  return std::string(info.param.Case.Label) + FaultModeName(info.param.Mode);
}

std::vector<TLoopParam> LoopParams() {
  std::vector<TLoopParam> params;
  for (const TLoopCase& c : {TLoopCase{"NewArchive", TEnd::New}, TLoopCase{"OverAndDone", TEnd::OverDone},
                             TLoopCase{"OverAndTakenBack", TEnd::OverTakenBack}, TLoopCase{"Compaction", TEnd::Compacted}}) {
    for (const TFaultMode mode : FaultModes()) params.push_back({c, mode});
  }
  return params;
}

using TFiles = std::map<std::string, TBytes>;

// A failure the library does not wait out as a file held for a moment.
#ifdef _WIN32
constexpr int FailCode = 112;  // ERROR_DISK_FULL
#else
constexpr int FailCode = EIO;
#endif

TFiles FilesIn(const std::filesystem::path& folder) {
  TFiles files;
  for (const std::string& name : FolderNames(folder.string())) files[name] = ReadBytes((folder / name).string());
  return files;
}

bool IsLibraryTemporary(const std::string& name) {
  for (const char* prefix : {NewArchiveTemporaryPrefix, RebuildTemporaryPrefix, BackupTemporaryPrefix}) {
    if (IsTemporaryName(name, prefix)) return true;
  }
  return false;
}

class WriterFaultLoop : public ::testing::TestWithParam<TLoopParam> {
 protected:
  // A folder in memory where the system has one: every commit makes files durable.
  static std::filesystem::path Base() {
    std::error_code ec;
    return std::filesystem::is_directory("/dev/shm", ec) ? std::filesystem::path("/dev/shm")
                                                        : std::filesystem::temp_directory_path();
  }

  static void Make(const std::filesystem::path& folder, TEnd end) {
    WriteBytes((folder / "a.img").string(), BuildImage({{"a0.txd", 1}, {"a1.dff", 2}, {"gone", 1, true}, {"a3.txd", 0}}, 1));
    WriteBytes((folder / "b.img").string(), BuildImage({{"b0.txd", 2}, {"b1.col", 1}}, 2));
    if (end == TEnd::OverDone || end == TEnd::OverTakenBack) {
      WriteBytes((folder / "t.img").string(), BuildImage({{"old.txd", 3}}, 3));
    }
  }

  // The run: the library's part of a split or a merge.
  static void Run(const std::filesystem::path& folder, TEnd end) {
    const std::string target = (folder / (end == TEnd::Compacted ? "a.img" : "t.img")).string();
    if (end == TEnd::Compacted) {
      TIMGWriter a((folder / "a.img").string());
      TIMGReader b((folder / "b.img").string());
      // a.img compacted with b.img's entries after its own, in its place.
      std::vector<TLayoutItem> order = TCompaction::LiveOrder(a);
      const std::vector<TLayoutItem> others = TCompaction::LiveOrder(b);
      order.insert(order.end(), others.begin(), others.end());
      TNullFeedback none;
      TCompaction compaction(a);
      TWrittenArchive copy = compaction.Write(order, none, TPhase::Merging, "b.img");
      bool replaced = false;
      compaction.PutInPlace(copy, replaced);
      return;
    }
    TIMGReader a((folder / "a.img").string());
    TIMGReader b((folder / "b.img").string());
    std::vector<TLayoutItem> order = {TLayoutItem::Of(b, 1), TLayoutItem::Of(a, 0), TLayoutItem::Of(a, 1),
                                      TLayoutItem::Of(a, 3), TLayoutItem::Of(b, 0)};
    TNullFeedback none;
    TWrittenArchive written = TLayoutWriter(target).Write(order, none, TPhase::Moving, "t.img");
    written.StartWriteback();
    try {
      if (end == TEnd::New) {
        written.CommitNew();
        return;
      }
      written.CommitOver(true);
      if (end == TEnd::OverTakenBack) throw std::runtime_error("a later step of the run failed");
      written.Drop();
    } catch (...) {
      if (written.Committed()) written.Restore();
      throw;
    }
  }
};

TEST_P(WriterFaultLoop, LeavesTheFolderAsBeforeOrAsAfter) {
  const TLoopParam& p = GetParam();
  TTempDir dir(Base());
  const std::filesystem::path reference = dir.Path() / "reference";
  std::filesystem::create_directory(reference);
  Make(reference, p.Case.End);
  const TFiles before = FilesIn(reference);
  try {
    Run(reference, p.Case.End);
  } catch (const std::runtime_error&) {
    ASSERT_EQ(p.Case.End, TEnd::OverTakenBack);
  }
  const TFiles after = FilesIn(reference);
  const std::string target = p.Case.End == TEnd::Compacted ? "a.img" : "t.img";
  // The target as a commit makes it (a run taken back ends without it).
  TBytes committed;
  if (p.Case.End == TEnd::OverTakenBack) {
    EXPECT_EQ(after, before);
    const std::filesystem::path done = dir.Path() / "done";
    std::filesystem::create_directory(done);
    Make(done, TEnd::OverDone);
    Run(done, TEnd::OverDone);
    committed = ReadBytes((done / target).string());
  } else {
    committed = after.at(target);
  }

  for (int n = 1;; ++n) {
    SCOPED_TRACE("call " + std::to_string(n));
    const std::filesystem::path folder = dir.Path() / ("run" + std::to_string(n));
    std::filesystem::create_directory(folder);
    Make(folder, p.Case.End);
    const TFaultedRun run = RunFailingAt(n, p.Mode, FailCode, [&] {
      try {
        Run(folder, p.Case.End);
      } catch (const TIMGError&) {
        throw;
      } catch (const std::runtime_error&) {
        EXPECT_EQ(p.Case.End, TEnd::OverTakenBack);  // the later step that fails by itself
      }
    });
    SCOPED_TRACE("call " + std::to_string(n) + " was: " + (run.Failing.empty() ? "(in the killed run)" : run.Failing));
    const bool reached = run.Reached;
    const bool failedOnKept = IsTemporaryName(FileNamePart(run.FirstFailedFile), BackupTemporaryPrefix);
    const TFiles files = FilesIn(folder);
    // One failure, and the run cleaned up after it: the files are as before
    // or as after. Only a failure in taking back or dropping the kept old
    // file leaves what a kill there leaves.
    if (p.Mode != TFaultMode::Transient || failedOnKept) {
      // Whole, old (or none, as before) or new; besides it only the
      // library's temporary files.
      const auto now = files.find(target);
      const auto old = before.find(target);
      if (now == files.end()) {
        EXPECT_TRUE(old == before.end()) << "the target is gone";
      } else {
        EXPECT_TRUE((old != before.end() && now->second == old->second) || now->second == committed)
            << "the target is neither old nor new";
      }
      for (const auto& [name, bytes] : files) {
        if (name != target && before.count(name) == 0) { EXPECT_TRUE(IsLibraryTemporary(name)) << name; }
        if (name != target && before.count(name)) { EXPECT_EQ(bytes, before.at(name)) << name; }
      }
    } else {
      EXPECT_TRUE(files == before || files == after) << "the files are neither as before nor as after the run";
    }
    if (!reached) break;
    std::filesystem::remove_all(folder);
  }
}

INSTANTIATE_TEST_SUITE_P(Calls, WriterFaultLoop, ::testing::ValuesIn(LoopParams()), LoopName);

}  // namespace
}  // namespace brisvane
