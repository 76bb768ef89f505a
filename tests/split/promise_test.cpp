// The split never changes what the game loads: archives other tools have
// edited (removed slots, names held twice, names other archives hold too),
// the game's limits, and the files around the archives (temporary files,
// permissions, links, needless writes).

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "archive/imgwriter.h"
#include "common/executables.h"
#include "common/gamereference.h"
#include "common/gameview.h"
#include "game/gtadatedit.h"
#include "game/loader.h"
#include "split/merge.h"
#include "split/preamble.h"
#include "split/split.h"
#include "split/split_testutil.h"

namespace brisvane::test {
namespace {

namespace fs = std::filesystem;

void WriteArchive(const TGame& game, const std::string& name, const std::vector<TFixtureEntry>& entries,
                  std::uint32_t seed) {
  WriteBytes(game.Models() + "/" + name, BuildImage(entries, seed));
}

TSplitResult Split(const TGame& game, std::initializer_list<TFileKind> kinds = {TFileKind::Txd},
                   const std::string& name = DefaultArchiveName) {
  TNullFeedback quiet;
  return RunSplit(Request(game, kinds, name), quiet);
}

std::vector<std::string> StayedNames(const TSplitResult& result) {
  std::vector<std::string> names;
  for (const TStayedEntry& e : result.Stayed) {
    names.push_back(e.Name + (e.Reason == TStayReason::RemovedSlot ? " removed" : " in " + e.ShadowedBy));
  }
  return names;
}

// ---------------------------------------------------------------------------
// Removed slots and names held twice.

TEST(SplitPromise, ARemovedSlotIsNoEntryAndStaysBehind) {
  for (const bool removedFirst : {false, true}) {
    SCOPED_TRACE(removedFirst ? "removed slot first" : "live entry first");
    TTempDir dir;
    std::vector<TFixtureEntry> entries = {{"x.txd", 2}, {"b.dff", 1}};
    entries.insert(removedFirst ? entries.begin() : entries.end(), TFixtureEntry{"X.TXD", 3, true});
    const TGame game = MakeGame(dir, "game", entries);
    const TGameLoad before = GameLoad(game.Path);

    const TSplitResult result = Split(game);
    ASSERT_EQ(result.Outcome, TSplitOutcome::Done);
    EXPECT_EQ(result.Moved, 1);
    EXPECT_EQ(StayedNames(result), std::vector<std::string>{"X.TXD removed"});
    const auto target = EntriesOf(game.Target());
    ASSERT_EQ(NamesOf(target), std::vector<std::string>{"x.txd"});
    EXPECT_EQ(Content(target[0].Data), Content(Pattern(2 * SectorSize, removedFirst ? 2 : 1)));
    EXPECT_EQ(NamesOf(EntriesOf(game.Source())), std::vector<std::string>{"b.dff"});  // the slot is dropped
    EXPECT_EQ(LoadDifference(before, GameLoad(game.Path)), "");
  }
}

// The game registers an entry of size 0 without holding its key (a later
// entry or archive registers it again): it moves with the entries of its key,
// right before the one that registers the key again, or first when another
// archive does; the chain it stands in stays whole.
TEST(SplitPromise, AnEntryOfSizeZeroMovesWithItsKey) {
  TTempDir dir;
  const TGame game =
      MakeGame(dir, "game", {{"a.txd", 0}, {"b.txd", 0}, {"c.txd", 1}, {"B.TXD", 0}, {"d.dff", 0}, {"A.txd", 2}});
  WriteArchive(game, "gta_int.img", {{"b.txd", 1}}, 100);
  const TGameLoad before = GameLoad(game.Path);
  ASSERT_EQ(before.Keyed.count("TXD B"), 1u);

  const TSplitResult result = Split(game, {TFileKind::Txd, TFileKind::Dff});
  ASSERT_EQ(result.Outcome, TSplitOutcome::Done);
  EXPECT_EQ(result.Moved, 6);
  EXPECT_TRUE(result.Stayed.empty());
  // b.txd and B.TXD are held already by gta_int.img's b.txd: last.
  EXPECT_EQ(NamesOf(EntriesOf(game.Target())), (std::vector<std::string>{"c.txd", "d.dff", "a.txd", "a.txd", "b.txd", "b.txd"}));
  EXPECT_TRUE(NamesOf(EntriesOf(game.Source())).empty());
  const TGameLoad after = GameLoad(game.Path);
  EXPECT_EQ(LoadDifference(before, after), "");
  EXPECT_EQ(after.BrokenIn(game.Target()), 0);
}

TEST(SplitPromise, NamesHeldTwiceMoveInOrderSoTheGameFindsTheFirst) {
  TTempDir dir;
  const TGame game = MakeGame(dir, "game", {{"X.txd", 1}, {"y.dff", 1}, {"x.TXD", 2}, {"X.TXD", 1}});
  // The target held the name before, twice: the moved entries take it, in
  // order; the target's own two stay, with their data, after everything else.
  WriteBytes(game.Target(), BuildImage({{"x.txd", 1}, {"z.dff", 1}, {"x.txd", 1}}, 50));
  WriteBytes(game.GtaDat(), AsBytes(std::string("IMG MODELS\\GTA3_2.IMG\r\n") + StockGtaDat));
  const TGameLoad before = GameLoad(game.Path);
  const auto sourceData = EntriesOf(game.Source());
  const auto ownData = EntriesOf(game.Target());

  const TSplitResult result = Split(game);
  ASSERT_EQ(result.Outcome, TSplitOutcome::Done);
  EXPECT_EQ(result.Moved, 3);
  const auto target = EntriesOf(game.Target());
  ASSERT_EQ(NamesOf(target), (std::vector<std::string>{"z.dff", "x.txd", "x.txd", "x.txd", "x.txd", "x.txd"}));
  EXPECT_EQ(target[0].Data, ownData[1].Data);
  EXPECT_EQ(target[1].Data, sourceData[0].Data);  // the one the game streams
  EXPECT_EQ(target[2].Data, sourceData[2].Data);
  EXPECT_EQ(target[3].Data, sourceData[3].Data);
  EXPECT_EQ(target[4].Data, ownData[0].Data);
  EXPECT_EQ(target[5].Data, ownData[2].Data);
  const TGameLoad after = GameLoad(game.Path);
  EXPECT_EQ(LoadDifference(before, after), "");
  EXPECT_EQ(after.BrokenIn(game.Target()), 0);
}

// Each entry of an archive file as "name first second": its name and its two
// 16-bit size fields as the file holds them.
std::vector<std::string> SizeFields(const std::string& path) {
  const TBytes image = ReadBytes(path);
  const auto le = [&](std::size_t at, int n) {
    std::uint32_t v = 0;
    for (int k = n - 1; k >= 0; --k) v = (v << 8) | image[at + static_cast<std::size_t>(k)];
    return v;
  };
  std::vector<std::string> fields;
  for (std::uint32_t i = 0; i < le(4, 4); ++i) {
    const std::size_t at = HeaderSize + DirEntrySize * i;
    const char* field = reinterpret_cast<const char*>(&image[at + 8]);
    const std::string name(field, std::find(field, field + NameSize, '\0'));
    fields.push_back(name + " " + std::to_string(le(at + 4, 2)) + " " + std::to_string(le(at + 6, 2)));
  }
  return fields;
}

// An archive another tool wrote with a second size field: the game streams
// that size. It opens, splits and merges; every entry written gets the
// game's size in its first field and 0 in its second, its sectors as they were.
TEST(SplitPromise, ASecondSizeFieldIsTheSizeStreamedThroughSplitAndMerge) {
  TTempDir dir;
  const TGame game = MakeGame(dir, "game", {{"a.txd", 1}});
  // a.txd: first field 1, second 3; b.dff: first 2, second 0; c.txd first 4, second 1.
  TBytes image = MakeImage({{1, 1, "a.txd", 3}, {4, 2, "b.dff"}, {6, 4, "c.txd", 1}}, 7);
  for (std::size_t at = SectorSize; at < image.size(); ++at) image[at] = static_cast<std::uint8_t>(at * 7 / SectorSize + 1);
  WriteBytes(game.Source(), image);
  const TGameLoad before = GameLoad(game.Path);
  ASSERT_EQ(before.Keyed.at("TXD A").size(), 3u * SectorSize);
  ASSERT_EQ(before.Keyed.at("TXD C").size(), 1u * SectorSize);

  ASSERT_EQ(Split(game).Outcome, TSplitOutcome::Done);
  const TGameLoad split = GameLoad(game.Path);
  EXPECT_EQ(LoadDifference(before, split), "");
  EXPECT_EQ(split.BrokenIn(game.Target()), 0);
  EXPECT_EQ(split.BrokenIn(game.Source()), 0);
  EXPECT_EQ(SizeFields(game.Target()), (std::vector<std::string>{"a.txd 3 0", "c.txd 1 0"}));
  EXPECT_EQ(SizeFields(game.Source()), (std::vector<std::string>{"b.dff 2 0"}));

  TNullFeedback quiet;
  ASSERT_EQ(RunMerge(TMergeRequest{game.Path, ""}, quiet).Outcome, TMergeOutcome::Done);
  const TGameLoad merged = GameLoad(game.Path);
  EXPECT_EQ(LoadDifference(before, merged), "");
  EXPECT_EQ(merged.BrokenIn(game.Source()), 0);
  EXPECT_EQ(SizeFields(game.Source()), (std::vector<std::string>{"b.dff 2 0", "a.txd 3 0", "c.txd 1 0"}));
}

// ---------------------------------------------------------------------------
// Names an archive loaded before the new one holds too.

struct TShadowCase {
  const char* Label;
  std::string GtaDat;
  std::vector<std::string> Moved;   // what the target holds afterwards
  std::vector<std::string> Stayed;  // StayedNames of the result
  bool LineAdded;
};

class ShadowTest : public ::testing::TestWithParam<TShadowCase> {};

TEST_P(ShadowTest, EntriesTheGameWouldFindElsewhereStay) {
  const TShadowCase& c = GetParam();
  TTempDir dir;
  const TGame game = MakeGame(dir, "game",
                              {{"int.txd", 1}, {"def.TXD", 1}, {"above.txd", 1}, {"free.txd", 1}, {"below.txd", 1}},
                              c.GtaDat, 1);
  WriteArchive(game, "gta_int.img", {{"INT.TXD", 1}}, 100);
  WriteBytes(game.Path + "/data/default.dat", AsBytes("IMG MODELS\\DEF.IMG\r\n"));
  WriteArchive(game, "def.img", {{"def.txd", 1}}, 200);
  WriteArchive(game, "above.img", {{"above.txd", 1}}, 300);
  WriteArchive(game, "below.img", {{"below.txd", 1}}, 400);
  const TGameLoad before = GameLoad(game.Path);
  const TBytes datBefore = ReadBytes(game.GtaDat());

  const TSplitResult result = Split(game);
  ASSERT_EQ(result.Outcome, TSplitOutcome::Done);
  EXPECT_EQ(NamesOf(EntriesOf(game.Target())), c.Moved);
  EXPECT_EQ(StayedNames(result), c.Stayed);
  EXPECT_EQ(result.LineAdded, c.LineAdded);
  const std::vector<std::string> lines = GtaDatLines(AsText(ReadBytes(game.GtaDat())));
  std::vector<std::string> expected = GtaDatLines(AsText(datBefore));
  if (c.LineAdded) expected.insert(expected.begin(), "IMG MODELS\\GTA3_2.IMG");
  EXPECT_EQ(lines, expected);
  EXPECT_EQ(LoadDifference(before, GameLoad(game.Path)), "");
}

INSTANTIATE_TEST_SUITE_P(
    SplitPromise, ShadowTest,
    ::testing::Values(
        // The new line goes to the top of gta.dat: after gta_int.img and default.dat's archives.
        TShadowCase{"NewLine", "IMG MODELS\\ABOVE.IMG\r\nIMG MODELS\\BELOW.IMG\r\n",
                    {"above.txd", "free.txd", "below.txd"},
                    {"int.txd in MODELS\\GTA_INT.IMG", "def.TXD in MODELS\\DEF.IMG"},
                    true},
        // Registered already, further down: the archives above its line come first.
        TShadowCase{"RegisteredBelowAnother",
                    "IMG MODELS\\ABOVE.IMG\r\n IMG models/Gta3_2.img\r\nIMG MODELS\\BELOW.IMG\r\n"
                    "IMG MODELS\\GTA3_2.IMG\r\n",
                    {"free.txd", "below.txd"},
                    {"int.txd in MODELS\\GTA_INT.IMG", "def.TXD in MODELS\\DEF.IMG", "above.txd in MODELS\\ABOVE.IMG"},
                    false},
        // A line that is read neither counts (after the first IPL line) nor is it one (a comment).
        TShadowCase{"LinesTheGameDoesNotRead",
                    "#IMG MODELS\\GTA3_2.IMG\r\nIMG MODELS\\ABOVE.IMG\r\nIPL DATA\\X.IPL\r\nIMG MODELS\\GTA3_2.IMG\r\n",
                    {"above.txd", "free.txd", "below.txd"},
                    {"int.txd in MODELS\\GTA_INT.IMG", "def.TXD in MODELS\\DEF.IMG"},
                    true}),
    TLabelName());

// ---------------------------------------------------------------------------
// What the game cannot load is refused before anything is written.

std::string ImgLines(const std::string& prefix, int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += "IMG MODELS\\" + prefix + std::to_string(i) + ".IMG\r\n";
  return text;
}

TEST(SplitPromise, WithoutAFreeArchiveSlotTheRunIsRefusedAndNothingChanges) {
  TTempDir dir;
  // 2 fixed archives, 2 of default.dat, 3 of gta.dat and player.img: 8 slots used.
  const TGame game = MakeGame(dir, "game", {{"a.txd", 1}}, ImgLines("G", 3));
  WriteBytes(game.Path + "/data/default.dat", AsBytes(ImgLines("D", 2)));
  AgeTree(game.Path);
  const auto before = TreeState(game.Path);
  try {
    Split(game);
    FAIL() << "not refused";
  } catch (const TRunError& e) {
    EXPECT_EQ(e.Kind(), TRunErrorKind::NoFreeSlot);
  }
  EXPECT_EQ(TreeState(game.Path), before);

  // A name the game loads already needs no slot.
  WriteBytes(game.GtaDat(), AsBytes(ImgLines("G", 2) + "IMG MODELS\\GTA3_2.IMG\r\n"));
  const TSplitResult result = Split(game);
  EXPECT_EQ(result.Moved, 1);
  EXPECT_FALSE(result.LineAdded);
  // One whose line lies past the eighth slot would not be loaded at all.
  WriteBytes(game.GtaDat(), AsBytes(ImgLines("G", 4) + "IMG MODELS\\LATE.IMG\r\n"));
  EXPECT_THROW(Split(game, {TFileKind::Txd}, "late.img"), TRunError);
}

// Another program adds a line to gta.dat while the split runs: the edit is
// made again over its gta.dat, but the slots are counted again too. With
// the new line player.img would lose its slot (the game would read the
// clothes from gta3.img): the run is refused and takes back what it did,
// and the other program's line stays.
TEST(SplitPromise, ALineAnotherProgramAddsMeanwhileIsCountedAgainstTheSlots) {
  TTempDir dir;
  // 2 fixed archives, 4 of gta.dat, the new one and player.img: 8 slots.
  const TGame game = MakeGame(dir, "game", {{"a.txd", 1}, {"b.dff", 1}}, ImgLines("G", 4));
  const TBytes source = ReadBytes(game.Source());
  const std::string changed = "IMG MODELS\\OTHER.IMG\r\n" + ImgLines("G", 4);
  TRecordingFeedback feedback;
  feedback.OnPump = [&](int pump) {
    if (pump == 0) WriteBytes(game.GtaDat(), AsBytes(changed));
  };
  try {
    RunSplit(Request(game), feedback);
    FAIL() << "not refused";
  } catch (const TRunError& e) {
    EXPECT_EQ(e.Kind(), TRunErrorKind::NoFreeSlot);
  }
  EXPECT_EQ(AsText(ReadBytes(game.GtaDat())), changed);
  EXPECT_EQ(ReadBytes(game.Source()), source);
  EXPECT_EQ(FolderNames(game.Models()), std::set<std::string>{"gta3.img"});

  // A change that leaves a slot for the line is kept, and the line made over it.
  const TGame roomy = MakeGame(dir, "roomy", {{"a.txd", 1}, {"b.dff", 1}}, ImgLines("G", 3));
  const std::string added = "IMG MODELS\\OTHER.IMG\r\n" + ImgLines("G", 3);
  TRecordingFeedback meanwhile;
  meanwhile.OnPump = [&](int pump) {
    if (pump == 0) WriteBytes(roomy.GtaDat(), AsBytes(added));
  };
  ASSERT_EQ(RunSplit(Request(roomy), meanwhile).Outcome, TSplitOutcome::Done);
  EXPECT_EQ(AsText(ReadBytes(roomy.GtaDat())), "IMG MODELS\\GTA3_2.IMG\r\n" + added);
}

TEST(SplitPromise, AnExistingArchiveThatWouldHideAnotherArchivesEntryIsRefused) {
  TTempDir dir;
  const TGame game = MakeGame(dir, "game", {{"a.txd", 1}, {"shared.dff", 1}},
                              std::string("IMG MODELS\\MOD.IMG\r\n") + StockGtaDat);
  WriteArchive(game, "mod.img", {{"car.txd", 1}, {"shared.dff", 1}}, 70);
  // A new archive left from earlier, which gta.dat does not name.
  WriteBytes(game.Target(), BuildImage({{"CAR.TXD", 1}, {"shared.dff", 1}}, 80));
  AgeTree(game.Path);
  const auto before = TreeState(game.Path);
  try {
    Split(game);
    FAIL() << "not refused";
  } catch (const TRunError& e) {
    EXPECT_EQ(e.Kind(), TRunErrorKind::TargetWouldHide);
    EXPECT_EQ(e.Subject(), "CAR.TXD");  // shared.dff is in gta3.img, which the game reads first anyway
  }
  EXPECT_EQ(TreeState(game.Path), before);  // gta3.img was opened but not written, not even its header
}

// ---------------------------------------------------------------------------
// The game's own archives are no target, whatever the letter case.

struct TGameArchiveCase {
  const char* Label;
  std::string Name;
  std::string DefaultDat;  // data/default.dat, when not empty
  TRunErrorKind Kind;
  std::string Subject;
};

class GameArchiveTargetTest : public ::testing::TestWithParam<TGameArchiveCase> {};

TEST_P(GameArchiveTargetTest, IsRefusedBeforeAnythingIsWritten) {
  const TGameArchiveCase& c = GetParam();
  TTempDir dir;
  const TGame game = MakeGame(dir, "game", {{"a.txd", 1}, {"int.txd", 1}});
  WriteArchive(game, "gta_int.img", {{"int.txd", 1}, {"room.dff", 1}}, 100);
  WriteArchive(game, "player.img", {{"body.dff", 1}}, 200);
  WriteArchive(game, "mods.img", {{"mod.txd", 1}}, 300);
  if (!c.DefaultDat.empty()) WriteBytes(game.Path + "/data/default.dat", AsBytes(c.DefaultDat));
  AgeTree(game.Path);
  const auto before = TreeState(game.Path);
  for (const bool preview : {true, false}) {
    SCOPED_TRACE(preview ? "dry run" : "run");
    try {
      if (preview) {
        PlanSplit(Request(game, {TFileKind::Txd}, c.Name));
      } else {
        Split(game, {TFileKind::Txd}, c.Name);
      }
      ADD_FAILURE() << "not refused";
    } catch (const TRunError& e) {
      EXPECT_EQ(e.Kind(), c.Kind);
      EXPECT_EQ(e.Subject(), c.Subject);
    }
    EXPECT_EQ(TreeState(game.Path), before);
  }
}

INSTANTIATE_TEST_SUITE_P(
    SplitPromise, GameArchiveTargetTest,
    ::testing::Values(
        TGameArchiveCase{"Interiors", "gta_int.img", "", TRunErrorKind::NameIsGameArchive, "gta_int.img"},
        TGameArchiveCase{"InteriorsInCapitals", "GTA_INT.IMG", "", TRunErrorKind::NameIsGameArchive, "GTA_INT.IMG"},
        TGameArchiveCase{"PlayersClothes", "Player.Img", "", TRunErrorKind::NameIsGameArchive, "Player.Img"},
        // default.dat's lines are the game's own, whether or not the game reads them.
        TGameArchiveCase{"NamedByDefaultDat", "Mods.img", "IMG MODELS\\MODS.IMG\r\n",
                         TRunErrorKind::NamedByDefaultDat, "IMG MODELS\\MODS.IMG"},
        TGameArchiveCase{"NamedByDefaultDatAfterItsIplLine", "mods.img",
                         "IPL DATA\\X.IPL\r\n  IMG models/mods.img\r\n", TRunErrorKind::NamedByDefaultDat,
                         "  IMG models/mods.img"}),
    TLabelName());

// ---------------------------------------------------------------------------
// A split that would move nothing writes nothing.

struct TNothingCase {
  const char* Label;
  std::vector<TFileKind> Kinds;
  TRunErrorKind Kind;
};

class NothingToMoveTest : public ::testing::TestWithParam<TNothingCase> {};

TEST_P(NothingToMoveTest, IsRefusedAndChangesNothing) {
  const TNothingCase& c = GetParam();
  TTempDir dir;
  // No .col; the .txd entries are held earlier, removed or skipped by the
  // game for their names (c.b.txd: its kind is "b.t").
  const TGame game = MakeGame(dir, "game", {{"a.txd", 1}, {"b.txd", 2, true}, {"c.b.txd", 1}, {"d.dff", 1}});
  WriteArchive(game, "gta_int.img", {{"A.TXD", 1}}, 100);
  AgeTree(game.Path);
  const auto before = TreeState(game.Path);
  std::set<TFileKind> kinds(c.Kinds.begin(), c.Kinds.end());
  const TSplitRequest request{game.Path, "", [&](TFileKind k) { return kinds.count(k) != 0; }};
  for (const bool preview : {true, false}) {
    SCOPED_TRACE(preview ? "dry run" : "run");
    TRecordingFeedback feedback;
    try {
      if (preview) {
        PlanSplit(request);
      } else {
        RunSplit(request, feedback);
      }
      ADD_FAILURE() << "not refused";
    } catch (const TRunError& e) {
      EXPECT_EQ(e.Kind(), c.Kind);
    }
    EXPECT_TRUE(feedback.Calls.empty());
    EXPECT_EQ(TreeState(game.Path), before);
  }
}

INSTANTIATE_TEST_SUITE_P(
    SplitPromise, NothingToMoveTest,
    ::testing::Values(TNothingCase{"NoKindTicked", {}, TRunErrorKind::NoKindTicked},
                      TNothingCase{"NoEntryOfThatKind", {TFileKind::Col}, TRunErrorKind::NothingToMove},
                      TNothingCase{"EveryEntryMustStay", {TFileKind::Txd}, TRunErrorKind::NothingToMove}),
    TLabelName());

// ---------------------------------------------------------------------------
// A failed or stopped split changes no file, and a rerun after a kill
// copies nothing twice.

struct TUndoCase {
  const char* Label;
  bool TargetExists;
  bool Registered;
  const char* StopIn;  // the phase the stop comes in, at its first pump
};

class UndoTest : public ::testing::TestWithParam<TUndoCase> {};

TEST_P(UndoTest, AStoppedRunLeavesEveryFileAsItWas) {
  const TUndoCase& c = GetParam();
  TTempDir dir;
  const TGame game = MakeGame(dir, "game", {{"a.txd", 1}, {"b.dff", 1}, {"c.txd", 2}, {"d.txd", 1}},
                              c.Registered ? "IMG MODELS\\GTA3_2.IMG\n" + std::string(StockGtaDat) : StockGtaDat);
  if (c.TargetExists) {
    // A full directory, and a name a moved entry takes.
    std::vector<TFixtureEntry> own = {{"c.txd", 3}};
    for (int i = 0; own.size() < 63; ++i) own.push_back({"own" + std::to_string(i) + ".col", 1});
    WriteArchive(game, "gta3_2.img", own, 100);
  }
  const auto before = TreeState(game.Path);
  TRecordingFeedback feedback;
  feedback.OnPump = [&](int) {
    if (feedback.Phases.back().rfind(c.StopIn, 0) == 0) throw TOperationCancelled();
  };
  EXPECT_THROW(RunSplit(Request(game), feedback), TOperationCancelled);
  const auto after = TreeState(game.Path);
  ASSERT_EQ(after.size(), before.size());
  for (const auto& [file, state] : after) EXPECT_EQ(state.Bytes, before.at(file).Bytes) << file;
}

INSTANTIATE_TEST_SUITE_P(SplitUndo, UndoTest,
                         ::testing::Values(TUndoCase{"NewArchiveWhileMoving", false, false, "Moving"},
                                           TUndoCase{"NewArchiveWhileCompacting", false, false, "Compacting"},
                                           TUndoCase{"ExistingArchiveWhileMoving", true, false, "Moving"},
                                           TUndoCase{"ExistingArchiveWhileCompacting", true, false, "Compacting"},
                                           TUndoCase{"RegisteredArchiveWhileCompacting", true, true, "Compacting"}),
                         TLabelName());

TEST(SplitUndo, AFailedRunPutsAnExistingArchiveBackExactly) {
  TFaultHookGuard guard;
  TTempDir dir;
  const TGame game = MakeGame(dir, "game", {{"a.txd", 1}, {"b.txd", 3}, {"c.txd", 1}});
  std::vector<TFixtureEntry> own = {{"b.txd", 1}};
  for (int i = 0; own.size() < 63; ++i) own.push_back({"own" + std::to_string(i) + ".col", 1});
  WriteArchive(game, "gta3_2.img", own, 100);
  const auto before = TreeState(game.Path);
  // The compaction's copy cannot be written: the run fails after the moves.
  SetIOFaultHook([](TIMGOperation op, const std::string& file, std::int64_t) {
    return op == TIMGOperation::Write && file.find("IMGRebuild-") != std::string::npos ? DiskFullCode : 0;
  });
  EXPECT_THROW(Split(game), TIMGError);
  SetIOFaultHook(nullptr);
  const auto after = TreeState(game.Path);
  ASSERT_EQ(after.size(), before.size());
  for (const auto& [file, state] : after) EXPECT_EQ(state.Bytes, before.at(file).Bytes) << file;
}

// A run killed after the new archive was registered leaves the archive
// holding every moved entry and gta3.img whole: the next run moves them
// without copying them again.
TEST(SplitUndo, ARerunAfterAKillCopiesNothingTwice) {
  TTempDir dir;
  const std::vector<TFixtureEntry> entries = {{"a.txd", 1}, {"b.dff", 1}, {"c.txd", 2}, {"C.TXD", 1}, {"d.txd", 1}};
  const TGame clean = MakeGame(dir, "clean", entries);
  Split(clean);
  const TGame game = MakeGame(dir, "game", entries);
  const TGameLoad view = GameLoad(game.Path);
  // What the killed run left: the new archive complete and registered, gta3.img not yet compacted.
  WriteBytes(game.Target(), ReadBytes(clean.Target()));
  WriteBytes(game.GtaDat(), ReadBytes(clean.GtaDat()));
  ASSERT_EQ(LoadDifference(view, GameLoad(game.Path)), "");

  const TSplitResult result = Split(game);
  EXPECT_EQ(result.Moved, 4);
  EXPECT_EQ(ReadBytes(game.Target()), ReadBytes(clean.Target()));
  EXPECT_EQ(ReadBytes(game.Source()), ReadBytes(clean.Source()));
  EXPECT_EQ(ReadBytes(game.GtaDat()), ReadBytes(clean.GtaDat()));
  EXPECT_EQ(LoadDifference(view, GameLoad(game.Path)), "");
}

// ---------------------------------------------------------------------------
// The files around the archives.

TEST(SplitFiles, FilesNamedLikeTemporaryFilesAreLeftAlone) {
  TTempDir dir;
  const TGame game = MakeGame(dir, "game", {{"a.txd", 1}, {"b.dff", 1}});
  const std::vector<std::string> others = {game.Models() + "/IMGRebuild.tmp", game.Path + "/data/gta.dat.brisvane-new",
                                           game.Path + "/data/gta.dat.tmp"};
  for (std::size_t i = 0; i < others.size(); ++i) WriteBytes(others[i], Pattern(500, static_cast<std::uint32_t>(i)));
  ASSERT_EQ(Split(game).Outcome, TSplitOutcome::Done);
  for (std::size_t i = 0; i < others.size(); ++i) EXPECT_EQ(ReadBytes(others[i]), Pattern(500, static_cast<std::uint32_t>(i)));
  EXPECT_EQ(FolderNames(game.Models()), (std::set<std::string>{"IMGRebuild.tmp", "gta3.img", "gta3_2.img"}));
  EXPECT_EQ(FolderNames(game.Path + "/data"), (std::set<std::string>{"gta.dat", "gta.dat.brisvane-new", "gta.dat.tmp"}));
}

TEST(SplitFiles, AStoppedRunWritesNothingToTheSource) {
  TTempDir dir;
  const TGame game = MakeGame(dir, "game", {{"a.txd", 1}, {"b.dff", 1}});
  AgeTree(game.Path);
  const auto before = TreeState(game.Path);
  TRecordingFeedback feedback;
  feedback.OnPump = [](int) { throw TOperationCancelled(); };
  EXPECT_THROW(RunSplit(Request(game), feedback), TOperationCancelled);
  EXPECT_EQ(TreeState(game.Path), before);
}

#ifndef _WIN32
TEST(SplitFiles, GtaDatAndTheArchiveKeepTheirPermissionsAndTheirLinks) {
  TTempDir dir;
  const TGame game = MakeGame(dir, "game", {{"a.txd", 1}, {"b.dff", 1}});
  // gta.dat and gta3.img live elsewhere and are reached through links.
  const fs::path store = dir.Path() / "store";
  fs::create_directories(store);
  fs::rename(game.GtaDat(), store / "gta.dat.real");
  fs::rename(game.Source(), store / "gta3.img.real");
  fs::create_symlink("../../store/gta.dat.real", game.GtaDat());
  fs::create_symlink(store / "gta3.img.real", game.Source());
  fs::permissions(store / "gta.dat.real", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  fs::permissions(store / "gta3.img.real", fs::perms::owner_read | fs::perms::owner_write);

  ASSERT_EQ(Split(game).Outcome, TSplitOutcome::Done);
  EXPECT_TRUE(fs::is_symlink(game.GtaDat()));
  EXPECT_TRUE(fs::is_symlink(game.Source()));
  EXPECT_EQ(GtaDatLines(AsText(ReadBytes((store / "gta.dat.real").string())))[0], "IMG MODELS\\GTA3_2.IMG");
  EXPECT_EQ(NamesOf(EntriesOf((store / "gta3.img.real").string())), std::vector<std::string>{"b.dff"});
  EXPECT_EQ(fs::status(store / "gta.dat.real").permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  EXPECT_EQ(fs::status(store / "gta3.img.real").permissions(), fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(FolderNames(store), (std::set<std::string>{"gta.dat.real", "gta3.img.real"}));
}

struct TOwner {
  uid_t User;
  gid_t Group;
  bool operator==(const TOwner&) const = default;
};

TOwner OwnerOf(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return {st.st_uid, st.st_gid};
}

// Run as root (sudo, or the README's first command) in a user's game folder:
// what it creates, temporary files too, takes the owner and group of
// gta3.img, and the new gta.dat gta.dat's own, so that the user's next run
// may replace and remove them all.
TEST(SplitFiles, WhatARunCreatesBelongsToTheOwnerOfWhatItStandsBeside) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root may give a file to another user";
  TFaultHookGuard guard;
  TTempDir dir;
  const TGame game = MakeGame(dir, "game", {{"a.txd", 1}, {"b.dff", 1}});
  const TOwner user{4242, 4343};
  const TOwner datOwner{4244, 4345};
  ASSERT_EQ(::chown(game.Source().c_str(), user.User, user.Group), 0);
  ASSERT_EQ(::chown(game.GtaDat().c_str(), datOwner.User, datOwner.Group), 0);
  // Each temporary file as it is put in place, the new archive and the
  // merge's record as the way back removes them.
  std::map<std::string, TOwner> temporary;
  const std::string target = game.Target();
  SetSystemCallHook([&](TSystemCall call, TIMGOperation, const std::string& file, std::int64_t) {
    const std::string name = FileNamePart(file);  // a temporary name: its prefix, 16 digits, ".tmp"
    if (call == TSystemCall::Rename && name.ends_with(".tmp"))
      temporary.emplace(name.substr(0, name.size() - 20), OwnerOf(file));
    if (call == TSystemCall::Unlink && file == target + MergeRecordSuffix) temporary.emplace("record", OwnerOf(file));
    if (call == TSystemCall::Unlink && file == target) temporary.emplace("archive", OwnerOf(file));
    return 0;
  });
  ASSERT_EQ(Split(game).Outcome, TSplitOutcome::Done);
  TNullFeedback quiet;
  ASSERT_EQ(RunMerge(TMergeRequest{game.Path, ""}, quiet).Outcome, TMergeOutcome::Done);
  SetSystemCallHook(nullptr);
  EXPECT_EQ(OwnerOf(game.Source()), user);
  EXPECT_EQ(OwnerOf(game.GtaDat()), datOwner);
  const std::map<std::string, TOwner> expected = {
      {NewArchiveTemporaryPrefix, user},  {RebuildTemporaryPrefix, user}, {GtaDatTemporaryPrefix, datOwner},
      {MergeRecordTemporaryPrefix, user}, {"record", user},               {"archive", user},
  };
  for (const auto& [start, owner] : expected) {
    const auto found = temporary.find(start);
    ASSERT_NE(found, temporary.end()) << start;
    EXPECT_TRUE(found->second == owner) << start << " belongs to " << found->second.User;
  }
}

// A normal user may not give a file away: the run goes on, and what it
// creates is its own (as on Windows, where a new file takes its folder's
// permissions).
TEST(SplitFiles, AnOwnerThatMayNotBeGivenStaysTheRunnersAndTheRunGoesOn) {
  TFaultHookGuard guard;
  TTempDir dir;
  const TGame game = MakeGame(dir, "game", {{"a.txd", 1}, {"b.dff", 1}});
  int refused = 0;
  SetSystemCallHook([&](TSystemCall call, TIMGOperation, const std::string&, std::int64_t) {
    return call == TSystemCall::Chown ? (++refused, EPERM) : 0;
  });
  ASSERT_EQ(Split(game).Outcome, TSplitOutcome::Done);
  SetSystemCallHook(nullptr);
  EXPECT_GT(refused, 0);
  EXPECT_EQ(OwnerOf(game.Target()), (TOwner{::geteuid(), ::getegid()}));
}
#endif
// fastman92's limit adjuster raises the limit: a folder of more than 8
// archives keeps the game's view through a split and the merge back, which
// gives gta.dat back byte for byte. The line after the first IPL line takes
// a slot of the 13 (the game never reads its archive), player.img the last.
TEST(SplitPromise, PastTheEighthSlotWithTheLimitAdjusterTheGameFindsEveryNameAsBefore) {
  TTempDir dir;
  const TGame game = MakeGame(dir, "game",
                              {{"car.txd", 2}, {"car.dff", 1}, {"late.txd", 1}, {"gone.txd", 2, true}, {"map.ipl", 1},
                               {"ninth.dff", 3}, {"LATE.TXD", 2}},
                              ImgLines("M", 8) + "IDE DATA\\X.IDE\r\nIPL DATA\\X.IPL\r\nIMG MODELS\\AFTERIPL.IMG\r\n");
  // On 1.0 US, the build whose archive limit the adjuster raises.
  WriteExecutable(game.Path + "/gta_sa.exe", TGameBuild::Us10Compact);
  WriteBytes(game.Path + "/$fastman92limitAdjuster.asi", AsBytes("MZ"));
  WriteBytes(game.Path + "/fastman92limitAdjuster_GTASA.ini",
             AsBytes("[MAIN]\r\nUse a different INI = limits.ini\r\n"));
  WriteBytes(game.Path + "/limits.ini", AsBytes("[IMG LIMITS]\r\nMax number of IMG archives = 13\r\n"));
  for (int i = 0; i < 8; ++i) WriteArchive(game, "m" + std::to_string(i) + ".img", {{"m" + std::to_string(i) + ".txd", 1}}, 100 * static_cast<std::uint32_t>(i + 1));
  // The 9th and 10th archives hold names gta3.img holds too: gta3.img wins
  // today, and the new archive, registered before them, wins after the split.
  WriteArchive(game, "m6.img", {{"ninth.dff", 1}, {"m6.txd", 1}}, 900);
  WriteArchive(game, "m7.img", {{"late.txd", 1}, {"m7.txd", 1}}, 1000);
  WriteArchive(game, "afteripl.img", {{"car.txd", 1}}, 1100);
  const TGameLoad before = GameLoad(game.Path);
  ASSERT_EQ(before.Keyed.count("TXD M7"), 1u);  // the 10th archive is loaded
  const auto data = LiveContents({game.Source()});
  const TBytes datBefore = ReadBytes(game.GtaDat());

  const TSplitResult result = Split(game, {TFileKind::Txd, TFileKind::Dff, TFileKind::Ipl});
  ASSERT_EQ(result.Outcome, TSplitOutcome::Done);
  EXPECT_EQ(result.Moved, 6);
  EXPECT_TRUE(result.LineAdded);
  const std::vector<TGameArchive> after = GameArchives(game.Path);
  ASSERT_EQ(after.size(), 13u);
  EXPECT_EQ(after.back().State, TSlotState::Slot);  // player.img keeps its slot
  EXPECT_EQ(LoadDifference(before, GameLoad(game.Path)), "");
  EXPECT_TRUE(Keeps(LiveContents({game.Source(), game.Target()}), data));

  TNullFeedback quiet;
  const TMergeResult merged = RunMerge(TMergeRequest{game.Path, ""}, quiet);
  EXPECT_EQ(merged.Moved, 6);
  EXPECT_EQ(LoadDifference(before, GameLoad(game.Path)), "");
  EXPECT_EQ(ReadBytes(game.GtaDat()), datBefore);
  EXPECT_TRUE(Keeps(LiveContents({game.Source()}), data));
  // A line that would leave player.img no slot of the plugin's 13 is refused, and changes nothing.
  WriteBytes(game.GtaDat(), AsBytes(ImgLines("M", 10)));
  AgeTree(game.Path);
  const auto state = TreeState(game.Path);
  EXPECT_EQ(RunErrorOf([&] { Split(game); }), RunErrorOf(TRunErrorKind::NoFreeSlot, "13"));
  EXPECT_EQ(TreeState(game.Path), state);
}

// ---------------------------------------------------------------------------
// The promise on an archive that holds all of the above.

struct TPromiseCase {
  const char* Label;
  std::vector<TFileKind> Kinds;
};

class PromiseTest : public ::testing::TestWithParam<TPromiseCase> {};

TEST_P(PromiseTest, TheGameFindsEveryNameAsBeforeAndNoDataIsLost) {
  TTempDir dir;
  const TGame game = MakeGame(
      dir, "game",
      {{"car.txd", 2}, {"car.dff", 1}, {"gone.txd", 4, true}, {"CAR.TXD", 1}, {"shared.txd", 1}, {"shared.col", 1},
       {"empty.dff", 0}, {"map.ipl", 1}, {"gone.txd", 1}, {"anim.ifp", 2}, {"Car.Txd", 3}, {"tail.dat", 1},
       {"Shared.TXD", 2}, {"old.dff", 1}, {"x.col", 1, true}, {"abc.dff", 1}, {"abc.dff.bak", 2}, {"s.scm", 1},
       {"S.SCM", 2}, {"hillhse_props_jetty9.dff", 1}, {"nodes5.dat", 1}, {"abcde5.dat", 2}, {"shared.col", 2}},
      "IMG MODELS\\GTA3_2.IMG\r\nIMG MODELS\\MOD.IMG\r\nIDE DATA\\X.IDE\r\n", 1);
  WriteArchive(game, "gta_int.img", {{"shared.txd", 1}, {"shared.col", 1}, {"int.dff", 1}}, 100);
  WriteArchive(game, "mod.img", {{"car.txd", 1}, {"map.ipl", 1}, {"mod.txd", 1}}, 200);
  // The target exists and is registered: it holds a name gta3.img holds too, and one of its own.
  WriteArchive(game, "gta3_2.img", {{"old.dff", 1}, {"own.txd", 1}, {"gone.txd", 1, true}}, 300);
  const TGameLoad viewBefore = GameLoad(game.Path);
  const auto dataBefore = LiveContents({game.Source()});

  TNullFeedback quiet;
  std::set<TFileKind> kinds(GetParam().Kinds.begin(), GetParam().Kinds.end());
  const TSplitResult result =
      RunSplit(TSplitRequest{game.Path, DefaultArchiveName, [&](TFileKind k) { return kinds.count(k) != 0; }}, quiet);
  ASSERT_EQ(result.Outcome, TSplitOutcome::Done);

  const TGameLoad after = GameLoad(game.Path);
  EXPECT_EQ(LoadDifference(viewBefore, after), "");
  EXPECT_EQ(after.BrokenIn(game.Source()), 0);
  EXPECT_EQ(after.BrokenIn(game.Target()), 0);
  EXPECT_TRUE(Keeps(LiveContents({game.Source(), game.Target()}), dataBefore));
  // Nothing stays in gta3.img that could have moved: what stays of a ticked
  // kind (the one the game reads, from the first dot) is a key an archive
  // loaded earlier holds (shared.txd, in gta_int.img; COL entries are each
  // loaded, none is held).
  const std::map<std::string, TFileKind> kindOf = {{"TXD", TFileKind::Txd}, {"DFF", TFileKind::Dff},
                                                   {"DAT", TFileKind::Dat}, {"IPL", TFileKind::Ipl},
                                                   {"COL", TFileKind::Col}, {"IFP", TFileKind::Ifp}};
  for (const TStoredEntry& e : EntriesOf(game.Source())) {
    const std::size_t dot = e.Name.find('.');
    const std::string kind = dot == std::string::npos || dot > 19 ? "" : UpperAscii(e.Name.substr(dot + 1, 3));
    if (kindOf.count(kind) == 0 || kinds.count(kindOf.at(kind)) == 0) continue;
    EXPECT_EQ(LowerAscii(e.Name), "shared.txd") << e.Name;
  }
}

INSTANTIATE_TEST_SUITE_P(
    SplitPromise, PromiseTest,
    ::testing::Values(TPromiseCase{"Txd", {TFileKind::Txd}},
                      TPromiseCase{"AllKinds",
                                   {TFileKind::Txd, TFileKind::Dff, TFileKind::Dat, TFileKind::Ipl, TFileKind::Col,
                                    TFileKind::Ifp}}),
    TLabelName());

}  // namespace
}  // namespace brisvane::test
