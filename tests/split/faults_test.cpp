// A failed disk or a cancel anywhere in the run changes no file: the source
// archive stays byte for byte as it was, gta.dat too, and the new archive is
// removed again (the loops of faultloop_test.cpp fail every call in turn).

#include <gtest/gtest.h>

#include <cerrno>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "archive/imgwriter.h"
#include "game/gtadatedit.h"
#include "split/merge.h"
#include "split/split.h"
#include "split/split_testutil.h"

namespace brisvane::test {
namespace {

const std::vector<TFixtureEntry> FaultFixture = {
    {"a.txd", 3}, {"b.dff", 1}, {"C.TXD", 1}, {"d.txd", 0}, {"e.col", 2},
    {"f.txd", 2}, {"g.txd", 1}, {"h.ipl", 1}, {"i.txd", 4}, {"j.dff", 1},
};

const std::string RegisteredGtaDat = std::string("IMG MODELS\\GTA3_2.IMG\r\n") + StockGtaDat;

bool EndsWith(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

struct TFaultCase {
  const char* Label;
  TIMGOperation Operation;
  std::string FileTail;  // the failing call's file ends with this ("" = any file)
  bool Contains = false;  // match FileTail anywhere in the name instead
};

// A call of the case. Starting the write-back is left out: its failure is
// the flush's to report.
bool Matches(const TFaultCase& c, TSystemCall call, TIMGOperation operation, const std::string& file) {
  if (call == TSystemCall::StartWriteback || operation != c.Operation) return false;
  return c.Contains ? file.find(c.FileTail) != std::string::npos : EndsWith(file, c.FileTail);
}

// Checks everything that must hold after a run that failed: every file as it was.
void ExpectNothingChanged(const TGame& game, const TBytes& sourceBefore) {
  EXPECT_EQ(ReadBytes(game.Source()), sourceBefore);
  EXPECT_EQ(AsText(ReadBytes(game.GtaDat())), std::string(StockGtaDat));
  // No new archive, and no temporary file is left behind anywhere.
  EXPECT_EQ(FolderNames(game.Models()), std::set<std::string>{"gta3.img"});
  EXPECT_EQ(FolderNames(game.Path + "/data"), std::set<std::string>{"gta.dat"});
}

class FaultTest : public ::testing::TestWithParam<TFaultCase> {};

TEST_P(FaultTest, LosesNoEntryWhereverTheCallFails) {
  const TFaultCase& c = GetParam();
  TFaultHookGuard guard;
  TTempDir dir;
  TNullFeedback quiet;

  // A clean run counts the calls that can fail.
  int calls = 0;
  {
    const TGame dry = MakeGame(dir, "dry", FaultFixture);
    SetSystemCallHook([&](TSystemCall call, TIMGOperation op, const std::string& file, std::int64_t) {
      if (Matches(c, call, op, file)) ++calls;
      return 0;
    });
    ASSERT_EQ(RunSplit(Request(dry), quiet).Outcome, TSplitOutcome::Done);
    SetIOFaultHook(nullptr);
  }
  ASSERT_GT(calls, 0);

  std::set<int> failAt{1, (calls + 1) / 2, calls};
  for (const int k : failAt) {
    SCOPED_TRACE("failing call " + std::to_string(k) + " of " + std::to_string(calls));
    const TGame game = MakeGame(dir, "game" + std::to_string(k), FaultFixture);
    const TBytes before = ReadBytes(game.Source());
    int seen = 0;
    SetSystemCallHook([&](TSystemCall call, TIMGOperation op, const std::string& file, std::int64_t) {
      return Matches(c, call, op, file) && ++seen == k ? DiskFullCode : 0;
    });
    try {
      RunSplit(Request(game), quiet);
      ADD_FAILURE() << "no error raised";
    } catch (const TIMGError& e) {
      EXPECT_EQ(e.SystemCode(), DiskFullCode) << e.what();
    }
    SetIOFaultHook(nullptr);
    ExpectNothingChanged(game, before);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Split, FaultTest,
    ::testing::Values(
        // The new archive is written under a temporary name and takes its own only whole.
        TFaultCase{"WriteOfTheNewArchive", TIMGOperation::Write, "IMGNew-", true},
        TFaultCase{"SyncOfTheNewArchive", TIMGOperation::Sync, "IMGNew-", true},
        TFaultCase{"RenameOfTheNewArchive", TIMGOperation::Rename, "IMGNew-", true},
        TFaultCase{"WriteOfTheNewGtaDat", TIMGOperation::Write, "gta.dat.brisvane-", true},
        TFaultCase{"SyncOfTheNewGtaDat", TIMGOperation::Sync, "gta.dat.brisvane-", true},
        TFaultCase{"RenameOfTheNewGtaDat", TIMGOperation::Rename, "gta.dat.brisvane-", true},
        TFaultCase{"WriteDuringTheCompaction", TIMGOperation::Write, "IMGRebuild-", true},
        TFaultCase{"RenameDuringTheCompaction", TIMGOperation::Rename, "IMGRebuild-", true}),
    TLabelName());

#ifndef _WIN32
// (Windows renames write-through: no folder flush of its own.)
// A file put in place whose folder then fails to flush (EIO) has its name,
// but not durably: a run that fails there takes it back like any other step,
// so no empty new archive, and no merge's record that would refuse the next
// split, is left.
TEST(FolderFlush, AFailureRightAfterTheRenameLeavesNoFileBehind) {
  TFaultHookGuard guard;
  TTempDir dir;
  TNullFeedback quiet;
  const auto failFirstFolderFlush = [](const TGame& game) {
    auto failed = std::make_shared<bool>(false);
    SetSystemCallHook([models = game.Models(), failed](TSystemCall call, TIMGOperation, const std::string& file,
                                                        std::int64_t) {
      if (call != TSystemCall::FlushFolder || file != models || *failed) return 0;
      *failed = true;
      return EIO;
    });
  };

  // The new archive's creation.
  const TGame split = MakeGame(dir, "split", FaultFixture);
  const TBytes before = ReadBytes(split.Source());
  failFirstFolderFlush(split);
  EXPECT_THROW(RunSplit(Request(split), quiet), TIMGError);
  SetSystemCallHook(nullptr);
  ExpectNothingChanged(split, before);

  // The merge's record, written before anything else.
  const TGame merge = MakeGame(dir, "merge", FaultFixture);
  ASSERT_EQ(RunSplit(Request(merge), quiet).Outcome, TSplitOutcome::Done);
  const std::set<std::string> splitFiles = FolderNames(merge.Models());
  failFirstFolderFlush(merge);
  EXPECT_THROW(RunMerge(TMergeRequest{merge.Path, ""}, quiet), TIMGError);
  SetSystemCallHook(nullptr);
  EXPECT_EQ(FolderNames(merge.Models()), splitFiles);
  EXPECT_EQ(RunSplit(Request(merge, {TFileKind::Dff}), quiet).Outcome, TSplitOutcome::Done);
}

// Once gta3.img is replaced the split is complete: a failure then (the
// folder's flush after the rename, EIO, and every flush after it) is no
// failed split. The run says it is done but unconfirmed on disk, and a rerun
// finds it complete.
TEST(FolderFlush, AFailureAfterGta3ImgsReplacementIsADoneSplitNotYetDurable) {
  TFaultHookGuard guard;
  TTempDir dir;
  TNullFeedback quiet;
  const TGame clean = MakeGame(dir, "clean", FaultFixture);
  RunSplit(Request(clean), quiet);
  const TGame game = MakeGame(dir, "game", FaultFixture);
  bool replaced = false;
  SetSystemCallHook([&](TSystemCall call, TIMGOperation, const std::string& file, std::int64_t) {
    if (call == TSystemCall::Rename && file.find(RebuildTemporaryPrefix) != std::string::npos) replaced = true;
    return replaced && call == TSystemCall::FlushFolder ? EIO : 0;
  });
  const TSplitResult result = RunSplit(Request(game), quiet);
  SetSystemCallHook(nullptr);
  EXPECT_TRUE(replaced);
  EXPECT_EQ(result.Outcome, TSplitOutcome::Done);
  EXPECT_TRUE(result.Unconfirmed);
  EXPECT_EQ(ReadBytes(game.Source()), ReadBytes(clean.Source()));
  EXPECT_EQ(ReadBytes(game.Target()), ReadBytes(clean.Target()));
  EXPECT_EQ(ReadBytes(game.GtaDat()), ReadBytes(clean.GtaDat()));
  // Nothing is left to move: the rerun refuses, and leaves no file of its own.
  EXPECT_EQ(RunErrorOf([&] { RunSplit(Request(game), quiet); }), RunErrorOf(TRunErrorKind::NothingToMove, ""));
  EXPECT_EQ(FolderNames(game.Models()), FolderNames(clean.Models()));
}
#endif

// A name matched ignoring letter case is looked up in the folder's listing.
// A listing the system fails (EIO) tells nothing: taken for an empty folder,
// it hid gta_int.img, which holds shared.txd too, and the split moved
// shared.txd behind it. The run is refused instead, and nothing changes.
TEST(FolderListing, ThatFailsIsNoEmptyFolder) {
  TFaultHookGuard guard;
  TTempDir dir;
  const TGame game = MakeGame(dir, "game", {{"shared.txd", 1}, {"own.txd", 1}, {"b.dff", 1}});
  WriteBytes(game.Models() + "/gta_int.img", BuildImage({{"SHARED.TXD", 2}}, 100));
  const auto before = TreeState(game.Path);
  int listings = 0;
  SetSystemCallHook([&](TSystemCall call, TIMGOperation, const std::string&, std::int64_t) {
    return call == TSystemCall::ReadFolder && ++listings == 1 ? DiskFullCode : 0;
  });
  TNullFeedback quiet;
  try {
    RunSplit(Request(game), quiet);
    ADD_FAILURE() << "not refused";
  } catch (const TIMGError& e) {
    EXPECT_EQ(e.Operation(), TIMGOperation::Read) << e.what();
    EXPECT_EQ(e.SystemCode(), DiskFullCode) << e.what();
  }
  SetSystemCallHook(nullptr);
  EXPECT_GT(listings, 0) << "no folder was listed";
  EXPECT_EQ(TreeState(game.Path), before);
}

// Every file below a folder with its bytes.
std::map<std::string, TBytes> BytesOf(const std::string& root) {
  std::map<std::string, TBytes> files;
  for (auto& [path, state] : TreeState(root)) files[path] = std::move(state.Bytes);
  return files;
}

// A stop is looked for at every pump: in the moving loop, in the
// compaction (one per run of data it copies), and after each step that
// follows up to gta3.img's replacement (the new archive flushed, gta.dat
// registered, the compacted copy flushed). Each of those takes everything
// back. The last pump comes once gta3.img is replaced: too late to stop,
// the split is complete and says so.
TEST(SplitCancel, StopsCleanlyUntilGta3ImgIsReplacedAndThenSaysItCameTooLate) {
  TTempDir dir;
  int pumps = 0;
  std::map<std::string, TBytes> after;
  {
    const TGame game = MakeGame(dir, "counted", FaultFixture);
    TRecordingFeedback feedback;
    feedback.OnPump = [&pumps](int) { ++pumps; };
    EXPECT_FALSE(RunSplit(Request(game), feedback).StopCameTooLate);
    after = BytesOf(game.Path);
  }
  // the copies pump once per run of data they copy, then come the three
  // steps and the last pump
  ASSERT_GE(pumps, 6);
  for (int k = 0; k < pumps; ++k) {
    SCOPED_TRACE("stop at pump " + std::to_string(k));
    const TGame game = MakeGame(dir, "game" + std::to_string(k), FaultFixture);
    const TBytes before = ReadBytes(game.Source());
    TRecordingFeedback feedback;
    feedback.OnPump = [k](int pump) {
      if (pump >= k) throw TOperationCancelled();  // asked for once, the stop stands
    };
    if (k + 1 < pumps) {
      EXPECT_THROW(RunSplit(Request(game), feedback), TOperationCancelled);
      ExpectNothingChanged(game, before);
    } else {
      EXPECT_TRUE(RunSplit(Request(game), feedback).StopCameTooLate);
      EXPECT_EQ(BytesOf(game.Path), after);
    }
  }
}

// A stop during a system call, as Ctrl+C comes while the disk works: while
// gta3.img's compacted copy is flushed it is honoured (everything taken
// back); while the copy is renamed into gta3.img's place, or after, it is
// too late, and said so. The way back likewise.
TEST(SplitCancel, AStopDuringTheLastStepsIsHonouredOrAnswered) {
  struct TCase {
    const char* Label;
    TSystemCall Call;  // the stop comes during the first such call on the compacted copy
    bool Merge;
    bool Honoured;
  };
  for (const TCase c : {TCase{"split, copy flushed", TSystemCall::Flush, false, true},
                        TCase{"split, copy renamed", TSystemCall::Rename, false, false},
                        TCase{"merge, copy flushed", TSystemCall::Flush, true, true},
                        TCase{"merge, copy renamed", TSystemCall::Rename, true, false}}) {
    SCOPED_TRACE(c.Label);
    TFaultHookGuard guard;
    TTempDir dir;
    TNullFeedback quiet;
    const TGame game = MakeGame(dir, "game", FaultFixture);
    if (c.Merge) {
      ASSERT_EQ(RunSplit(Request(game), quiet).Outcome, TSplitOutcome::Done);
    }
    const auto before = BytesOf(game.Path);
    bool stop = false;
    SetSystemCallHook([&](TSystemCall call, TIMGOperation, const std::string& file, std::int64_t) {
      if (call == c.Call && file.find(RebuildTemporaryPrefix) != std::string::npos) stop = true;
      return 0;
    });
    TRecordingFeedback feedback;
    feedback.OnPump = [&stop](int) {
      if (stop) throw TOperationCancelled();
    };
    bool tooLate = false;
    try {
      tooLate = c.Merge ? RunMerge(TMergeRequest{game.Path, ""}, feedback).StopCameTooLate
                        : RunSplit(Request(game), feedback).StopCameTooLate;
      EXPECT_FALSE(c.Honoured) << "not stopped";
    } catch (const TOperationCancelled&) {
      EXPECT_TRUE(c.Honoured) << "stopped although gta3.img was replaced";
      EXPECT_EQ(BytesOf(game.Path), before);
    }
    SetSystemCallHook(nullptr);
    EXPECT_TRUE(stop) << "the call never came";
    EXPECT_EQ(tooLate, !c.Honoured);
  }
}

}  // namespace
}  // namespace brisvane::test
