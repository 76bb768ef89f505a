// What modders install in a game folder: the slot limit fastman92's limit
// adjuster sets on each build and from each folder an ASI loader loads, and
// the archives Mod Loader's take the place of.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "common/executables.h"
#include "common/gamefolder.h"
#include "game/limitadjuster.h"
#include "game/loader.h"
#include "game/modloader.h"

namespace brisvane::test {
namespace {

const std::string Plugin = "$fastman92limitAdjuster.asi";
const std::string Ini = "fastman92limitAdjuster_GTASA.ini";

std::string LimitIni(const std::string& value) { return "[IMG LIMITS]\r\nMax number of IMG archives = " + value + "\r\n"; }

// ---------------------------------------------------------------------------
// The slot limit and where it comes from.

struct TLimitCase {
  const char* Label;
  TFiles Files;
  std::size_t Slots;
  TLimitSource Source;
  TLimitNote Note;
  std::string IniRead;  // the ini whose key counts, relative to the game folder ("" for none)
};

class SlotLimitTest : public ::testing::TestWithParam<TLimitCase> {};

TEST_P(SlotLimitTest, IsThePluginsWhenItIsThereAndItsKeyIsActive) {
  const TLimitCase& c = GetParam();
  TTempDir dir;
  const TGame game = MakeGame(dir, "game", {{"a.txd", 1}});
  // The build the adjuster raises the limit of.
  WriteExecutable(game.Path + "/gta_sa.exe", TGameBuild::Us10Hoodlum);
  WriteFiles(game.Path, c.Files);
  const TSlotLimit limit = ReadSlotLimit(game.Path);
  EXPECT_EQ(limit.Slots, c.Slots);
  EXPECT_EQ(limit.Source, c.Source);
  EXPECT_EQ(limit.Note, c.Note);
  if (c.IniRead.empty()) {
    EXPECT_TRUE(limit.Source == TLimitSource::Game || limit.Note == TLimitNote::NoIni) << limit.Ini;
  } else {
    EXPECT_TRUE(SameFile(limit.Ini, game.Path + "/" + c.IniRead)) << limit.Ini;
  }
  // The game's view follows the limit: 2 fixed archives, 12 lines, player.img.
  std::string gtaDat;
  for (int i = 0; i < 12; ++i) gtaDat += "IMG MODELS\\M" + std::to_string(i) + ".IMG\r\n";
  WriteBytes(game.GtaDat(), AsBytes(gtaDat));
  const std::vector<TGameArchive> archives = GameArchives(game.Path);
  for (std::size_t i = 0; i < archives.size(); ++i) EXPECT_EQ(archives[i].Loaded, i < c.Slots) << i;
}

INSTANTIATE_TEST_SUITE_P(
    GameInstall, SlotLimitTest,
    ::testing::Values(
        TLimitCase{"NothingInstalled", {}, 8, TLimitSource::Game, TLimitNote::None, ""},
        TLimitCase{"ActiveKey", {{Plugin, "MZ"}, {Ini, LimitIni("12")}}, 12, TLimitSource::Plugin, TLimitNote::None, Ini},
        TLimitCase{"SampleValue",
                   {{Plugin, "MZ"}, {Ini, "[MAIN]\r\nX = 1\r\n[IMG LIMITS]\r\nMax number of IMG archives = 120 ; sample\r\n"}},
                   120, TLimitSource::Plugin, TLimitNote::None, Ini},
        TLimitCase{"CommentedKey", {{Plugin, "MZ"}, {Ini, "[IMG LIMITS]\r\n#Max number of IMG archives = 12\r\n"}}, 8,
                   TLimitSource::PluginKept, TLimitNote::KeyInactive, Ini},
        TLimitCase{"CommentedKeyThenActiveOne",
                   {{Plugin, "MZ"}, {Ini, "[IMG LIMITS]\r\n# Max number of IMG archives = 99\r\nMax number of IMG archives = 10\r\n"}},
                   10, TLimitSource::Plugin, TLimitNote::None, Ini},
        TLimitCase{"MissingKey", {{Plugin, "MZ"}, {Ini, "[IMG LIMITS]\r\nSomething else = 12\r\n"}}, 8,
                   TLimitSource::PluginKept, TLimitNote::KeyMissing, Ini},
        TLimitCase{"KeyInAnotherSection", {{Plugin, "MZ"}, {Ini, "[MAIN]\r\nMax number of IMG archives = 12\r\n"}}, 8,
                   TLimitSource::PluginKept, TLimitNote::KeyMissing, Ini},
        TLimitCase{"NotANumber", {{Plugin, "MZ"}, {Ini, LimitIni("many")}}, 8, TLimitSource::PluginKept,
                   TLimitNote::BadValue, Ini},
        TLimitCase{"Zero", {{Plugin, "MZ"}, {Ini, LimitIni("0")}}, 8, TLimitSource::PluginKept, TLimitNote::BadValue, Ini},
        TLimitCase{"NoPlugin", {{Ini, LimitIni("12")}}, 8, TLimitSource::IniOnly, TLimitNote::None, Ini},
        TLimitCase{"NoIni", {{Plugin, "MZ"}}, 8, TLimitSource::PluginKept, TLimitNote::NoIni, ""},
        TLimitCase{"Redirected",
                   {{Plugin, "MZ"},
                    {Ini, "[MAIN]\r\nUse a different INI = conf\\other.ini\r\n" + LimitIni("20")},
                    {"conf/other.ini", LimitIni("30")}},
                   30, TLimitSource::Plugin, TLimitNote::None, "conf/other.ini"},
        TLimitCase{"RedirectedOnAndOn",
                   {{Plugin, "MZ"},
                    {Ini, "[MAIN]\r\nUse a different INI = other.ini\r\n" + LimitIni("20")},
                    {"other.ini", "[MAIN]\r\nUse a different INI = third.ini\r\n" + LimitIni("30")},
                    {"third.ini", LimitIni("40")}},
                   40, TLimitSource::Plugin, TLimitNote::None, "third.ini"},
        TLimitCase{"RedirectedInACircle",
                   {{Plugin, "MZ"},
                    {Ini, "[MAIN]\r\nUse a different INI = other.ini\r\n" + LimitIni("20")},
                    {"other.ini", "[MAIN]\r\nUse a different INI = fastman92limitAdjuster_GTASA.ini\r\n" + LimitIni("30")}},
                   8, TLimitSource::PluginKept, TLimitNote::RedirectLoop, "other.ini"},
        // As the system's ini functions read a value: its number's start, a pair of quotes taken off.
        TLimitCase{"QuotedValue", {{Plugin, "MZ"}, {Ini, LimitIni("\"14\"")}}, 14, TLimitSource::Plugin,
                   TLimitNote::None, Ini},
        TLimitCase{"SignedValue", {{Plugin, "MZ"}, {Ini, LimitIni("+15")}}, 15, TLimitSource::Plugin,
                   TLimitNote::None, Ini},
        TLimitCase{"WordIsZero", {{Plugin, "MZ"}, {Ini, LimitIni("true")}}, 8, TLimitSource::PluginKept,
                   TLimitNote::BadValue, Ini},
        TLimitCase{"EmptyValueIsNoValue", {{Plugin, "MZ"}, {Ini, LimitIni("")}}, 8, TLimitSource::PluginKept,
                   TLimitNote::KeyMissing, Ini},
        TLimitCase{"FirstKeyOfANameCounts",
                   {{Plugin, "MZ"}, {Ini, LimitIni("11") + "Max number of IMG archives = 30\r\n"}}, 11,
                   TLimitSource::Plugin, TLimitNote::None, Ini},
        TLimitCase{"SemicolonComment", {{Plugin, "MZ"}, {Ini, "[IMG LIMITS]\r\n; Max number of IMG archives = 12\r\n"}},
                   8, TLimitSource::PluginKept, TLimitNote::KeyInactive, Ini},
        TLimitCase{"RedirectedToAFileWithoutTheKey",
                   {{Plugin, "MZ"}, {Ini, "[MAIN]\r\nUse a different INI = other.ini\r\n" + LimitIni("20")}, {"other.ini", "[MAIN]\r\n"}},
                   8, TLimitSource::PluginKept, TLimitNote::KeyMissing, "other.ini"},
        TLimitCase{"RedirectedToNothing", {{Plugin, "MZ"}, {Ini, "[MAIN]\r\nUse a different INI = gone.ini\r\n" + LimitIni("20")}},
                   8, TLimitSource::PluginKept, TLimitNote::RedirectMissing, Ini},
        TLimitCase{"RedirectCommentedOut",
                   {{Plugin, "MZ"}, {Ini, "[MAIN]\r\n#Use a different INI = other.ini\r\n" + LimitIni("20")}, {"other.ini", LimitIni("30")}},
                   20, TLimitSource::Plugin, TLimitNote::None, Ini},
        TLimitCase{"AutoIdCopyFirst",
                   {{Plugin, "MZ"}, {Ini, LimitIni("20")}, {"AutoID3000/fla/" + Ini, LimitIni("50")}}, 50,
                   TLimitSource::Plugin, TLimitNote::None, "AutoID3000/fla/" + Ini},
        TLimitCase{"AutoIdFolderWithoutTheIni",
                   {{Plugin, "MZ"}, {Ini, LimitIni("20")}, {"AutoID3000/fla/readme.txt", "x"}}, 20,
                   TLimitSource::Plugin, TLimitNote::None, Ini},
        TLimitCase{"LetterCaseAside",
                   {{"$FASTMAN92LIMITADJUSTER.ASI", "MZ"},
                    {"autoid3000/FLA/FastMan92LimitAdjuster_GTASA.INI", "\xEF\xBB\xBF[img limits]\nmax number of img archives=16\n"}},
                   16, TLimitSource::Plugin, TLimitNote::None, "autoid3000/FLA/FastMan92LimitAdjuster_GTASA.INI"}),
    TLabelName());

// ---------------------------------------------------------------------------
// The limit on each build, and from each folder an ASI loader loads.

struct TBuildLimitCase {
  const char* Label;
  std::vector<std::pair<std::string, TExeFixture>> Executables;
  TFiles Files;
  std::size_t Slots;
  TLimitSource Source;
  bool ImgList = false;            // IMGLIST lines load their lists
  std::string PluginRead;          // the adjuster that counts, relative to the game folder
  std::size_t OtherPlugins = 0;
};

class BuildLimitTest : public ::testing::TestWithParam<TBuildLimitCase> {};

const std::string ImgListOn = "Enable handling of IMGLIST keyword = 1\r\n";

TEST_P(BuildLimitTest, CountsOnlyWhereTheAdjusterActsAndTheLoaderLoadsIt) {
  const TBuildLimitCase& c = GetParam();
  TTempDir dir;
  const TGame game = MakeGame(dir, "game", {{"a.txd", 1}});
  for (const auto& [name, fixture] : c.Executables) WriteExecutable(game.Path + "/" + name, fixture);
  WriteFiles(game.Path, c.Files);
  const TSlotLimit limit = ReadSlotLimit(game.Path);
  EXPECT_EQ(limit.Slots, c.Slots);
  EXPECT_EQ(limit.Source, c.Source) << "plugin " << limit.Plugin << ", ini " << limit.Ini;
  EXPECT_EQ(limit.ImgList, c.ImgList);
  EXPECT_EQ(limit.OtherPlugins.size(), c.OtherPlugins);
  if (!c.PluginRead.empty()) {
    EXPECT_TRUE(SameFile(limit.Plugin, game.Path + "/" + c.PluginRead)) << limit.Plugin;
  }
}

TExeFixture Exe(TGameBuild build) { return ExeFixtureOf(build); }
TExeFixture ExeOfSize(TGameBuild build, std::int64_t size) {
  TExeFixture fixture = ExeFixtureOf(build);
  fixture.Size = size;
  return fixture;
}

const TFiles RootAdjuster = {{Plugin, "MZ"}, {Ini, LimitIni("20") + ImgListOn}};

INSTANTIATE_TEST_SUITE_P(
    GameInstall, BuildLimitTest,
    ::testing::Values(
        TBuildLimitCase{"Hoodlum", {{"gta_sa.exe", Exe(TGameBuild::Us10Hoodlum)}}, RootAdjuster, 20,
                        TLimitSource::Plugin, true, Plugin},
        TBuildLimitCase{"Compact", {{"gta_sa.exe", Exe(TGameBuild::Us10Compact)}}, RootAdjuster, 20,
                        TLimitSource::Plugin, true, Plugin},
        TBuildLimitCase{"Us10AtTheHoodlumSize", {{"gta_sa.exe", ExeOfSize(TGameBuild::Us10, HoodlumSize)}},
                        RootAdjuster, 20, TLimitSource::Plugin, true, Plugin},
        // The adjuster goes by size alone: a 1.0 US file of another size it does not know, and stops.
        TBuildLimitCase{"Us10OfAnotherSize", {{"gta_sa.exe", Exe(TGameBuild::Us10)}}, RootAdjuster, 8,
                        TLimitSource::BuildStops, false, Plugin},
        // The HOODLUM size with bytes of no 1.0 US: the adjuster would patch what it does not know.
        TBuildLimitCase{"HoodlumSizeOtherBytes", {{"gta_sa.exe", ExeOfSize(TGameBuild::Unknown, HoodlumSize)}},
                        RootAdjuster, 8, TLimitSource::BuildUnknown, false, Plugin},
        TBuildLimitCase{"Eu10", {{"gta_sa.exe", Exe(TGameBuild::Eu10)}}, RootAdjuster, 8, TLimitSource::BuildStops, false, "", 0},
        TBuildLimitCase{"Us101", {{"gta_sa.exe", Exe(TGameBuild::Us101)}}, RootAdjuster, 8, TLimitSource::BuildStops, false, "", 0},
        TBuildLimitCase{"Eu101NoCd", {{"gta_sa.exe", Exe(TGameBuild::Eu101)}}, RootAdjuster, 8,
                        TLimitSource::BuildKeeps, false, "", 0},
        TBuildLimitCase{"Eu101Other", {{"gta_sa.exe", ExeOfSize(TGameBuild::Eu101, 15810560)}}, RootAdjuster, 8,
                        TLimitSource::BuildStops, false, "", 0},
        TBuildLimitCase{"Steam30", {{"gta-sa.exe", Exe(TGameBuild::Steam30)}}, RootAdjuster, 8,
                        TLimitSource::BuildStops, false, "", 0},
        TBuildLimitCase{"NewSteamR1", {{"gta-sa.exe", Exe(TGameBuild::NewSteamR1)}}, RootAdjuster, 8,
                        TLimitSource::BuildStops, false, "", 0},
        TBuildLimitCase{"NewSteamR2", {{"gta-sa.exe", Exe(TGameBuild::NewSteamR2)}}, RootAdjuster, 8,
                        TLimitSource::BuildStops, false, "", 0},
        TBuildLimitCase{"NewSteamR2Lv", {{"gta-sa.exe", Exe(TGameBuild::NewSteamR2Lv)}}, RootAdjuster, 8,
                        TLimitSource::BuildStops, false, "", 0},
        TBuildLimitCase{"RockstarLauncher", {{"gta_sa.exe", Exe(TGameBuild::RockstarLauncher)}}, RootAdjuster, 8,
                        TLimitSource::BuildStops, false, "", 0},
        TBuildLimitCase{"Encrypted", {{"gta_sa.exe", Exe(TGameBuild::Encrypted)}}, RootAdjuster, 8,
                        TLimitSource::BuildUnknown, false, "", 0},
        TBuildLimitCase{"NoExecutable", {}, RootAdjuster, 8, TLimitSource::BuildUnknown, false, "", 0},
        TBuildLimitCase{"ExecutablesOfTwoBuilds",
                        {{"gta_sa.exe", Exe(TGameBuild::Us10Hoodlum)}, {"gta-sa.exe", Exe(TGameBuild::NewSteamR2)}},
                        RootAdjuster, 8, TLimitSource::BuildUnknown, false, "", 0},
        TBuildLimitCase{"NoAdjusterOnHoodlum", {{"gta_sa.exe", Exe(TGameBuild::Us10Hoodlum)}}, {}, 8,
                        TLimitSource::Game, false, "", 0},
        // The ini beside the plugin counts, not the game folder's.
        TBuildLimitCase{"InScripts",
                        {{"gta_sa.exe", Exe(TGameBuild::Us10Compact)}},
                        {{"scripts/" + Plugin, "MZ"}, {"scripts/" + Ini, LimitIni("20")}, {Ini, LimitIni("30")}},
                        20, TLimitSource::Plugin, false, "scripts/" + Plugin},
        TBuildLimitCase{"InScriptsItsOwnCopyAndRedirect",
                        {{"gta_sa.exe", Exe(TGameBuild::Us10Compact)}},
                        {{"Scripts/" + Plugin, "MZ"},
                         {"Scripts/AutoID3000/fla/" + Ini, "[MAIN]\r\nUse a different INI = conf\\x.ini\r\n"},
                         {"Scripts/conf/x.ini", LimitIni("24")},
                         {"conf/x.ini", LimitIni("99")}},
                        24, TLimitSource::Plugin, false, "Scripts/" + Plugin},
        TBuildLimitCase{"InPlugins", {{"gta_sa.exe", Exe(TGameBuild::Us10Hoodlum)}},
                        {{"plugins/" + Plugin, "MZ"}, {"plugins/" + Ini, LimitIni("16")}}, 16, TLimitSource::Plugin,
                        false, "plugins/" + Plugin},
        TBuildLimitCase{"InASubFolderOfScripts", {{"gta_sa.exe", Exe(TGameBuild::Us10Hoodlum)}},
                        {{"scripts/fla/" + Plugin, "MZ"}, {"scripts/fla/" + Ini, LimitIni("16")}}, 8,
                        TLimitSource::NotLoaded, false, "scripts/fla/" + Plugin},
        TBuildLimitCase{"InASubFolderLoadedRecursively", {{"gta_sa.exe", Exe(TGameBuild::Us10Hoodlum)}},
                        {{"scripts/fla/" + Plugin, "MZ"},
                         {"scripts/fla/" + Ini, LimitIni("16")},
                         {"scripts/global.ini", "[GlobalSets]\r\nLoadRecursively=1\r\n"}},
                        16, TLimitSource::Plugin, false, "scripts/fla/" + Plugin},
        TBuildLimitCase{"RootSkippedByTheLoader", {{"gta_sa.exe", Exe(TGameBuild::Us10Hoodlum)}},
                        {{Plugin, "MZ"}, {Ini, LimitIni("20")}, {"scripts/global.ini", "[GlobalSets]\r\nLoadFromScriptsOnly=1\r\n"}},
                        8, TLimitSource::NotLoaded, false, Plugin},
        // The loader's own ini beside it, overridden by global.ini.
        TBuildLimitCase{"PluginsOffInTheLoadersIni", {{"gta_sa.exe", Exe(TGameBuild::Us10Hoodlum)}},
                        {{Plugin, "MZ"}, {Ini, LimitIni("20")}, {"dinput8.dll", "MZ"},
                         {"dinput8.ini", "[globalsets]\r\nloadplugins = 0 ; off\r\n"}},
                        8, TLimitSource::NotLoaded, false, Plugin},
        TBuildLimitCase{"PluginsBackOnInGlobalIni", {{"gta_sa.exe", Exe(TGameBuild::Us10Hoodlum)}},
                        {{Plugin, "MZ"}, {Ini, LimitIni("20")}, {"dinput8.dll", "MZ"},
                         {"dinput8.ini", "[GlobalSets]\r\nLoadPlugins=0\r\n"},
                         {"global.ini", "[GlobalSets]\r\nLoadPlugins=1\r\n"}},
                        20, TLimitSource::Plugin, false, Plugin},
        TBuildLimitCase{"OtherPluginOnly", {{"gta_sa.exe", Exe(TGameBuild::Us10Hoodlum)}},
                        {{"scripts/ImgLimitAdjuster.asi", "MZ"}}, 8, TLimitSource::OtherPlugin, false, "", 1},
        TBuildLimitCase{"OtherPluginBesideTheAdjuster", {{"gta_sa.exe", Exe(TGameBuild::Us10Hoodlum)}},
                        {{Plugin, "MZ"}, {Ini, LimitIni("20")}, {"SimpleLimitAdjuster_IMGfiles.asi", "MZ"}}, 20,
                        TLimitSource::Plugin, false, Plugin, 1},
        TBuildLimitCase{"TwoCopiesTheSmallerCounts", {{"gta_sa.exe", Exe(TGameBuild::Us10Hoodlum)}},
                        {{Plugin, "MZ"}, {Ini, LimitIni("20")}, {"scripts/" + Plugin, "MZ"},
                         {"scripts/" + Ini, LimitIni("12")}},
                        12, TLimitSource::Plugin, false, "scripts/" + Plugin}),
    TLabelName());

// ---------------------------------------------------------------------------
// Mod Loader.

TEST(GameInstall, ModLoadersArchivesReplaceTheGamesByPathEndingThenByName) {
  const std::vector<std::string> paths = {"MODELS\\GTA3.IMG", "MODELS\\GTA_INT.IMG", "DATA\\EXTRA.IMG",
                                          "MODELS\\EXTRA.IMG", "MODELS\\PLAYER.IMG"};
  EXPECT_EQ(ReplacedArchive("mods/models/gta3.img", paths), 0u);
  EXPECT_EQ(ReplacedArchive("Big Mod/GTA3.IMG", paths), 0u);
  EXPECT_EQ(ReplacedArchive("x/models/extra.img", paths), 3u);  // the path's ending first
  EXPECT_EQ(ReplacedArchive("x/extra.img", paths), 2u);         // then the first of its name
  EXPECT_EQ(ReplacedArchive("x/new.img", paths), std::nullopt);
}

}  // namespace
}  // namespace brisvane::test
