// Tidy: every archive the game loads that it streams otherwise than it looks
// is laid out afresh; what the game streams for every name stays, checked
// with the tests' own reference of the game (common/gamereference.h), and
// every entry's bytes stay. Refused, failed, stopped and killed runs: each
// archive as it was or tidied, and a rerun finishes the job.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "archive/imgerror.h"
#include "archive/imgreader.h"
#include "archive/iofaults.h"
#include "common/damaged.h"
#include "common/faultloop.h"
#include "common/gamefolder.h"
#include "common/gamereference.h"
#include "archive/ownfiles.h"
#include "split/journal.h"
#include "split/records.h"
#include "split/runerror.h"
#include "split/split_testutil.h"
#include "split/tidy.h"

namespace brisvane::test {
namespace {

namespace fs = std::filesystem;

// A folder in memory where the system has one: the runs flush their files.
fs::path FastFolder() {
  std::error_code ec;
  return fs::is_directory("/dev/shm", ec) ? fs::path("/dev/shm") : fs::temp_directory_path();
}

// Every entry's name and data of the archives of a folder, removed slots left out.
using TData = std::multiset<std::pair<std::string, TBytes>>;

TData DataOf(const std::vector<std::string>& archives) {
  TData data;
  for (const std::string& path : archives) {
    for (const TStoredEntry& e : EntriesOf(path)) {
      if (e.Offset != 0) data.insert({e.Name, e.Data});
    }
  }
  return data;
}

// A game whose gta3.img and gta_int.img an editor damaged (the damage of
// Case in gta3.img, a gap in gta_int.img), and an archive gta.dat names
// that the game streams as it looks.
struct TTidyGame {
  TGame Game;
  std::vector<std::string> Archives;  // the files of the game's archives
};

TTidyGame DamagedGame(const TTempDir& dir, const std::string& name, std::size_t damage) {
  TTidyGame t{MakeGame(dir, name, {}, "IMG MODELS\\CLEAN.IMG\r\n"), {}};
  WriteBytes(t.Game.Source(), DamagedImage(EditorDamage()[damage]));
  WriteBytes(t.Game.Models() + "/gta_int.img", MakeImage({{1, 1, "int.txd"}, {3, 2, "int.dff"}}, 5));
  WriteBytes(t.Game.Models() + "/clean.img", BuildImage({{"clean.txd", 1}, {"clean.dff", 1}}, 40));
  t.Archives = {t.Game.Source(), t.Game.Models() + "/gta_int.img", t.Game.Models() + "/clean.img"};
  return t;
}

// The temporary files a run could leave.
std::vector<std::string> TemporaryFiles(const TGame& game) {
  std::vector<std::string> found;
  for (const std::string& name : FolderNames(game.Models())) {
    if (name.rfind("IMG", 0) == 0 && name.size() > 8 && name.substr(name.size() - 4) == ".tmp") found.push_back(name);
  }
  return found;
}

TTidyResult Tidy(const TGame& game, const std::string& archive = {}) {
  TNullFeedback quiet;
  return RunTidy(TTidyRequest{game.Path, archive}, quiet);
}

// Whether an archive has nothing the tidy mends left (entries of size 0 stay).
bool Mended(const TArchiveCheck& c) {
  return c.Streaming->Broken.empty() && c.Streaming->HeldBetween.empty() && c.RemovedSlots == 0 &&
         c.Room.Unreferenced == 0;
}

class TidyDamageTest : public ::testing::TestWithParam<std::size_t> {};

TEST_P(TidyDamageTest, MendsWhatEditorsLeaveAndKeepsWhatTheGameFinds) {
  TTempDir dir;
  const TTidyGame t = DamagedGame(dir, "game", GetParam());
  const TGameLoad before = GameLoad(t.Game.Path);
  const TData data = DataOf(t.Archives);
  const TBytes clean = ReadBytes(t.Archives[2]);
  const TTidyResult result = Tidy(t.Game);
  ASSERT_EQ(result.Outcome, TTidyOutcome::Done);
  // gta3.img (but for a placeholder of size 0, which the game reads as it looks) and gta_int.img.
  EXPECT_EQ(result.Rewritten(), EditorDamage()[GetParam()].Label == std::string("EntryOfSizeZero") ? 1 : 2);
  const TGameLoad after = GameLoad(t.Game.Path);
  EXPECT_EQ(LoadDifference(before, after), "");
  for (const std::string& path : t.Archives) EXPECT_EQ(after.BrokenIn(path), 0) << path;
  EXPECT_EQ(DataOf(t.Archives), data) << "every entry with its bytes, the removed slots' none";
  EXPECT_EQ(ReadBytes(t.Archives[2]), clean) << "an archive streamed as it looks stays as it is";
  EXPECT_TRUE(TemporaryFiles(t.Game).empty());
  for (const TArchiveCheck& c : CheckGame(t.Game.Path).Checks) {
    if (c.State == TArchiveState::Ok && c.Streaming) {
      EXPECT_TRUE(Mended(c));
    }
  }
  // A second run has nothing to do.
  AgeTree(t.Game.Path);
  const auto tidied = TreeState(t.Game.Path);
  EXPECT_EQ(Tidy(t.Game).Rewritten(), 0);
  EXPECT_EQ(TreeState(t.Game.Path), tidied);
}

INSTANTIATE_TEST_SUITE_P(Damage, TidyDamageTest, ::testing::Range<std::size_t>(0, EditorDamage().size()),
                         [](const auto& row) { return EditorDamage()[row.param].Label; });

TEST(Tidy, ThePlanSaysWhatTheRunDoesAndWritesNothing) {
  TTempDir dir;
  const TTidyGame t = DamagedGame(dir, "game", 0);
  AgeTree(t.Game.Path);
  const auto before = TreeState(t.Game.Path);
  const TTidyPlan plan = PlanTidy(TTidyRequest{t.Game.Path, {}});
  EXPECT_EQ(TreeState(t.Game.Path), before);
  ASSERT_EQ(plan.Archives.size(), 3u);
  EXPECT_EQ(plan.Archives[0].BrokenLinks, 2);
  EXPECT_EQ(plan.Archives[0].GapBytes, 2048);
  EXPECT_TRUE(plan.Archives[1].Rewritten);
  EXPECT_FALSE(plan.Archives[2].Rewritten);
  const TTidyResult result = Tidy(t.Game);
  ASSERT_EQ(result.Archives.size(), plan.Archives.size());
  for (std::size_t i = 0; i < plan.Archives.size(); ++i) {
    EXPECT_EQ(result.Archives[i].Rewritten, plan.Archives[i].Rewritten);
    EXPECT_EQ(result.Archives[i].BytesAfter, plan.Archives[i].BytesAfter);
    EXPECT_EQ(static_cast<std::int64_t>(fs::file_size(t.Archives[i])), plan.Archives[i].BytesAfter);
  }
  EXPECT_EQ(plan.BytesWritten, plan.Archives[0].BytesAfter + plan.Archives[1].BytesAfter);
}

TEST(Tidy, OnlyTheArchiveAskedFor) {
  TTempDir dir;
  const TTidyGame t = DamagedGame(dir, "game", 0);
  const TBytes gta3 = ReadBytes(t.Game.Source());
  const TTidyResult result = Tidy(t.Game, "GTA_INT.IMG");
  ASSERT_EQ(result.Archives.size(), 1u);
  EXPECT_EQ(result.Archives[0].Name, "MODELS\\GTA_INT.IMG");
  EXPECT_TRUE(result.Archives[0].Rewritten);
  EXPECT_EQ(ReadBytes(t.Game.Source()), gta3);
  EXPECT_EQ(Tidy(t.Game, "models\\clean.img").Rewritten(), 0);  // the game's path of it, letter case aside

  AgeTree(t.Game.Path);
  const auto before = TreeState(t.Game.Path);
  EXPECT_EQ(RunErrorOf([&] { Tidy(t.Game, "none.img"); }), RunErrorOf(TRunErrorKind::NoSuchArchive, ""));
  EXPECT_EQ(TreeState(t.Game.Path), before);
}

TEST(Tidy, LeavesWhatItCannotReadAndNamesIt) {
  TTempDir dir;
  const TGame game = MakeGame(dir, "game", {{"a.txd", 1}}, "IMG MODELS\\ENH.IMG\r\nIMG MODELS\\OLD.IMG\r\n");
  WriteBytes(game.Target("enh.img"), MakeImage({}, 1, 0, 0x46524556));  // "VERF"
  WriteBytes(game.Target("old.img"), TBytes(2048, 7));
  WriteBytes(game.Target("old.dir"), TBytes(32, 0));
  AgeTree(game.Path);
  const auto before = TreeState(game.Path);
  const TTidyResult result = Tidy(game);
  EXPECT_EQ(TreeState(game.Path), before);
  std::vector<TArchiveState> states;
  for (const TTidyArchive& a : result.Archives) states.push_back(a.State);
  EXPECT_EQ(states, (std::vector<TArchiveState>{TArchiveState::Ok, TArchiveState::Missing, TArchiveState::Enhanced,
                                                TArchiveState::Version1}));
}

TEST(Tidy, RefusesBeforeItWrites) {
  TTempDir dir;
  const TTidyGame t = DamagedGame(dir, "game", 0);
  AgeTree(t.Game.Path);
  const auto before = TreeState(t.Game.Path);
  {
    // Less room than the copies take.
    struct TGuard {
      ~TGuard() { SetFreeSpaceHook(nullptr); }
    } guard;
    SetFreeSpaceHook([](const std::string&) { return std::optional<std::int64_t>(4096); });
    EXPECT_EQ(RunErrorOf([&] { Tidy(t.Game); }), RunErrorOf(TRunErrorKind::NoRoomOnDisk, "18432"));
    EXPECT_EQ(RunErrorOf([&] { PlanTidy(TTidyRequest{t.Game.Path, {}}); }),
              RunErrorOf(TRunErrorKind::NoRoomOnDisk, "18432"));
  }
  EXPECT_EQ(TreeState(t.Game.Path), before);
  {
    // gta_int.img held by another program: gta3.img is not touched either.
    const TIMGReader held(t.Archives[1], THold::Exclusive);
    try {
      Tidy(t.Game);
      ADD_FAILURE() << "not refused";
    } catch (const TIMGError& e) {
      std::string file = e.File();
      std::transform(file.begin(), file.end(), file.begin(), [](unsigned char c) { return std::tolower(c); });
      EXPECT_NE(file.find("gta_int.img"), std::string::npos) << e.what();
    }
  }
  EXPECT_EQ(TreeState(t.Game.Path), before);
}

TEST(Tidy, RefusesAnArchiveItsNewLayoutWouldTakeTo2GiB) {
  // Seventeen entries of 65,535 sectors that an editor left over the same
  // sectors: laid out one after another they would take 2 GiB and more.
  TTempDir dir;
  const TGame game = MakeGame(dir, "game", {}, "");
  std::vector<TRawEntry> entries;
  for (int i = 0; i < 17; ++i) {
    std::string name = "e";
    name.append(std::to_string(i)).append(".txd");
    entries.push_back({1, MaxEntrySectors, name});
  }
  WriteBytes(game.Source(), MakeImage(entries, 1));
  fs::resize_file(game.Source(), static_cast<std::uintmax_t>(MaxEntrySectors + 1) * SectorSize);  // sparse
  AgeTree(game.Path);
  const auto before = TreeState(game.Path);
  for (const bool dryRun : {true, false}) {
    SCOPED_TRACE(dryRun);
    try {
      if (dryRun) {
        PlanTidy(TTidyRequest{game.Path, {}});
      } else {
        Tidy(game);
      }
      ADD_FAILURE() << "not refused";
    } catch (const TIMGError& e) {
      EXPECT_EQ(e.Kind(), TIMGErrorKind::TooLarge);
    }
  }
  EXPECT_EQ(TreeState(game.Path), before);
}

// A split or merge stopped and not settled: the tidy waits for it, as its
// journal or record knows its archives by their directories.
TEST(Tidy, WaitsForAStoppedSplitOrMerge) {
  for (const bool split : {true, false}) {
    SCOPED_TRACE(split);
    TTempDir dir;
    const TTidyGame t = DamagedGame(dir, "game", 0);
    // A temporary file a killed run left: a refused tidy leaves it too.
    WriteBytes(t.Game.Models() + "/IMGRebuild-00000000000000aa.tmp", TBytes(4096, 0));
    if (split) {
      WriteBytes(t.Game.Models() + "/gta3_2.img" + SplitJournalSuffix, AsBytes(JournalText({"gta3_2.img", {}})));
    } else {
      WriteBytes(t.Game.Models() + "/old.img" + MergeRecordSuffix, AsBytes(MergeRecordText({"old.img", 3})));
    }
    AgeTree(t.Game.Path);
    const auto before = TreeState(t.Game.Path);
    const TRunErrorKind kind = split ? TRunErrorKind::TidyAfterSplit : TRunErrorKind::TidyAfterMerge;
    EXPECT_EQ(RunErrorOf([&] { PlanTidy(TTidyRequest{t.Game.Path, {}}); }), RunErrorOf(kind, ""));
    EXPECT_EQ(RunErrorOf([&] { Tidy(t.Game); }), RunErrorOf(kind, ""));
    EXPECT_EQ(TreeState(t.Game.Path), before);
  }
}

// A feedback that stops the run at its Nth pump.
struct TStopAt final : IFeedback {
  int At;
  int Pumps = 0;
  explicit TStopAt(int at) : At(at) {}
  void BeginPhase(TPhase, const std::string&, std::int32_t) override {}
  void SetDone(std::int32_t) override {}
  void PumpEvents() override {
    if (++Pumps == At) throw TOperationCancelled();
  }
};

TEST(Tidy, AStopPutsEveryArchiveBack) {
  for (int at = 1;; ++at) {
    SCOPED_TRACE(at);
    TTempDir dir;
    const TTidyGame t = DamagedGame(dir, "game", 0);
    const auto before = TreeState(t.Game.Path);
    TStopAt stop(at);
    bool stopped = false;
    try {
      RunTidy(TTidyRequest{t.Game.Path, {}}, stop);
    } catch (const TOperationCancelled&) {
      stopped = true;
    }
    if (!stopped) break;  // no pump left to stop at
    std::map<std::string, TBytes> now, then;
    for (const auto& [path, state] : TreeState(t.Game.Path)) now[path] = state.Bytes;
    for (const auto& [path, state] : before) then[path] = state.Bytes;
    EXPECT_EQ(now, then);
    ASSERT_LT(at, 100);
  }
}

// Every call of the run fails in turn, once, from then on, and (POSIX) as a
// kill: the game streams every name as before and no entry's data is lost,
// each archive is as it was or tidied, and a rerun leaves every archive
// tidied and no temporary file.
class TidyFaultLoopTest : public ::testing::TestWithParam<TFaultMode> {};

TEST_P(TidyFaultLoopTest, EveryCallFailsInTurnAndThePromiseHolds) {
  const TFaultMode mode = GetParam();
  TTempDir fast(FastFolder());
  const TTidyGame model = DamagedGame(fast, "model", 2);
  const TGameLoad view = GameLoad(model.Game.Path);
  const TData data = DataOf(model.Archives);
  std::vector<TBytes> original, tidied;
  for (const std::string& path : model.Archives) original.push_back(ReadBytes(path));
  Tidy(model.Game);
  for (const std::string& path : model.Archives) tidied.push_back(ReadBytes(path));

  for (int n = 1;; ++n) {
    SCOPED_TRACE(n);
    TTempDir dir(FastFolder());
    const TTidyGame t = DamagedGame(dir, "game", 2);
    bool failed = false;
    const TFaultedRun run = RunFailingAt(n, mode, DiskFullCode, [&] {
      try {
        Tidy(t.Game);
      } catch (...) {
        failed = true;
        throw;
      }
    });
    EXPECT_EQ(LoadDifference(view, GameLoad(t.Game.Path)), "") << run.Failing;
    EXPECT_EQ(DataOf(t.Archives), data) << run.Failing;
    std::size_t asBefore = 0, asTidied = 0;
    for (std::size_t i = 0; i < t.Archives.size(); ++i) {
      const TBytes now = ReadBytes(t.Archives[i]);
      EXPECT_TRUE(now == original[i] || now == tidied[i]) << t.Archives[i] << " after " << run.Failing;
      asBefore += now == original[i];
      asTidied += now == tidied[i];
    }
    // A failed run puts every archive back, or (its kept old files not removed) is done with
    // all of them; a persistent fault may keep it from that, as a kill does.
    if (mode == TFaultMode::Transient && failed) {
      EXPECT_TRUE(asBefore == t.Archives.size() || asTidied == t.Archives.size()) << run.Failing;
    }
    // The rerun finishes the job.
    Tidy(t.Game);
    for (std::size_t i = 0; i < t.Archives.size(); ++i) EXPECT_EQ(ReadBytes(t.Archives[i]), tidied[i]) << run.Failing;
    EXPECT_EQ(TemporaryFiles(t.Game), std::vector<std::string>{}) << run.Failing;
    if (!run.Reached) break;
    ASSERT_LT(n, 2000);
  }
}

INSTANTIATE_TEST_SUITE_P(Modes, TidyFaultLoopTest, ::testing::ValuesIn(FaultModes()),
                         [](const auto& row) { return std::string(FaultModeName(row.param)); });

}  // namespace
}  // namespace brisvane::test
