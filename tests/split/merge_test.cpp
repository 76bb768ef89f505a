// The way back: a split followed by a merge gives back gta.dat byte for byte
// and gta3.img's entries with their bytes; refusals change nothing; a merge
// that fails at any step leaves a game the game loads as before, and run
// again it finishes the job; its plan writes nothing and says what it does.

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "archive/imgwriter.h"
#include "common/gamereference.h"
#include "common/gameview.h"
#include "split/merge.h"
#include "split/preamble.h"
#include "split/split.h"
#include "split/split_testutil.h"

namespace brisvane::test {
namespace {

namespace fs = std::filesystem;

TMergeResult Merge(const TGame& game, const std::string& name = "") {
  TNullFeedback quiet;
  return RunMerge(TMergeRequest{game.Path, name}, quiet);
}

// A merge that must be refused: the refusal, after checking that no file
// changed and that its plan refused it first with the same error.
TRunError RefusedMerge(const TGame& game, const std::string& name = "") {
  AgeTree(game.Path);
  const auto before = TreeState(game.Path);
  const std::string planned = ErrorOf([&] { PlanMerge(TMergeRequest{game.Path, name}); });
  EXPECT_EQ(TreeState(game.Path), before);
  try {
    Merge(game, name);
  } catch (const TRunError& e) {
    EXPECT_EQ(TreeState(game.Path), before);
    EXPECT_EQ(e.Action(), TRunAction::Merge);
    EXPECT_EQ(planned, e.what());
    return e;
  }
  ADD_FAILURE() << "not refused";
  return TRunError(TRunErrorKind::NameBlank, "");
}

TSplitResult SplitAll(const TGame& game) {
  TNullFeedback quiet;
  return RunSplit(Request(game, {TFileKind::Txd, TFileKind::Dff, TFileKind::Dat, TFileKind::Ipl, TFileKind::Col,
                                 TFileKind::Ifp}),
                  quiet);
}

// The game's own layout: the names of its gta3.img in their order (data kept
// small: 1 to 3 sectors an entry).
std::vector<TFixtureEntry> GameLayout(std::size_t count) {
  std::ifstream table(fs::path(BRISVANE_LAYOUT_TABLE));
  std::vector<TFixtureEntry> entries;
  std::string line;
  while (entries.size() < count && std::getline(table, line)) {
    if (line.empty() || line[0] == '#' || line.rfind("offset", 0) == 0) continue;
    std::istringstream fields(line);
    std::string offset, size, name;
    std::getline(fields, offset, '\t');
    std::getline(fields, size, '\t');
    std::getline(fields, name, '\t');
    entries.push_back({name, 1 + static_cast<std::int32_t>(entries.size() % 3)});
  }
  return entries;
}

// A game folder of the kind other tools leave: removed slots, names held
// twice, a gta_int.img sharing names with gta3.img.
TGame UntidyGame(const TTempDir& dir, const std::string& name) {
  const TGame game = MakeGame(
      dir, name,
      {{"car.txd", 2}, {"car.dff", 1}, {"gone.txd", 4, true}, {"CAR.TXD", 1}, {"shared.txd", 1}, {"map.ipl", 1},
       {"empty.dff", 0}, {"Car.Txd", 3}, {"anim.ifp", 2}, {"x.col", 1, true}, {"last.dat", 1}},
      std::string("# the game's data\r\n") + StockGtaDat, 1);
  WriteBytes(game.Models() + "/gta_int.img", BuildImage({{"SHARED.TXD", 1}, {"int.dff", 1}}, 100));
  return game;
}

struct TRoundTripCase {
  const char* Label;
  std::function<TGame(const TTempDir&)> Make;
};

class RoundTripTest : public ::testing::TestWithParam<TRoundTripCase> {};

TEST_P(RoundTripTest, SplitThenMergeGivesTheGameBack) {
  TTempDir dir;
  const TGame game = GetParam().Make(dir);
  const TBytes datBefore = ReadBytes(game.GtaDat());
  const TGameLoad viewBefore = GameLoad(game.Path);
  const auto dataBefore = LiveContents({game.Source()});

  const TSplitResult split = SplitAll(game);
  ASSERT_GT(split.Moved, 0);
  ASSERT_TRUE(split.LineAdded);
  const TMergeResult merge = Merge(game);
  ASSERT_EQ(merge.Outcome, TMergeOutcome::Done);
  EXPECT_EQ(merge.Moved, split.Moved);
  EXPECT_EQ(merge.LinesRemoved, 1u);
  EXPECT_EQ(ReadBytes(game.GtaDat()), datBefore);
  EXPECT_FALSE(Exists(game.Target()));
  EXPECT_EQ(LiveContents({game.Source()}), dataBefore);
  EXPECT_EQ(LoadDifference(viewBefore, GameLoad(game.Path)), "");
  EXPECT_EQ(FolderNames(game.Models()).count("gta3_2.img"), 0u);
  EXPECT_EQ(FolderNames(game.Path + "/data"), std::set<std::string>{"gta.dat"});
}

INSTANTIATE_TEST_SUITE_P(
    Merge, RoundTripTest,
    ::testing::Values(TRoundTripCase{"GamesLayout", [](const TTempDir& d) { return MakeGame(d, "game", GameLayout(1500)); }},
                      TRoundTripCase{"UntidyArchive", [](const TTempDir& d) { return UntidyGame(d, "game"); }}),
    TLabelName());

// The game's own layout split into each kind of target, then merged back:
// every archive either run writes has no broken link, by the tests' own
// reference, and the game streams every entry as before.
enum class TTargetKind { New, ExistingUnregistered, Registered };

struct TLayoutCase {
  const char* Label;
  TTargetKind Target;
  std::vector<TFileKind> Kinds;
};

class GameLayoutTest : public ::testing::TestWithParam<TLayoutCase> {};

TEST_P(GameLayoutTest, NoArchiveARunWritesHasABrokenLink) {
  const TLayoutCase& c = GetParam();
  TTempDir dir;
  const std::vector<TFixtureEntry> layout = GameLayout(2400);
  const TGame game = MakeGame(dir, "game", layout);
  // A target another tool wrote: names of its own and, every 25th, one
  // gta3.img holds too (other bytes). Registered, its shared names come
  // last, so that the game streams it right (gta3.img holds them already).
  std::vector<TFixtureEntry> own, shared;
  for (std::size_t i = 0; i < layout.size(); ++i) {
    if (i % 25 == 0) shared.push_back({layout[i].Name, 1 + static_cast<std::int32_t>(i % 2)});
    if (i % 9 == 0) own.push_back({Numbered("own", i) + (i % 2 != 0 ? ".dff" : ".txd"), 2});
  }
  std::vector<TFixtureEntry> target;
  if (c.Target == TTargetKind::ExistingUnregistered) {
    for (std::size_t i = 0; i < std::max(own.size(), shared.size()); ++i) {
      if (i < shared.size()) target.push_back(shared[i]);
      if (i < own.size()) target.push_back(own[i]);
    }
  } else {
    // COL entries are each loaded, held by none: they stay among its own.
    const auto held = [](const TFixtureEntry& e) { return UpperAscii(e.Name).find(".COL") == std::string::npos; };
    target = own;
    std::copy_if(shared.begin(), shared.end(), std::back_inserter(target), [&](const auto& e) { return !held(e); });
    std::copy_if(shared.begin(), shared.end(), std::back_inserter(target), held);
  }
  if (c.Target != TTargetKind::New) WriteBytes(game.Target(), BuildImage(target, 77));
  if (c.Target == TTargetKind::Registered) {
    WriteBytes(game.GtaDat(), AsBytes(std::string("IMG MODELS\\GTA3_2.IMG\r\n") + StockGtaDat));
  }
  const TGameLoad before = GameLoad(game.Path);
  ASSERT_EQ(before.BrokenIn(game.Source()), 0);
  ASSERT_EQ(before.BrokenIn(game.Target()), 0);
  const auto dataBefore = LiveContents({game.Source(), game.Target()});
  // An unregistered target's own entries appear once it is registered.
  TLoadLeeway leeway;
  leeway.Shown = c.Target == TTargetKind::ExistingUnregistered;

  TNullFeedback quiet;
  const std::set<TFileKind> kinds(c.Kinds.begin(), c.Kinds.end());
  const TSplitResult split =
      RunSplit(TSplitRequest{game.Path, DefaultArchiveName, [&](TFileKind k) { return kinds.count(k) != 0; }}, quiet);
  ASSERT_EQ(split.Outcome, TSplitOutcome::Done);
  EXPECT_GT(split.Moved, 0);
  const TGameLoad afterSplit = GameLoad(game.Path);
  EXPECT_EQ(LoadDifference(before, afterSplit, leeway), "");
  EXPECT_EQ(LinksDifference(before, afterSplit, {game.Source(), game.Target()}), "");
  EXPECT_TRUE(Keeps(LiveContents({game.Source(), game.Target()}), dataBefore));

  ASSERT_EQ(Merge(game).Outcome, TMergeOutcome::Done);
  const TGameLoad afterMerge = GameLoad(game.Path);
  EXPECT_EQ(LoadDifference(before, afterMerge, leeway), "");
  EXPECT_EQ(LinksDifference(before, afterMerge, {game.Source()}), "");
  EXPECT_TRUE(Keeps(LiveContents({game.Source()}), dataBefore));
}

const std::vector<TFileKind> AllSix = {TFileKind::Txd, TFileKind::Dff, TFileKind::Dat,
                                       TFileKind::Ipl, TFileKind::Col, TFileKind::Ifp};

INSTANTIATE_TEST_SUITE_P(
    Merge, GameLayoutTest,
    ::testing::Values(TLayoutCase{"TxdIntoANewArchive", TTargetKind::New, {TFileKind::Txd}},
                      TLayoutCase{"DffIntoANewArchive", TTargetKind::New, {TFileKind::Dff}},
                      TLayoutCase{"AllSixIntoANewArchive", TTargetKind::New, AllSix},
                      TLayoutCase{"TxdIntoAnUnregisteredArchive", TTargetKind::ExistingUnregistered, {TFileKind::Txd}},
                      TLayoutCase{"DffIntoAnUnregisteredArchive", TTargetKind::ExistingUnregistered, {TFileKind::Dff}},
                      TLayoutCase{"AllSixIntoAnUnregisteredArchive", TTargetKind::ExistingUnregistered, AllSix},
                      TLayoutCase{"TxdIntoARegisteredArchive", TTargetKind::Registered, {TFileKind::Txd}},
                      TLayoutCase{"DffIntoARegisteredArchive", TTargetKind::Registered, {TFileKind::Dff}},
                      TLayoutCase{"AllSixIntoARegisteredArchive", TTargetKind::Registered, AllSix}),
    TLabelName());

TEST(Merge, KeepsTheEntriesOfTheArchiveAfterThoseOfGta3Img) {
  TTempDir dir;
  const TGame game = MakeGame(dir, "game", {{"a.txd", 1}, {"both.dff", 1}},
                              std::string("IMG MODELS\\GTA3_2.IMG\n") + StockGtaDat);
  WriteBytes(game.Target(), BuildImage({{"Both.DFF", 2}, {"b.txd", 1}, {"b.txd", 2}, {"r.col", 1, true}}, 50));
  const TGameLoad viewBefore = GameLoad(game.Path);
  const TMergeResult result = Merge(game);
  EXPECT_EQ(result.Moved, 3);
  // After gta3.img's own, in the archive's order, names as it held them; the
  // entries the game holds already (Both.DFF by gta3.img's both.dff, the
  // second b.txd by the first) after all others; the removed slot is no entry.
  EXPECT_EQ(NamesOf(EntriesOf(game.Source())), (std::vector<std::string>{"a.txd", "both.dff", "b.txd", "Both.DFF", "b.txd"}));
  EXPECT_EQ(GameLoad(game.Path).BrokenIn(game.Source()), 0);
  EXPECT_EQ(LoadDifference(viewBefore, GameLoad(game.Path)), "");
  // Only the line naming the archive went; the rest, LF line ends included, stays.
  EXPECT_EQ(AsText(ReadBytes(game.GtaDat())), StockGtaDat);
}

// ---------------------------------------------------------------------------
// Refusals.

struct TMergeRefusal {
  const char* Label;
  std::function<void(const TGame&)> Arrange;  // after a split of the game
  std::string Name;
  bool SplitError;  // a TRunError, else a TIMGError
};

class MergeRefusalTest : public ::testing::TestWithParam<TMergeRefusal> {};

TEST_P(MergeRefusalTest, ChangesNothingAndThePlanRefusesAlike) {
  const TMergeRefusal& c = GetParam();
  TTempDir dir;
  const TGame game = MakeGame(dir, "game", {{"a.txd", 1}, {"b.dff", 1}, {"c.txd", 2}});
  ASSERT_EQ(SplitAll(game).Outcome, TSplitOutcome::Done);
  c.Arrange(game);
  AgeTree(game.Path);
  const auto before = TreeState(game.Path);
  // The plan refuses first, with the run's own error.
  const std::string planned = ErrorOf([&] { PlanMerge(TMergeRequest{game.Path, c.Name}); });
  EXPECT_EQ(TreeState(game.Path), before);
  EXPECT_EQ(planned, ErrorOf([&] { Merge(game, c.Name); }));
  EXPECT_NE(planned, "no error");
  try {
    Merge(game, c.Name);
    ADD_FAILURE() << "not refused";
  } catch (const TRunError&) {
    EXPECT_TRUE(c.SplitError);
  } catch (const TIMGError& e) {
    EXPECT_FALSE(c.SplitError) << e.what();
  }
  EXPECT_EQ(TreeState(game.Path), before);
}

INSTANTIATE_TEST_SUITE_P(
    Merge, MergeRefusalTest,
    ::testing::Values(
        TMergeRefusal{"NoSuchArchive", [](const TGame&) {}, "other.img", true},
        TMergeRefusal{"NotNamedInGtaDat", [](const TGame& g) { WriteBytes(g.GtaDat(), AsBytes(StockGtaDat)); }, "",
                      true},
        TMergeRefusal{"NameOfTheSource", [](const TGame&) {}, "gta3.IMG", true},
        // gta_int.img now holds a name of the archive: in gta3.img it would win over gta_int.img.
        TMergeRefusal{"AnArchiveBetweenHoldsAName",
                      [](const TGame& g) { WriteBytes(g.Models() + "/gta_int.img", BuildImage({{"B.DFF", 1}}, 8)); },
                      "", true},
        TMergeRefusal{"NotAnArchive", [](const TGame& g) { WriteBytes(g.Target(), TBytes(5000, 'x')); }, "", false}),
    TLabelName());

TEST(Merge, AFileHeldByAnotherProgramIsRefused) {
  TTempDir dir;
  const TGame game = MakeGame(dir, "game", {{"a.txd", 1}, {"b.dff", 1}});
  ASSERT_EQ(SplitAll(game).Outcome, TSplitOutcome::Done);
  AgeTree(game.Path);
  const auto before = TreeState(game.Path);
  for (const std::string& held : {game.Source(), game.Target()}) {
    TAPIFileStream holder(held, TOpenMode::Open);
    try {
      Merge(game);
      ADD_FAILURE() << "not refused";
    } catch (const TIMGError& e) {
      EXPECT_EQ(e.Kind(), TIMGErrorKind::InUse) << e.what();
    }
  }
  EXPECT_EQ(TreeState(game.Path), before);
}

#ifndef _WIN32
TEST(Merge, AGta3ImgThatWouldReachTwoGibibytesIsRefused) {
  TTempDir dir;
  const TGame game = MakeGame(dir, "game", {{"a.txd", 3}}, std::string("IMG MODELS\\GTA3_2.IMG\r\n") + StockGtaDat);
  // Seventeen entries of 65,535 sectors that share their sectors: the file
  // is sparse and 128 MiB long, but gta3.img would hold a copy of each and
  // pass 1,048,576 sectors.
  std::vector<TFixtureEntry> huge;
  for (int i = 0; i < 17; ++i) huge.push_back({"huge" + std::to_string(i) + ".dff", 1});
  TBytes head = BuildImage(huge, 3);
  for (std::size_t i = 0; i < huge.size(); ++i) {
    TDirEntry entry = DecodeEntry(head.data() + HeaderSize + DirEntrySize * i);
    entry.Offset = 1;
    entry.Size = MaxEntrySectors;
    const TEntryBytes bytes = EncodeEntry(entry);
    std::copy(bytes.begin(), bytes.end(), head.begin() + static_cast<std::ptrdiff_t>(HeaderSize + DirEntrySize * i));
  }
  WriteBytes(game.Target(), head);
  fs::resize_file(game.Target(), (std::uintmax_t{1} + MaxEntrySectors) * SectorSize);
  const TBytes source = ReadBytes(game.Source());
  try {
    Merge(game);
    ADD_FAILURE() << "not refused";
  } catch (const TIMGError& e) {
    EXPECT_EQ(e.Kind(), TIMGErrorKind::TooLarge) << e.what();
  }
  EXPECT_EQ(ReadBytes(game.Source()), source);
  EXPECT_EQ(FolderNames(game.Models()), (std::set<std::string>{"gta3.img", "gta3_2.img"}));
}
#endif

// ---------------------------------------------------------------------------
// Only an archive gta.dat names is taken back; nothing else is ever removed.

// A copy of gta3.img beside it ends exactly as gta3.img does, and an empty
// archive holds nothing: neither is a merge half done, and neither is named.
TEST(Merge, AnArchiveGtaDatDoesNotNameIsRefusedWhateverItHolds) {
  TTempDir dir;
  const TGame game = MakeGame(dir, "game", {{"a.txd", 1}, {"b.dff", 2}});
  WriteBytes(game.Models() + "/gta3.img.bak", ReadBytes(game.Source()));
  WriteBytes(game.Models() + "/empty.img", BuildImage({}));
  for (const std::string name : {"gta3.img.bak", "empty.img"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(RefusedMerge(game, name).Kind(), TRunErrorKind::ArchiveNotRegistered);
  }
}

// A merge writes down what it does before it changes anything; a rerun
// finishes a merge only where that record says one was under way.
TEST(Merge, ARerunFinishesOnlyWhatTheRecordSaysWasUnderWay) {
  TFaultHookGuard guard;
  TTempDir dir;
  const TGame game = UntidyGame(dir, "game");
  const TBytes datBefore = ReadBytes(game.GtaDat());
  const TGameLoad view = GameLoad(game.Path);
  ASSERT_EQ(SplitAll(game).Outcome, TSplitOutcome::Done);
  const std::string record = game.Target() + MergeRecordSuffix;

  // gta3.img took the entries; then gta.dat could not be written.
  SetIOFaultHook([](TIMGOperation op, const std::string& file, std::int64_t) {
    return op == TIMGOperation::Write && file.find("gta.dat.brisvane-") != std::string::npos ? DiskFullCode : 0;
  });
  try {
    Merge(game);
    FAIL() << "no error";
  } catch (const TRunError& e) {
    EXPECT_EQ(e.Kind(), TRunErrorKind::MergeUnfinished);
    EXPECT_NE(NestedCause(e), nullptr);
  }
  SetIOFaultHook(nullptr);
  EXPECT_TRUE(Exists(record));
  EXPECT_EQ(LoadDifference(view, GameLoad(game.Path)), "");

  // Without its record the same state is refused: nothing says a merge was under way.
  const TBytes recordBytes = ReadBytes(record);
  std::filesystem::remove(std::filesystem::path(record));
  WriteBytes(game.GtaDat(), datBefore);  // and gta.dat names the archive no more
  AgeTree(game.Path);
  const auto half = TreeState(game.Path);
  EXPECT_THROW(Merge(game), TRunError);
  EXPECT_EQ(TreeState(game.Path), half);

  WriteBytes(record, recordBytes);
  const TMergeResult result = Merge(game);
  EXPECT_TRUE(result.Resumed);
  EXPECT_FALSE(Exists(game.Target()));
  EXPECT_FALSE(Exists(record));
  EXPECT_EQ(ReadBytes(game.GtaDat()), datBefore);
  EXPECT_EQ(LoadDifference(view, GameLoad(game.Path)), "");
  EXPECT_EQ(FolderNames(game.Models()), (std::set<std::string>{"gta3.img", "gta_int.img"}));
}

// ---------------------------------------------------------------------------
// The game's view after a merge, worked out before anything is written.

struct TViewCase {
  const char* Label;
  std::string GtaDat;
  std::vector<std::pair<std::string, std::string>> Extra;  // more archives: file name, its one entry
  TRunErrorKind Kind;
};

class MergeViewTest : public ::testing::TestWithParam<TViewCase> {};

TEST_P(MergeViewTest, AMergeThatWouldChangeWhatTheGameLoadsIsRefused) {
  const TViewCase& c = GetParam();
  TTempDir dir;
  const TGame game = MakeGame(dir, "game", {{"a.txd", 1}}, c.GtaDat);
  WriteBytes(game.Target(), BuildImage({{"new.txd", 1}, {"b.dff", 1}}, 20));
  for (std::size_t i = 0; i < c.Extra.size(); ++i) {
    WriteBytes(game.Models() + "/" + c.Extra[i].first,
               BuildImage({{c.Extra[i].second, 1}}, 40 + static_cast<std::uint32_t>(i)));
  }
  const TRunError refusal = RefusedMerge(game);
  EXPECT_EQ(refusal.Kind(), c.Kind) << refusal.what();
}

std::string Lines(const std::string& prefix, int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += "IMG MODELS\\" + prefix + std::to_string(i) + ".IMG\r\n";
  return text;
}

INSTANTIATE_TEST_SUITE_P(
    Merge, MergeViewTest,
    ::testing::Values(
        // The archive's only line comes after the first IPL line: the game never loaded it (its names
        // would appear in gta3.img), and that line is no registration.
        TViewCase{"ArchiveTheGameNeverRead", "IPL DATA\\X.IPL\r\nIMG MODELS\\GTA3_2.IMG\r\n", {},
                  TRunErrorKind::ArchiveNotRegistered},
        // Its line is read, but past the eighth slot: its names would appear in gta3.img.
        TViewCase{"ArchivePastTheEighthSlot", Lines("X", 6) + "IMG MODELS\\GTA3_2.IMG\r\n", {},
                  TRunErrorKind::MergeWouldShow},
        // Its line frees a slot: the ninth archive, past the eighth until now, would load.
        TViewCase{"ASlotFreedLoadsAnotherArchive", "IMG MODELS\\GTA3_2.IMG\r\n" + Lines("X", 6),
                  {{"x5.img", "body.dff"}}, TRunErrorKind::MergeWouldShow},
        // An archive loaded between holds one of its names.
        TViewCase{"AModLoadedBetweenHoldsAName", "IMG MODELS\\MOD.IMG\r\nIMG MODELS\\GTA3_2.IMG\r\n",
                  {{"mod.img", "B.DFF"}},
                  TRunErrorKind::MergeWouldHide}),
    TLabelName());

TEST(Merge, AnArchiveDefaultDatNamesIsRefusedNamingItsLine) {
  TTempDir dir;
  const TGame game = MakeGame(dir, "game", {{"a.txd", 1}}, "IMG MODELS\\GTA3_2.IMG\r\n" + std::string(StockGtaDat));
  WriteBytes(game.Target(), BuildImage({{"b.txd", 1}}, 20));
  WriteBytes(game.Path + "/data/default.dat", AsBytes("IMG MODELS\\GTA3_2.IMG\r\nIDE X\r\n"));
  const TRunError refusal = RefusedMerge(game);
  EXPECT_EQ(refusal.Kind(), TRunErrorKind::NamedByDefaultDat);
  EXPECT_EQ(refusal.Subject(), "IMG MODELS\\GTA3_2.IMG");
  EXPECT_EQ(refusal.Action(), TRunAction::Merge);
}

// Another program adds a line to gta.dat while the merge runs: it stays.
TEST(Merge, AChangeAnotherProgramMakesToGtaDatMeanwhileIsKept) {
  TTempDir dir;
  const TGame game = MakeGame(dir, "game", {{"a.txd", 1}, {"b.dff", 1}}, "IDE X\n");
  ASSERT_EQ(SplitAll(game).Outcome, TSplitOutcome::Done);
  TRecordingFeedback feedback;
  feedback.OnPump = [&](int pump) {
    if (pump == 0) WriteBytes(game.GtaDat(), AsBytes(AsText(ReadBytes(game.GtaDat())) + "IPL Y\n"));
  };
  RunMerge(TMergeRequest{game.Path, ""}, feedback);
  EXPECT_EQ(AsText(ReadBytes(game.GtaDat())), "IDE X\nIPL Y\n");
}

// ---------------------------------------------------------------------------
// A failure at each step, then the merge again.

struct TMergeFault {
  const char* Label;
  TIMGOperation Operation;
  std::string FileHas;  // the failing call's file contains this
};

class MergeFaultTest : public ::testing::TestWithParam<TMergeFault> {};

TEST_P(MergeFaultTest, LeavesAGameTheGameLoadsAndARerunFinishes) {
  const TMergeFault& c = GetParam();
  TFaultHookGuard guard;
  TTempDir dir;
  const TGame game = UntidyGame(dir, "game");
  const TBytes datBefore = ReadBytes(game.GtaDat());
  const TGameLoad viewBefore = GameLoad(game.Path);
  const auto dataBefore = LiveContents({game.Source()});
  ASSERT_EQ(SplitAll(game).Outcome, TSplitOutcome::Done);

  int calls = 0;
  SetIOFaultHook([&](TIMGOperation op, const std::string& file, std::int64_t) {
    return op == c.Operation && file.find(c.FileHas) != std::string::npos && calls++ == 0 ? DiskFullCode : 0;
  });
  try {
    Merge(game);
    ADD_FAILURE() << "no error";
  } catch (const TIMGError&) {
    // Before gta3.img took the entries: nothing changed.
  } catch (const TRunError& e) {
    // After it: the merge says it is unfinished, and why.
    EXPECT_EQ(e.Kind(), TRunErrorKind::MergeUnfinished);
    EXPECT_NE(NestedCause(e), nullptr);
  }
  SetIOFaultHook(nullptr);
  ASSERT_EQ(calls, 1) << "the step was never reached";

  // Whatever step failed, the game finds what it found before, and every
  // entry's data is in an archive it loads.
  EXPECT_EQ(LoadDifference(viewBefore, GameLoad(game.Path)), "");
  std::vector<std::string> loaded;
  for (const TGameArchive& a : GameArchives(game.Path)) {
    if (a.Loaded && a.Path) loaded.push_back(*a.Path);
  }
  EXPECT_TRUE(Keeps(LiveContents(loaded), dataBefore));

  // Run again, it finishes the job.
  ASSERT_EQ(Merge(game).Outcome, TMergeOutcome::Done);
  EXPECT_EQ(ReadBytes(game.GtaDat()), datBefore);
  EXPECT_FALSE(Exists(game.Target()));
  EXPECT_EQ(LiveContents({game.Source()}), dataBefore);
  EXPECT_EQ(LoadDifference(viewBefore, GameLoad(game.Path)), "");
  EXPECT_EQ(FolderNames(game.Path + "/data"), std::set<std::string>{"gta.dat"});
  for (const std::string& name : FolderNames(game.Models())) EXPECT_EQ(name.find("IMGRebuild"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Merge, MergeFaultTest,
    ::testing::Values(TMergeFault{"CreatingTheNewGta3Img", TIMGOperation::Create, "IMGRebuild-"},
                      TMergeFault{"WritingTheNewGta3Img", TIMGOperation::Write, "IMGRebuild-"},
                      TMergeFault{"PuttingTheNewGta3ImgInPlace", TIMGOperation::Rename, "IMGRebuild-"},
                      TMergeFault{"WritingTheNewGtaDat", TIMGOperation::Write, "gta.dat.brisvane-"},
                      TMergeFault{"PuttingTheNewGtaDatInPlace", TIMGOperation::Rename, "gta.dat.brisvane-"},
                      TMergeFault{"RemovingTheArchive", TIMGOperation::Delete, "gta3_2.img"}),
    TLabelName());

// ---------------------------------------------------------------------------
// The plan of the way back: worked out without writing, by the run's rules.

// A split game whose way back failed at the first call of Operation on a
// file whose name holds FileHas.
TGame StoppedMerge(const TTempDir& dir, TIMGOperation operation, const std::string& fileHas) {
  TFaultHookGuard guard;
  const TGame game = MakeGame(dir, "game", {{"a.txd", 1}, {"b.dff", 2}});
  SplitAll(game);
  int calls = 0;
  SetIOFaultHook([&](TIMGOperation op, const std::string& file, std::int64_t) {
    return op == operation && file.find(fileHas) != std::string::npos && calls++ == 0 ? DiskFullCode : 0;
  });
  EXPECT_THROW(Merge(game), TRunError);
  return game;
}

struct TMergePlanCase {
  const char* Label;
  std::function<TGame(const TTempDir&)> Make;  // a game folder ready for the way back
  std::int32_t Entries;
  std::vector<std::string> Lines;
  bool AlreadyBack;
};

class MergePlanTest : public ::testing::TestWithParam<TMergePlanCase> {};

TEST_P(MergePlanTest, WritesNothingAndSaysWhatTheRunThenDoes) {
  const TMergePlanCase& c = GetParam();
  TTempDir dir;
  const TGame game = c.Make(dir);
  AgeTree(game.Path);
  const auto before = TreeState(game.Path);
  const TMergePlan plan = PlanMerge(TMergeRequest{game.Path, ""});
  EXPECT_EQ(TreeState(game.Path), before);
  // No lock is left: a writer gets every file.
  for (const auto& [file, state] : before)
    EXPECT_NO_THROW(TAPIFileStream((fs::path(game.Path) / file).string(), TOpenMode::Open));
  ASSERT_EQ(plan.Outcome, TMergeOutcome::Done);
  EXPECT_EQ(plan.ArchiveName, "gta3_2.img");
  EXPECT_EQ(plan.Entries, c.Entries);
  EXPECT_EQ(plan.Lines, c.Lines);
  EXPECT_EQ(plan.AlreadyBack, c.AlreadyBack);

  ASSERT_FALSE(plan.Removed.empty());
  for (const std::string& file : plan.Removed) EXPECT_TRUE(Exists(file)) << file;

  const TMergeResult result = Merge(game);
  ASSERT_EQ(result.Outcome, TMergeOutcome::Done);
  EXPECT_EQ(result.Moved, plan.Entries);
  EXPECT_EQ(result.Resumed, plan.AlreadyBack);
  EXPECT_EQ(result.LinesRemoved, plan.Lines.size());
  EXPECT_EQ(result.ArchivePath, plan.ArchivePath);
  EXPECT_EQ(result.SourcePath, plan.SourcePath);
  for (const std::string& file : plan.Removed) EXPECT_FALSE(Exists(file)) << file;
  EXPECT_FALSE(Exists(plan.ArchivePath));
}

INSTANTIATE_TEST_SUITE_P(
    MergePlan, MergePlanTest,
    ::testing::Values(
        TMergePlanCase{"AfterASplit",
                       [](const TTempDir& d) {
                         const TGame g = MakeGame(d, "game", {{"a.txd", 1}, {"b.dff", 2}, {"c.ipl", 1}, {"d.txd", 3}});
                         SplitAll(g);
                         return g;
                       },
                       4, {"IMG MODELS\\GTA3_2.IMG"}, false},
        // Two lines name the archive: by its name, and by its path in other letters.
        TMergePlanCase{"TwoLines",
                       [](const TTempDir& d) {
                         const TGame g = MakeGame(d, "game", {{"a.txd", 1}, {"b.dff", 2}});
                         SplitAll(g);
                         WriteBytes(g.GtaDat(), AsBytes(AsText(ReadBytes(g.GtaDat())) + "IMG models/Gta3_2.img\n"));
                         return g;
                       },
                       2, {"IMG MODELS\\GTA3_2.IMG", "IMG models/Gta3_2.img"}, false},
        // A way back that failed after gta3.img took the entries: its lines, the archive and its record are left.
        TMergePlanCase{"StoppedAfterGta3ImgTookThem",
                       [](const TTempDir& d) { return StoppedMerge(d, TIMGOperation::Write, "gta.dat.brisvane-"); },
                       2, {"IMG MODELS\\GTA3_2.IMG"}, true},
        // One that failed at its very end: only its record is left.
        TMergePlanCase{"OnlyTheRecordLeft",
                       [](const TTempDir& d) { return StoppedMerge(d, TIMGOperation::Delete, MergeRecordSuffix); },
                       0, {}, true}),
    TLabelName());

TEST(MergePlan, AMissingSourceIsReportedAsTheRunReportsIt) {
  TTempDir dir;
  const TGame game = MakeGame(dir, "game", {{"a.txd", 1}});
  fs::remove(game.Source());
  EXPECT_EQ(PlanMerge(TMergeRequest{game.Path, ""}).Outcome, TMergeOutcome::SourceMissing);
  EXPECT_EQ(Merge(game).Outcome, TMergeOutcome::SourceMissing);
}

}  // namespace
}  // namespace brisvane::test
