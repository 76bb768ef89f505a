// A failed disk or a cancel anywhere in the run loses no entry: the source
// archive stays byte for byte as it was, gta.dat is either the old or the new
// file, and a new archive that gta.dat does not name is not left behind.

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "archive/imgarchive.h"
#include "split/gtadat.h"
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
  bool Registered;        // gta.dat holds the new line afterwards
  bool TargetKept;        // the new archive is still there
};

bool Matches(const TFaultCase& c, TIMGOperation operation, const std::string& file) {
  if (operation != c.Operation) return false;
  return c.Contains ? file.find(c.FileTail) != std::string::npos : EndsWith(file, c.FileTail);
}

// Checks everything that must hold after a run that failed.
void ExpectNothingLost(const TGame& game, const TBytes& sourceBefore, bool registered, bool targetKept) {
  EXPECT_EQ(ReadBytes(game.Source()), sourceBefore);
  EXPECT_EQ(AsText(ReadBytes(game.GtaDat())), registered ? RegisteredGtaDat : std::string(StockGtaDat));
  EXPECT_EQ(Exists(game.Target()), targetKept);
  // No temporary file is left behind anywhere.
  std::set<std::string> expectModels{"gta3.img"};
  if (targetKept) expectModels.insert("gta3_2.img");
  EXPECT_EQ(FolderNames(game.Models()), expectModels);
  EXPECT_EQ(FolderNames(game.Path + "/data"), std::set<std::string>{"gta.dat"});
  if (!targetKept) return;
  // Whatever reached the new archive is a faithful copy of a source entry.
  std::map<std::string, TBytes> original;
  for (const auto& e : EntriesOfImage(sourceBefore)) original[LowerAscii(e.Name)] = e.Data;
  for (const auto& e : EntriesOf(game.Target())) {
    ASSERT_EQ(original.count(e.Name), 1u) << e.Name;
    const TBytes& want = original[e.Name];
    if (want.empty()) {
      EXPECT_EQ(e.Data, TBytes(SectorSize, 0)) << e.Name;
    } else {
      EXPECT_EQ(e.Data, want) << e.Name;
    }
  }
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
    SetIOFaultHook([&](TIMGOperation op, const std::string& file, std::int64_t) {
      if (Matches(c, op, file)) ++calls;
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
    SetIOFaultHook([&](TIMGOperation op, const std::string& file, std::int64_t) {
      return Matches(c, op, file) && ++seen == k ? DiskFullCode : 0;
    });
    try {
      RunSplit(Request(game), quiet);
      ADD_FAILURE() << "no error raised";
    } catch (const TIMGError& e) {
      EXPECT_EQ(e.SystemCode(), DiskFullCode) << e.what();
    }
    SetIOFaultHook(nullptr);
    ExpectNothingLost(game, before, c.Registered, c.TargetKept);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Split, FaultTest,
    ::testing::Values(
        TFaultCase{"WriteOfTheNewArchive", TIMGOperation::Write, "gta3_2.img", false, false, false},
        TFaultCase{"SyncOfTheNewArchive", TIMGOperation::Sync, "gta3_2.img", false, false, false},
        TFaultCase{"WriteOfTheNewGtaDat", TIMGOperation::Write, "gta.dat.brisvane-", true, false, false},
        TFaultCase{"SyncOfTheNewGtaDat", TIMGOperation::Sync, "gta.dat.brisvane-", true, false, false},
        // The rename may have happened before it failed: the new archive must stay.
        TFaultCase{"RenameOfTheNewGtaDat", TIMGOperation::Rename, "gta.dat.brisvane-", true, false, true},
        TFaultCase{"WriteDuringTheCompaction", TIMGOperation::Write, "IMGRebuild-", true, true, true},
        TFaultCase{"RenameDuringTheCompaction", TIMGOperation::Rename, "IMGRebuild-", true, true, true}),
    TLabelName());

TEST(SplitCancel, StopsCleanlyInTheLoopAndInTheCompaction) {
  TTempDir dir;
  const int n = static_cast<int>(FaultFixture.size());
  // Pumps 0..n-1 run in the moving loop, n..2n-1 in the compaction.
  for (const int k : {0, n - 1, n, 2 * n - 1}) {
    SCOPED_TRACE("cancel at pump " + std::to_string(k));
    const TGame game = MakeGame(dir, "game" + std::to_string(k), FaultFixture);
    const TBytes before = ReadBytes(game.Source());
    TRecordingFeedback feedback;
    feedback.OnPump = [k](int pump) {
      if (pump == k) throw TOperationCancelled();
    };
    EXPECT_THROW(RunSplit(Request(game), feedback), TOperationCancelled);
    const bool inCompaction = k >= n;
    ExpectNothingLost(game, before, inCompaction, inCompaction);
  }
}

}  // namespace
}  // namespace brisvane::test
