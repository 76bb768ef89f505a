// A split killed anywhere is known from its journal, and taken back: info
// lists it, the way back takes it back (and goes on only when gta.dat still
// names the archive), and a rerun takes it back before it splits anew. A
// way back never appends an entry gta3.img holds already with the same
// bytes, journal or none.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "archive/imgcompaction.h"
#include "archive/imglayoutwriter.h"
#include "archive/imgreader.h"
#include "archive/iofaults.h"
#include "archive/ownfiles.h"
#include "archive/tempnames.h"
#include "common/faultloop.h"
#include "common/gamereference.h"
#include "common/gameview.h"
#include "split/journal.h"
#include "split/merge.h"
#include "split/split.h"
#include "split/killpoints.h"
#include "split/split_testutil.h"

namespace brisvane::test {
namespace {

namespace fs = std::filesystem;

// Every file below a folder, by relative path, with its bytes.
std::map<std::string, TBytes> FilesOf(const std::string& root) {
  std::map<std::string, TBytes> files;
  for (const auto& item : fs::recursive_directory_iterator(fs::path(root))) {
    if (item.is_regular_file()) files[fs::relative(item.path(), root).generic_string()] = ReadBytes(item.path().string());
  }
  return files;
}

const std::vector<TFixtureEntry> Entries = {{"car.txd", 2}, {"car.dff", 1}, {"road.col", 2},
                                            {"map.ipl", 1}, {"tree.dff", 3}, {"gone.txd", 1, true}};
const std::initializer_list<TFileKind> Kinds = {TFileKind::Txd, TFileKind::Dff, TFileKind::Col};

TGame NewArchiveGame(const TTempDir& dir, const std::string& name) { return MakeGame(dir, name, Entries); }

// gta3_2.img exists already, and gta.dat does not name it.
TGame ExistingArchiveGame(const TTempDir& dir, const std::string& name) {
  const TGame game = MakeGame(dir, name, Entries);
  WriteBytes(game.Target(), BuildImage({{"own.dff", 1}, {"car.txd", 3}}, 300));
  return game;
}

struct TKillCase {
  const char* Label;
  std::function<TGame(const TTempDir&, const std::string&)> Make;
  std::function<TAt()> At;
  bool Complete = false;  // the kill came after gta3.img's replacement
};

const std::vector<TKillCase> KillCases = {
    {"WhileCopying", NewArchiveGame, WhileCopying},
    {"BeforeRegistering", NewArchiveGame, BeforeRegistering},
    {"RightAfterRegistering", NewArchiveGame, RightAfterRegistering},
    {"AnExistingArchiveReplacedBeforeRegistering", ExistingArchiveGame, BeforeRegistering},
    {"AnExistingArchiveRightAfterRegistering", ExistingArchiveGame, RightAfterRegistering},
    {"RightAfterGta3WasReplaced", NewArchiveGame, RightAfterGta3WasReplaced, true},
};

void PrintTo(const TKillCase& c, std::ostream* out) { *out << c.Label; }

void Split(const TGame& game) {
  TNullFeedback quiet;
  RunSplit(Request(game, Kinds), quiet);
}

class StoppedSplitTest : public ::testing::TestWithParam<TKillCase> {
 protected:
  // Ends a split of Game as a kill would, where the case says.
  void KillSplit(const TGame& game) {
#ifdef _WIN32
    (void)game;
    GTEST_SKIP() << "a kill needs fork";
#else
    ASSERT_TRUE(KilledWhere(GetParam().At(), [&game] { Split(game); })) << "the kill never came";
#endif
  }
};

TEST_P(StoppedSplitTest, IsKnownAndTakenBackByTheWayBackAndByARerun) {
  const TKillCase& c = GetParam();
  TTempDir dir;
  // What a clean split leaves, and the folder before it.
  const TGame clean = c.Make(dir, "clean");
  const std::map<std::string, TBytes> before = FilesOf(clean.Path);
  const TGameLoad viewBefore = GameLoad(clean.Path);
  Split(clean);
  const std::map<std::string, TBytes> after = FilesOf(clean.Path);

  const TGame killed = c.Make(dir, "killed");
  KillSplit(killed);
  if (IsSkipped() || HasFatalFailure()) return;
  // The game loads what it loaded.
  EXPECT_EQ(LoadDifference(viewBefore, GameLoad(killed.Path), TLoadLeeway{true, true}), "");
  // info's list.
  const std::vector<TStoppedSplit> stopped = StoppedSplits(killed.Path);
  ASSERT_EQ(stopped.size(), 1u);
  EXPECT_EQ(stopped[0].Archive, DefaultArchiveName);
  EXPECT_FALSE(stopped[0].Held);
  EXPECT_EQ(stopped[0].State, c.Complete ? TSplitState::Complete : TSplitState::Unfinished);
  // The split's preview says it takes it back first.
  if (!c.Complete) {
    EXPECT_EQ(PlanSplit(Request(killed, Kinds)).StoppedSplit, TSettled::TookBack);
  }

  // The way back, on a copy.
  const TGame merged{(dir.Path() / "merged").string()};
  fs::copy(killed.Path, merged.Path, fs::copy_options::recursive);
  const TMergePlan plan = PlanMerge({merged.Path, ""});
  EXPECT_EQ(plan.StoppedSplitFirst, !c.Complete);
  TNullFeedback quiet;
  const TMergeResult back = RunMerge({merged.Path, ""}, quiet);
  EXPECT_EQ(back.Outcome, TMergeOutcome::Done);
  EXPECT_TRUE(StoppedSplits(merged.Path).empty());
  if (c.Complete) {
    EXPECT_EQ(back.StoppedSplit, TSettled::Finished);
    EXPECT_FALSE(back.OnlyStoppedSplit);
    EXPECT_EQ(LoadDifference(viewBefore, GameLoad(merged.Path)), "");
    EXPECT_EQ(FolderNames(merged.Models()), std::set<std::string>{"gta3.img"});
  } else {
    // Every file as before the split, byte for byte: gta3.img did not grow.
    EXPECT_EQ(back.StoppedSplit, TSettled::TookBack);
    EXPECT_TRUE(back.OnlyStoppedSplit);
    EXPECT_EQ(FilesOf(merged.Path), before);
  }

  // A rerun with another kind, on a copy: the stopped split's copies do not
  // stay beside their entries in gta3.img.
  if (!c.Complete) {
    const TGame other{(dir.Path() / "other").string()};
    fs::copy(killed.Path, other.Path, fs::copy_options::recursive);
    const TSplitResult result = RunSplit(Request(other, {TFileKind::Dff}), quiet);
    EXPECT_EQ(result.StoppedSplit, TSettled::TookBack);
    EXPECT_EQ(LoadDifference(viewBefore, GameLoad(other.Path), TLoadLeeway{false, true}), "");
    const auto source = LiveContents({other.Source()});
    for (const auto& entry : LiveContents({other.Target()})) {
      EXPECT_EQ(source.count(entry), 0u) << entry.first << " is held by both archives";
    }
  }

  // A rerun of the split: as the clean one leaves the folder.
  try {
    Split(killed);
    EXPECT_FALSE(c.Complete);
  } catch (const TRunError& error) {
    // A split completed already: nothing is left to move.
    EXPECT_TRUE(c.Complete) << error.what();
    EXPECT_EQ(error.Kind(), TRunErrorKind::NothingToMove);
  }
  EXPECT_EQ(FilesOf(killed.Path), after);
}

INSTANTIATE_TEST_SUITE_P(Kills, StoppedSplitTest, ::testing::ValuesIn(KillCases), TLabelName());

// A way back of an archive whose entries gta3.img holds already (a split an
// earlier version ran was killed after registering it, and left no
// journal): those are not appended again, the archive's others are.
TEST(MergeCopies, AnEntryGta3HoldsWithTheSameBytesIsNotAppendedAgain) {
  TTempDir dir;
  const TGame game = MakeGame(dir, "game", Entries, "IMG MODELS\\GTA3_2.IMG\r\n" + std::string(StockGtaDat));
  const std::string extra = (dir.Path() / "extra.img").string();
  // tree.dff of other bytes, which the game streams from gta3_2.img today.
  WriteBytes(extra, BuildImage({{"bridge.dff", 2}, {"tree.dff", 3}}, 700));
  {
    TIMGReader source(game.Source());
    TIMGReader other(extra);
    std::vector<TLayoutItem> items;
    for (const TLayoutItem& item : TCompaction::LiveOrder(source)) {
      const std::string name = EntryName(item.Entry);
      if (name == "car.txd" || name == "car.dff" || name == "road.col") items.push_back(item);
    }
    for (const TLayoutItem& item : TCompaction::LiveOrder(other)) items.push_back(item);
    TNullFeedback none;
    TLayoutWriter(game.Target()).Write(items, none, TPhase::Moving, DefaultArchiveName).CommitNew();
  }
  const TGameLoad view = GameLoad(game.Path);
  const std::size_t liveBefore = LiveContents({game.Source()}).size();
  TNullFeedback quiet;
  const TMergeResult result = RunMerge({game.Path, ""}, quiet);
  EXPECT_EQ(result.Moved, 5);
  EXPECT_EQ(result.StoppedSplit, TSettled::None);
  // road.col was loaded twice, from the same bytes; now once.
  EXPECT_EQ(LoadDifference(view, GameLoad(game.Path), TLoadLeeway{true, false}), "");
  // bridge.dff and the other tree.dff came in; no name is there twice with the same bytes.
  const auto live = LiveContents({game.Source()});
  EXPECT_EQ(live.size(), liveBefore + 2);
  std::set<std::pair<std::string, TBytes>> once;
  for (const auto& [name, bytes] : live) EXPECT_TRUE(once.insert({LowerAscii(name), bytes}).second) << name;
}

}  // namespace
}  // namespace brisvane::test
