// Runs over game folders as modders run them: the slot limit fastman92's
// limit adjuster sets, Mod Loader's archives and loose files, other editions
// and games, and archives of the enhanced format.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "archive/imgerror.h"
#include "common/executables.h"
#include "common/gamereference.h"
#include "common/gameview.h"
#include "game/edition.h"
#include "game/limitadjuster.h"
#include "game/loader.h"
#include "game/modloader.h"
#include "split/merge.h"
#include "split/split.h"
#include "split/split_testutil.h"

namespace brisvane::test {
namespace {

const std::string Plugin = "$fastman92limitAdjuster.asi";
const std::string Ini = "fastman92limitAdjuster_GTASA.ini";

std::string LimitIni(const std::string& value) { return "[IMG LIMITS]\r\nMax number of IMG archives = " + value + "\r\n"; }

// ---------------------------------------------------------------------------
// The slot limit.

// The plugin lets the game load more than 8 archives: the resolver finds
// names in the 9th, and a split that needs a slot past the 8th succeeds.
TEST(GameInstall, ThePluginsLimitLetsASplitTakeTheNinthSlotAndTheResolverLoadIt) {
  TTempDir dir;
  std::string gtaDat;
  for (int i = 0; i < 7; ++i) gtaDat += "IMG MODELS\\M" + std::to_string(i) + ".IMG\r\n";
  // 2 fixed archives, 7 lines, player.img: the 7th line is the 9th archive.
  const TGame game = MakeGame(dir, "game", {{"a.txd", 1}, {"b.dff", 1}}, gtaDat + "IDE DATA\\X.IDE\r\n");
  WriteBytes(game.Models() + "/m6.img", BuildImage({{"ninth.txd", 1}}, 60));
  EXPECT_EQ(GameLoad(game.Path).Keyed.count("TXD NINTH"), 0u);
  EXPECT_EQ(RunErrorOf([&] { PlanSplit(Request(game)); }), RunErrorOf(TRunErrorKind::NoFreeSlot, "8"));

  // The adjuster raises the limit of 1.0 US only.
  WriteExecutable(game.Path + "/gta_sa.exe", TGameBuild::Us10Compact);
  WriteFiles(game.Path, {{Plugin, "MZ"}, {Ini, LimitIni("11")}});
  const TGameLoad before = GameLoad(game.Path);
  EXPECT_EQ(before.Keyed.count("TXD NINTH"), 1u);
  const TSplitPlan plan = PlanSplit(Request(game));
  EXPECT_EQ(plan.SlotsUsed, 11u);
  EXPECT_EQ(plan.SlotLimit, 11u);
  TNullFeedback quiet;
  const TSplitResult result = RunSplit(Request(game), quiet);
  EXPECT_EQ(result.Moved, 1);
  EXPECT_TRUE(result.LineAdded);
  EXPECT_EQ(LoadDifference(before, GameLoad(game.Path)), "");
  // Every slot is used now: the next archive is refused, naming the plugin's limit.
  EXPECT_EQ(RunErrorOf([&] { PlanSplit(Request(game, {TFileKind::Dff}, "more.img")); }),
            RunErrorOf(TRunErrorKind::NoFreeSlot, "11"));
}

// ---------------------------------------------------------------------------
// The rules per build: where the adjuster acts, where it does not, IMGLIST
// lines and lines after the first IPL line. gta.dat names Lines archives
// that are there; a split of a.txd into gta3_2.img is planned and run.

enum class TOutcome { Done, NoFreeSlot, ListUnknown };

// The refusals of the split's preview and of the split itself; a failure
// when either goes ahead.
std::vector<TRunError> SplitRefusals(const TGame& game) {
  std::vector<TRunError> refusals;
  TNullFeedback quiet;
  for (const bool run : {false, true}) {
    try {
      if (run) {
        RunSplit(Request(game), quiet);
      } else {
        PlanSplit(Request(game));
      }
      ADD_FAILURE() << (run ? "the split" : "its preview") << " was not refused";
    } catch (const TRunError& e) {
      refusals.push_back(e);
    }
  }
  return refusals;
}

struct TBuildRuleCase {
  const char* Label;
  std::optional<TGameBuild> Build;  // the executable gta_sa.exe; none without one
  TFiles Files;                     // plugins and their settings
  std::string GtaDat;               // IMG lines and others (the archives M0..M9 are there)
  TOutcome Outcome;
  TLimitSource Source;
};

class BuildRuleTest : public ::testing::TestWithParam<TBuildRuleCase> {};

std::string Lines(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += "IMG MODELS\\M" + std::to_string(i) + ".IMG\r\n";
  return text;
}

TEST_P(BuildRuleTest, TheSplitTakesOnlySlotsTheGameHasAndTheMergeGivesThemBack) {
  const TBuildRuleCase& c = GetParam();
  TTempDir dir;
  const TGame game = MakeGame(dir, "game", {{"a.txd", 1}, {"b.dff", 1}}, c.GtaDat + "IDE DATA\\X.IDE\r\n");
  for (int i = 0; i < 10; ++i)
    WriteBytes(game.Models() + "/m" + std::to_string(i) + ".img", BuildImage({{"m" + std::to_string(i) + ".txd", 1}}, 50));
  if (c.Build) WriteExecutable(game.Path + "/gta_sa.exe", *c.Build);
  WriteFiles(game.Path, c.Files);
  const TSlotLimit limit = ReadSlotLimit(game.Path);
  EXPECT_EQ(limit.Source, c.Source) << "plugin " << limit.Plugin << ", ini " << limit.Ini;
  AgeTree(game.Path);
  const auto state = TreeState(game.Path);
  const TGameLoad view = GameLoad(game.Path);
  TNullFeedback quiet;
  if (c.Outcome != TOutcome::Done) {
    const TRunErrorKind kind = c.Outcome == TOutcome::NoFreeSlot ? TRunErrorKind::NoFreeSlot : TRunErrorKind::ImgListUnknown;
    for (const TRunError& e : SplitRefusals(game)) {
      EXPECT_EQ(e.Kind(), kind) << e.what();
      // A refusal for want of slots carries where the limit comes from, for its wording.
      if (kind == TRunErrorKind::NoFreeSlot) {
        ASSERT_NE(e.Limit(), nullptr);
        EXPECT_EQ(e.Limit()->Source, limit.Source);
        EXPECT_EQ(e.Limit()->Build, limit.Build);
        EXPECT_EQ(e.Detail(), std::to_string(limit.Slots));
      }
    }
    EXPECT_EQ(TreeState(game.Path), state);
    return;
  }
  const TSplitPlan plan = PlanSplit(Request(game));
  EXPECT_LE(plan.SlotsUsed, plan.SlotLimit);
  EXPECT_EQ(plan.SlotLimit, limit.Slots);
  const TBytes datBefore = ReadBytes(game.GtaDat());
  const TSplitResult result = RunSplit(Request(game), quiet);
  EXPECT_EQ(result.Moved, 1);
  EXPECT_TRUE(result.LineAdded);
  EXPECT_EQ(LoadDifference(view, GameLoad(game.Path)), "");
  // The new archive has a slot the game reads, and player.img keeps its own.
  const std::vector<TGameArchive> after = GameArchives(game.Path);
  EXPECT_EQ(after.back().State, TSlotState::Slot);
  const auto registered = std::find_if(after.begin(), after.end(), [](const TGameArchive& a) {
    return a.Name == "MODELS\\GTA3_2.IMG";
  });
  ASSERT_NE(registered, after.end());
  EXPECT_TRUE(registered->Loaded);
  EXPECT_EQ(registered->State, TSlotState::Slot);
  const TMergeResult merged = RunMerge(TMergeRequest{game.Path, ""}, quiet);
  EXPECT_EQ(merged.Moved, 1);
  EXPECT_EQ(LoadDifference(view, GameLoad(game.Path)), "");
  EXPECT_EQ(ReadBytes(game.GtaDat()), datBefore);
}

const TFiles RootAdjuster = {{Plugin, "MZ"}, {Ini, LimitIni("12")}};
const TFiles ListsOn = {{Plugin, "MZ"}, {Ini, LimitIni("12") + "Enable handling of IMGLIST keyword = 1\r\n"}};

INSTANTIATE_TEST_SUITE_P(
    GameInstall, BuildRuleTest,
    ::testing::Values(
        TBuildRuleCase{"VanillaFourLines", std::nullopt, {}, Lines(4), TOutcome::Done, TLimitSource::Game},
        // A fifth line would leave player.img no slot of the 8.
        TBuildRuleCase{"VanillaFiveLines", std::nullopt, {}, Lines(5), TOutcome::NoFreeSlot, TLimitSource::Game},
        TBuildRuleCase{"HoodlumAdjuster", TGameBuild::Us10Hoodlum, RootAdjuster, Lines(5), TOutcome::Done,
                       TLimitSource::Plugin},
        TBuildRuleCase{"CompactAdjusterInScripts", TGameBuild::Us10Compact,
                       {{"scripts/" + Plugin, "MZ"}, {"scripts/" + Ini, LimitIni("12")}}, Lines(7), TOutcome::Done,
                       TLimitSource::Plugin},
        TBuildRuleCase{"Eu101NoCdAdjuster", TGameBuild::Eu101, RootAdjuster, Lines(5), TOutcome::NoFreeSlot,
                       TLimitSource::BuildKeeps},
        TBuildRuleCase{"Eu10Adjuster", TGameBuild::Eu10, RootAdjuster, Lines(5), TOutcome::NoFreeSlot,
                       TLimitSource::BuildStops},
        TBuildRuleCase{"SteamAdjuster", TGameBuild::NewSteamR2, RootAdjuster, Lines(5), TOutcome::NoFreeSlot,
                       TLimitSource::BuildStops},
        TBuildRuleCase{"LauncherAdjuster", TGameBuild::RockstarLauncher, RootAdjuster, Lines(5), TOutcome::NoFreeSlot,
                       TLimitSource::BuildStops},
        TBuildRuleCase{"Us101Adjuster", TGameBuild::Us101, RootAdjuster, Lines(5), TOutcome::NoFreeSlot,
                       TLimitSource::BuildStops},
        TBuildRuleCase{"Steam30AdjusterInScripts", TGameBuild::Steam30,
                       {{"scripts/" + Plugin, "MZ"}, {"scripts/" + Ini, LimitIni("12")}}, Lines(5),
                       TOutcome::NoFreeSlot, TLimitSource::BuildStops},
        TBuildRuleCase{"NewSteamR1Adjuster", TGameBuild::NewSteamR1, RootAdjuster, Lines(5), TOutcome::NoFreeSlot,
                       TLimitSource::BuildStops},
        TBuildRuleCase{"NewSteamR2LvAdjuster", TGameBuild::NewSteamR2Lv, RootAdjuster, Lines(5), TOutcome::NoFreeSlot,
                       TLimitSource::BuildStops},
        // 1.0 US bytes at a size the adjuster does not know: it stops the game.
        TBuildRuleCase{"Us10OfAnotherSizeAdjuster", TGameBuild::Us10, RootAdjuster, Lines(5), TOutcome::NoFreeSlot,
                       TLimitSource::BuildStops},
        TBuildRuleCase{"EncryptedAdjuster", TGameBuild::Encrypted, RootAdjuster, Lines(5), TOutcome::NoFreeSlot,
                       TLimitSource::BuildUnknown},
        TBuildRuleCase{"UnknownExecutableAdjuster", TGameBuild::Unknown, RootAdjuster, Lines(5), TOutcome::NoFreeSlot,
                       TLimitSource::BuildUnknown},
        TBuildRuleCase{"NoExecutableAdjuster", std::nullopt, RootAdjuster, Lines(5), TOutcome::NoFreeSlot,
                       TLimitSource::BuildUnknown},
        TBuildRuleCase{"HoodlumAdjusterInPlugins", TGameBuild::Us10Hoodlum,
                       {{"plugins/" + Plugin, "MZ"}, {"plugins/" + Ini, LimitIni("12")}}, Lines(7), TOutcome::Done,
                       TLimitSource::Plugin},
        // The game's own 8 for a build with no adjuster, on every build.
        TBuildRuleCase{"Steam30NoAdjuster", TGameBuild::Steam30, {}, Lines(4), TOutcome::Done, TLimitSource::Game},
        TBuildRuleCase{"HoodlumNoAdjuster", TGameBuild::Us10Hoodlum, {}, Lines(5), TOutcome::NoFreeSlot,
                       TLimitSource::Game},
        TBuildRuleCase{"AdjusterTheLoaderSkips", TGameBuild::Us10Hoodlum,
                       {{Plugin, "MZ"}, {Ini, LimitIni("12")}, {"global.ini", "[GlobalSets]\r\nLoadFromScriptsOnly=1\r\n"}},
                       Lines(5), TOutcome::NoFreeSlot, TLimitSource::NotLoaded},
        TBuildRuleCase{"OtherPluginOnly", TGameBuild::Us10Hoodlum, {{"ImgLimitAdjuster.asi", "MZ"}}, Lines(5),
                       TOutcome::NoFreeSlot, TLimitSource::OtherPlugin},
        TBuildRuleCase{"OtherPluginInScripts", TGameBuild::Us10Compact, {{"scripts/SimpleLimitAdjuster_IMGfiles.asi", "MZ"}},
                       Lines(5), TOutcome::NoFreeSlot, TLimitSource::OtherPlugin},
        // The game reads an IMGLIST line as an IMG line: it takes a slot.
        TBuildRuleCase{"ImgListOnTheGamesOwn", std::nullopt, {}, "IMGLIST DATA\\LIST.TXT\r\n" + Lines(4),
                       TOutcome::NoFreeSlot, TLimitSource::Game},
        TBuildRuleCase{"ImgListOnTheGamesOwnWithRoom", std::nullopt, {}, "IMGLIST DATA\\LIST.TXT\r\n" + Lines(3),
                       TOutcome::Done, TLimitSource::Game},
        // The adjuster reads it: its list's archives cannot be counted.
        TBuildRuleCase{"ImgListTheAdjusterReads", TGameBuild::Us10Hoodlum, ListsOn,
                       Lines(1) + "IMGLIST DATA\\LIST.TXT\r\n", TOutcome::ListUnknown, TLimitSource::Plugin},
        TBuildRuleCase{"ImgListTheAdjusterInScriptsReads", TGameBuild::Us10Compact,
                       {{"scripts/" + Plugin, "MZ"},
                        {"scripts/" + Ini, LimitIni("12") + "Enable handling of IMGLIST keyword = 1\r\n"}},
                       "IMGLIST DATA\\LIST.TXT\r\n", TOutcome::ListUnknown, TLimitSource::Plugin},
        // ... nor on a build the adjuster stops: the game (without it) reads an IMG line.
        TBuildRuleCase{"ImgListOnSteam", TGameBuild::NewSteamR2, ListsOn, "IMGLIST DATA\\LIST.TXT\r\n" + Lines(4),
                       TOutcome::NoFreeSlot, TLimitSource::BuildStops},
        // ... but not on a build it does not act on: the game's own reading holds.
        TBuildRuleCase{"ImgListOnTheEu101NoCd", TGameBuild::Eu101, ListsOn, "IMGLIST DATA\\LIST.TXT\r\n" + Lines(3),
                       TOutcome::Done, TLimitSource::BuildKeeps},
        // Lines after the first IPL line take slots too.
        TBuildRuleCase{"LinesAfterTheFirstIplLine", std::nullopt, {},
                       Lines(3) + "IPL DATA\\X.IPL\r\nIMG MODELS\\M8.IMG\r\nIMG MODELS\\M9.IMG\r\n",
                       TOutcome::NoFreeSlot, TLimitSource::Game}),
    TLabelName());

// An IMGLIST list the adjuster reads stops the merge too: the view after it cannot be worked out.
TEST(GameInstall, AMergeUnderAnImgListTheAdjusterReadsIsRefused) {
  TTempDir dir;
  const TGame game = MakeGame(dir, "game", {{"a.txd", 1}, {"b.dff", 1}});
  WriteExecutable(game.Path + "/gta_sa.exe", TGameBuild::Us10Compact);
  WriteFiles(game.Path, ListsOn);
  TNullFeedback quiet;
  RunSplit(Request(game), quiet);
  WriteBytes(game.GtaDat(), AsBytes(AsText(ReadBytes(game.GtaDat())) + "IMGLIST DATA\\LIST.TXT\r\n"));
  AgeTree(game.Path);
  const auto state = TreeState(game.Path);
  const std::string refused = RunErrorOf([&] { PlanMerge(TMergeRequest{game.Path, ""}); });
  EXPECT_TRUE(SameFile(refused.substr(RunErrorOf(TRunErrorKind::ImgListUnknown, "").size()), game.GtaDat())) << refused;
  EXPECT_EQ(RunErrorOf([&] { RunMerge(TMergeRequest{game.Path, ""}, quiet); }), refused);
  EXPECT_EQ(TreeState(game.Path), state);
}

// ---------------------------------------------------------------------------
// Mod Loader.

struct TModLoaderCase {
  const char* Label;
  TFiles Files;     // below the game folder
  bool Refused;     // a split into gta3_2.img (registered) and its merge back
  std::string Replaced;
  std::int64_t Loose;  // loose files of the six kinds that count
  std::optional<TGameBuild> Build = std::nullopt;  // gta_sa.exe; without one Mod Loader is taken as working
};

class ModLoaderTest : public ::testing::TestWithParam<TModLoaderCase> {};

TEST_P(ModLoaderTest, AnArchiveInPlaceOfGta3ImgOrTheTargetIsRefusedLooseFilesAreNoted) {
  const TModLoaderCase& c = GetParam();
  TTempDir dir;
  const TGame game = MakeGame(dir, "game", {{"a.txd", 1}, {"b.dff", 1}});
  WriteFiles(game.Path, c.Files);
  if (c.Build) WriteExecutable(game.Path + "/gta_sa.exe", *c.Build);
  const TModLoader modLoader = ReadModLoader(game.Path);
  EXPECT_TRUE(modLoader.Present);
  if (!c.Build || ModLoaderCounts(*c.Build)) {
    EXPECT_EQ(modLoader.LooseFiles(), c.Loose);
  }
  if (c.Refused) {
    AgeTree(game.Path);
    const auto before = TreeState(game.Path);
    const std::string planned = ErrorOf([&] { PlanSplit(Request(game)); });
    TNullFeedback quiet;
    try {
      RunSplit(Request(game), quiet);
      FAIL() << "not refused";
    } catch (const TRunError& e) {
      EXPECT_EQ(e.Kind(), TRunErrorKind::ModLoaderReplaces);
      EXPECT_EQ(e.Detail(), c.Replaced);
      EXPECT_EQ(planned, e.what());
    }
    EXPECT_EQ(TreeState(game.Path), before);
    return;
  }
  const TSplitPlan plan = PlanSplit(Request(game));
  EXPECT_EQ(plan.ModLoaderFiles, c.Loose);
  TNullFeedback quiet;
  const TSplitResult result = RunSplit(Request(game), quiet);
  EXPECT_EQ(result.Moved, 1);
  EXPECT_EQ(result.ModLoaderFiles, c.Loose);
  const TMergeResult merged = RunMerge(TMergeRequest{game.Path, ""}, quiet);
  EXPECT_EQ(merged.Moved, 1);
  EXPECT_EQ(merged.ModLoaderFiles, c.Loose);
}

INSTANTIATE_TEST_SUITE_P(
    GameInstall, ModLoaderTest,
    ::testing::Values(
        TModLoaderCase{"ReplacesGta3Img", {{"modloader/Big Mod/models/gta3.img", "x"}}, true, "gta3.img", 0},
        TModLoaderCase{"ReplacesGta3ImgByName", {{"MODLOADER/pack/GTA3.IMG", "x"}, {"MODLOADER/pack/car.dff", "x"}},
                       true, "gta3.img", 1},
        TModLoaderCase{"ReplacesTheTarget", {{"modloader/gta3_2.img", "x"}}, true, "gta3_2.img", 0},
        TModLoaderCase{"ReplacesAnotherArchive", {{"modloader/mod/gta_int.img", "x"}}, false, "", 0},
        TModLoaderCase{"LooseFilesOnly",
                       {{"modloader/cars/car.dff", "x"}, {"modloader/cars/car.TXD", "x"}, {"modloader/cars/readme.txt", "x"},
                        {"modloader/maps/deep/map.ipl", "x"}},
                       false, "", 3},
        TModLoaderCase{"EmptyFolder", {{"modloader/.keep", ""}}, false, "", 0},
        // It hooks 1.0 US and 1.0 EU only: elsewhere its archives replace nothing and its files override nothing.
        TModLoaderCase{"ReplacesGta3ImgOn10Eu", {{"modloader/mod/gta3.img", "x"}}, true, "gta3.img", 0, TGameBuild::Eu10},
        TModLoaderCase{"ReplacesGta3ImgOnHoodlum", {{"modloader/mod/gta3.img", "x"}}, true, "gta3.img", 0,
                       TGameBuild::Us10Hoodlum},
        TModLoaderCase{"Gta3ImgOnSteam", {{"modloader/mod/gta3.img", "x"}, {"modloader/mod/car.dff", "x"}}, false, "",
                       0, TGameBuild::NewSteamR2},
        TModLoaderCase{"TheTargetOn101", {{"modloader/gta3_2.img", "x"}}, false, "", 0, TGameBuild::Us101},
        TModLoaderCase{"Gta3ImgOnAnUnknownBuild", {{"modloader/mod/gta3.img", "x"}}, true, "gta3.img", 0,
                       TGameBuild::Unknown}),
    TLabelName());

// A merge of an archive Mod Loader replaces is refused too, and changes nothing.
TEST(GameInstall, AMergeOfAnArchiveModLoaderReplacesIsRefused) {
  TTempDir dir;
  const TGame game = MakeGame(dir, "game", {{"a.txd", 1}, {"b.dff", 1}});
  TNullFeedback quiet;
  RunSplit(Request(game), quiet);
  WriteFiles(game.Path, {{"modloader/x/Gta3_2.img", "x"}});
  AgeTree(game.Path);
  const auto before = TreeState(game.Path);
  const std::string planned = ErrorOf([&] { PlanMerge(TMergeRequest{game.Path, ""}); });
  EXPECT_EQ(RunErrorOf([&] { PlanMerge(TMergeRequest{game.Path, ""}); }),
            RunErrorOf(TRunErrorKind::ModLoaderReplaces, "gta3_2.img"));
  EXPECT_NE(planned.find("Gta3_2.img"), std::string::npos) << planned;
  EXPECT_EQ(ErrorOf([&] { RunMerge(TMergeRequest{game.Path, ""}, quiet); }), planned);
  EXPECT_EQ(TreeState(game.Path), before);
}

// ---------------------------------------------------------------------------
// The IMG lines Mod Loader adds to the level files: a mod's gta.dat and
// default.dat, and gta.dat lines in a mod's readme. gta.dat names GtaDatLines
// archives that are there; a split of a.txd into gta3_2.img is planned and
// run, and merged back.

struct TModLinesCase {
  const char* Label;
  TFiles Files;  // below the game folder
  int GtaDatLines;
  std::size_t Counted;                   // the archives of Mod Loader's lines among the game's
  std::optional<TRunErrorKind> Refusal;  // of the split and its preview
  std::optional<TGameBuild> Build = std::nullopt;  // gta_sa.exe; without one Mod Loader is taken as working
};

class ModLinesTest : public ::testing::TestWithParam<TModLinesCase> {};

// A readme's text in UTF-16 (little-endian, with its byte order mark).
std::string Utf16(const std::string& ascii) {
  std::string text = "\xFF\xFE";
  for (const char c : ascii) text += std::string{c, '\0'};
  return text;
}

TEST_P(ModLinesTest, TheirPathsTakeSlotsAndTheWayBackIsUnaffected) {
  const TModLinesCase& c = GetParam();
  TTempDir dir;
  const TGame game = MakeGame(dir, "game", {{"a.txd", 1}, {"b.dff", 1}}, Lines(c.GtaDatLines) + "IPL DATA\\X.IPL\r\n");
  for (int i = 0; i < 6; ++i)
    WriteBytes(game.Models() + "/m" + std::to_string(i) + ".img", BuildImage({{"m" + std::to_string(i) + ".txd", 1}}, 50));
  if (c.Build) WriteExecutable(game.Path + "/gta_sa.exe", *c.Build);
  WriteFiles(game.Path, c.Files);
  // Mod Loader's paths come after those of the file they are merged into.
  const std::vector<TGameArchive> archives = GameArchives(game.Path);
  std::size_t counted = 0;
  for (std::size_t i = 0; i < archives.size(); ++i) {
    if (archives[i].ModLoaderFile.empty()) continue;
    ++counted;
    for (std::size_t j = i + 1; j < archives.size(); ++j) {
      EXPECT_TRUE(!archives[j].ModLoaderFile.empty() || archives[j].Origin != archives[i].Origin) << archives[j].Name;
    }
  }
  EXPECT_EQ(counted, c.Counted);
  AgeTree(game.Path);
  const auto state = TreeState(game.Path);
  const TGameLoad view = GameLoad(game.Path);
  const TBytes datBefore = ReadBytes(game.GtaDat());
  TNullFeedback quiet;
  if (c.Refusal) {
    for (const TRunError& e : SplitRefusals(game)) {
      EXPECT_EQ(e.Kind(), *c.Refusal) << e.what();
      // The refusal for want of slots names the files whose lines take them (TMessages words it).
      if (e.Kind() == TRunErrorKind::NoFreeSlot) {
        ASSERT_NE(e.Limit(), nullptr);
        EXPECT_EQ(e.Limit()->ModLoaderLines.Files.size(), ReadSlotLimit(game.Path).ModLoaderLines.Files.size());
        EXPECT_FALSE(e.Limit()->ModLoaderLines.Files.empty());
      }
    }
    EXPECT_EQ(TreeState(game.Path), state);
    // A split made before the mods came is taken back as ever.
    std::filesystem::rename(game.Path + "/modloader", game.Path + "/off");
    EXPECT_EQ(RunSplit(Request(game), quiet).Moved, 1);
    std::filesystem::rename(game.Path + "/off", game.Path + "/modloader");
  } else {
    const TSplitPlan plan = PlanSplit(Request(game));
    EXPECT_LE(plan.SlotsUsed, plan.SlotLimit);
    const TSplitResult result = RunSplit(Request(game), quiet);
    EXPECT_EQ(result.Moved, 1);
    EXPECT_EQ(LoadDifference(view, GameLoad(game.Path)), "");
  }
  const TMergeResult merged = RunMerge(TMergeRequest{game.Path, ""}, quiet);
  EXPECT_EQ(merged.Moved, 1);
  EXPECT_EQ(LoadDifference(view, GameLoad(game.Path)), "");
  EXPECT_EQ(ReadBytes(game.GtaDat()), datBefore);
}

const std::string CarsLine = "IMG MODELS\\CARS.IMG\r\n";
// Two mods' gta.dat files: a copy of the game's (4 lines) with one more, and a copy of its first two lines.
const TFiles TwoMods = {{"modloader/Cars/gta.dat", Lines(4) + CarsLine + "IPL DATA\\X.IPL\r\n"},
                        {"modloader/Maps/data/GTA.DAT", Lines(2)}};

INSTANTIATE_TEST_SUITE_P(
    GameInstall, ModLinesTest,
    ::testing::Values(
        TModLinesCase{"NoModData", {{"modloader/cars/car.dff", "x"}}, 4, 0, std::nullopt},
        // 2 fixed archives, 4 lines, CARS.IMG and player.img fill the 8 slots.
        TModLinesCase{"TwoModsFillTheSlots", TwoMods, 4, 1, TRunErrorKind::NoFreeSlot},
        TModLinesCase{"TwoModsLeaveASlot",
                      {{"modloader/cars/gta.dat", Lines(3) + CarsLine}, {"modloader/maps/gta.dat", Lines(1)}}, 3, 1,
                      std::nullopt},
        TModLinesCase{"TwoModsOn10Eu", TwoMods, 4, 1, TRunErrorKind::NoFreeSlot, TGameBuild::Eu10},
        // Mod Loader hooks 1.0 US and 1.0 EU only.
        TModLinesCase{"TwoModsOnSteam", TwoMods, 4, 0, std::nullopt, TGameBuild::NewSteamR2},
        TModLinesCase{"TwoModsOn101", TwoMods, 4, 0, std::nullopt, TGameBuild::Us101},
        // The merged file names each path once, letter case and separators aside.
        TModLinesCase{"CopiesOfTheGamesLines",
                      {{"modloader/a/gta.dat", Lines(4)}, {"modloader/b/gta.dat", "img models/m1.img\r\nIMG MODELS\\M3.IMG\r\n"}},
                      4, 0, std::nullopt},
        TModLinesCase{"ModsDefaultDat", {{"modloader/cars/default.dat", CarsLine}}, 4, 1, TRunErrorKind::NoFreeSlot},
        TModLinesCase{"ReadmeLine",
                      {{"modloader/cars/Readme.txt", "Add to gta.dat:\r\n\r\nIMG MODELS\\CARS.IMG ; the cars\r\nEnjoy\r\n"}},
                      4, 1, TRunErrorKind::NoFreeSlot},
        TModLinesCase{"ReadmeInUtf16", {{"modloader/cars/readme.txt", Utf16("Line:\r\nimg models/cars.img\r\n")}}, 4, 1,
                      TRunErrorKind::NoFreeSlot},
        // Prose, two blanks after the keyword, a path without a folder, another file's line.
        TModLinesCase{"ReadmeWithoutLines",
                      {{"modloader/cars/readme.txt",
                        "IMG files go to models\\cars.img\r\nIMG  MODELS\\CARS.IMG\r\nIMG CARS.IMG\r\nIMG MODELS\\CARS.IMG.BAK\r\n"}},
                      4, 0, std::nullopt},
        TModLinesCase{"ReadmeTooLarge", {{"modloader/cars/readme.txt", CarsLine + std::string(60000, ' ')}}, 4, 0, std::nullopt},
        // Mod Loader's own folder and the files beside the mods belong to no mod.
        TModLinesCase{"ModLoadersOwnFolder", {{"modloader/.data/cache/gta.dat", CarsLine}}, 4, 0, std::nullopt},
        TModLinesCase{"BesideTheMods", {{"modloader/gta.dat", CarsLine}, {"modloader/readme.txt", CarsLine}}, 4, 0,
                      std::nullopt},
        // One mod's gta.dat is handed to the game instead of data/gta.dat, which the game then never reads.
        TModLinesCase{"OneModsGtaDat", {{"modloader/cars/gta.dat", Lines(4)}}, 4, 0, TRunErrorKind::ModLoaderGtaDat},
        TModLinesCase{"OneModsGtaDatOnSteam", {{"modloader/cars/gta.dat", Lines(4)}}, 4, 0, std::nullopt,
                      TGameBuild::NewSteamR2}),
    TLabelName());

// ---------------------------------------------------------------------------
// Other editions and games, and archives of another format.

struct TEditionCase {
  const char* Label;
  TFiles Files;
  TEdition Edition;
};

class EditionTest : public ::testing::TestWithParam<TEditionCase> {};

TEST_P(EditionTest, IsRecognisedAndRefusedWithItsOwnMessage) {
  const TEditionCase& c = GetParam();
  TTempDir dir;
  const std::string game = (dir.Path() / "game").string();
  WriteFiles(game, c.Files);
  EXPECT_EQ(DetectEdition(game), c.Edition);
  if (c.Edition == TEdition::SanAndreas) return;
  AgeTree(game);
  const auto before = TreeState(game);
  TNullFeedback quiet;
  const TRunErrorKind kind = c.Edition == TEdition::DefinitiveEdition ? TRunErrorKind::DefinitiveEdition
                             : c.Edition == TEdition::ViceCity       ? TRunErrorKind::ViceCityFolder
                                                                     : TRunErrorKind::Gta3Folder;
  const std::string split = TRunError(kind, game, TRunAction::Split).what();
  const std::string merge = TRunError(kind, game, TRunAction::Merge).what();
  EXPECT_EQ(ErrorOf([&] { RunSplit(TSplitRequest{game, "", Ticked({TFileKind::Txd})}, quiet); }), split);
  EXPECT_EQ(ErrorOf([&] { PlanSplit(TSplitRequest{game, "", Ticked({TFileKind::Txd})}); }), split);
  EXPECT_EQ(ErrorOf([&] { RunMerge(TMergeRequest{game, ""}, quiet); }), merge);
  EXPECT_EQ(ErrorOf([&] { PlanMerge(TMergeRequest{game, ""}); }), merge);
  EXPECT_EQ(TreeState(game), before);
}

INSTANTIATE_TEST_SUITE_P(
    GameInstall, EditionTest,
    ::testing::Values(
        TEditionCase{"DefinitiveEdition",
                     {{"Gameface/Content/Paks/SanAndreas-WindowsNoEditor.pak", "x"},
                      {"Gameface/Binaries/Win64/SanAndreas.exe", "MZ"}},
                     TEdition::DefinitiveEdition},
        TEditionCase{"DefinitiveEditionProgramOnly", {{"gameface/binaries/win64/sanandreas.exe", "MZ"}},
                     TEdition::DefinitiveEdition},
        TEditionCase{"ViceCity",
                     {{"data/gta_vc.dat", "IDE DATA\\DEFAULT.IDE\r\n"}, {"models/gta3.img", std::string(4096, 'v')},
                      {"models/gta3.dir", std::string(32, 'd')}},
                     TEdition::ViceCity},
        TEditionCase{"Gta3",
                     {{"DATA/GTA3.DAT", "IDE DATA\\DEFAULT.IDE\r\n"}, {"models/gta3.img", std::string(4096, 'i')},
                      {"models/gta3.dir", std::string(32, 'd')}},
                     TEdition::Gta3},
        TEditionCase{"SanAndreasWithAViceCityFileInside",
                     {{"data/gta.dat", "IMG MODELS\\GTA_INT.IMG\r\n"}, {"data/gta_vc.dat", "x"}}, TEdition::SanAndreas},
        TEditionCase{"NoGameAtAll", {{"readme.txt", "x"}}, TEdition::SanAndreas}),
    TLabelName());

TEST(GameInstall, AnArchiveOfTheEnhancedFormatIsNamedAsSuchAndLeftAlone) {
  TTempDir dir;
  const TGame game = MakeGame(dir, "game", {{"a.txd", 1}});
  TBytes verf = ReadBytes(game.Source());
  const std::string magic = "VERF";
  std::copy(magic.begin(), magic.end(), verf.begin());
  WriteBytes(game.Source(), verf);
  AgeTree(game.Path);
  const auto before = TreeState(game.Path);
  TNullFeedback quiet;
  try {
    RunSplit(Request(game), quiet);
    FAIL() << "not refused";
  } catch (const TIMGError& e) {
    EXPECT_EQ(e.Kind(), TIMGErrorKind::EnhancedFormat);
    EXPECT_NE(std::string(e.what()).find("enhanced IMG format"), std::string::npos) << e.what();
    EXPECT_EQ(std::string(e.what()).find("not a valid"), std::string::npos) << e.what();
  }
  EXPECT_EQ(TreeState(game.Path), before);
}

}  // namespace
}  // namespace brisvane::test
