// brisvane-cli run as a child process: exit codes, what it prints on stdout
// and stderr, and what it leaves on disk.

#include <fcntl.h>
#include <pty.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "archive/archive_util.h"
#include "cli/cli_testutil.h"
#include "common/executables.h"
#include "split/split_testutil.h"
#include "split/records.h"

namespace brisvane::test {
namespace {

std::string FirstLine(const std::string& path) {
  const std::string text = AsText(ReadBytes(path));
  return text.substr(0, text.find("\r\n"));
}

// Every file under a folder with its bytes.
std::vector<std::pair<std::string, TBytes>> Snapshot(const std::string& folder) {
  std::vector<std::pair<std::string, TBytes>> files;
  for (const auto& item : std::filesystem::recursive_directory_iterator(folder)) {
    if (item.is_regular_file()) files.emplace_back(item.path().string(), ReadBytes(item.path().string()));
  }
  std::sort(files.begin(), files.end());
  return files;
}

const std::vector<TFixtureEntry> Mixed = {
    {"a.txd", 2}, {"b.dff", 1}, {"C.TXD", 3}, {"d.col", 1}, {"e.ipl", 1},
    {"f.dat", 1}, {"g.ifp", 2}, {"h.txt", 1}, {"noext", 1}, {"i.txd.bak", 1},
};

// ---------------------------------------------------------------- split

TEST(CliSplit, DefaultMovesTextureDictionariesAndReportsBothArchives) {
  TTempDir dir;
  const TGame game = MakeGame(dir, "game", Mixed);
  const auto before = EntriesOf(game.Source());

  const TRun run = Cli({"split", game.Path}, dir);

  ASSERT_EQ(run.Exit, 0) << run.Err;
  EXPECT_EQ(run.Err, "");  // no progress on a file
  const auto target = EntriesOf(game.Target());
  // The kind is the one the game reads from the first dot: i.txd.bak is TXD i.
  EXPECT_EQ(NamesOf(target), (std::vector<std::string>{"a.txd", "c.txd", "i.txd.bak"}));
  EXPECT_EQ(target[0].Data, before[0].Data);
  EXPECT_EQ(target[1].Data, before[2].Data);
  EXPECT_EQ(target[2].Data, before[9].Data);
  EXPECT_EQ(NamesOf(EntriesOf(game.Source())),
            (std::vector<std::string>{"b.dff", "d.col", "e.ipl", "f.dat", "g.ifp", "h.txt", "noext"}));
  EXPECT_EQ(FirstLine(game.GtaDat()), "IMG MODELS\\GTA3_2.IMG");

  const auto lines = Lines(run.Out);
  ASSERT_EQ(lines.size(), 5u) << run.Out;
  EXPECT_EQ(lines[0], "moved 3 entries into gta3_2.img");
  EXPECT_EQ(lines[1], "gta.dat: added IMG MODELS\\GTA3_2.IMG at the top");
  const auto sourceBytes = std::filesystem::file_size(game.Source());
  const auto targetBytes = std::filesystem::file_size(game.Target());
  EXPECT_EQ(lines[2], "source: " + game.Source() + "  " + std::to_string(sourceBytes) + " bytes  0.0 MiB");
  EXPECT_EQ(lines[3], "target: " + game.Target() + "  " + std::to_string(targetBytes) + " bytes  0.0 MiB");
  // With no executable the game's own rules count, and the result says so.
  EXPECT_EQ(lines[4], "game: no game executable found: Brisvane applies the game's own rules");

  // Once more: the game loads the archive already, and says so.
  const TRun again = Cli({"split", game.Path, "--kinds", "dff"}, dir);
  ASSERT_EQ(again.Exit, 0) << again.Err;
  EXPECT_EQ(Lines(again.Out).at(0), "moved 1 entry into gta3_2.img");
  EXPECT_EQ(Lines(again.Out).at(1), "gta.dat: the game loads gta3_2.img already; no line added");
}

TEST(CliSplit, KindsAndNameChooseWhatMovesWhere) {
  TTempDir dir;
  const TGame game = MakeGame(dir, "game", Mixed);

  const TRun run = Cli({"split", game.Path, "--kinds", "DFF,col,ifp", "--name", "Extra.img"}, dir);

  ASSERT_EQ(run.Exit, 0) << run.Err;
  // COL entries first, each kind in the source's order.
  EXPECT_EQ(NamesOf(EntriesOf(game.Target("Extra.img"))), (std::vector<std::string>{"d.col", "b.dff", "g.ifp"}));
  EXPECT_FALSE(Exists(game.Target()));
  EXPECT_EQ(FirstLine(game.GtaDat()), "IMG MODELS\\EXTRA.IMG");
  EXPECT_NE(run.Out.find("moved 3 entries into Extra.img"), std::string::npos) << run.Out;
}

TEST(CliSplit, AllSixKindsLeaveOnlyOtherEntries) {
  TTempDir dir;
  const TGame game = MakeGame(dir, "game", Mixed);

  const TRun run = Cli({"split", game.Path + "/", "--kinds", "txd,dff,dat,ipl,col,ifp"}, dir);

  ASSERT_EQ(run.Exit, 0) << run.Err;
  EXPECT_EQ(NamesOf(EntriesOf(game.Source())), (std::vector<std::string>{"h.txt", "noext"}));
  EXPECT_EQ(EntriesOf(game.Target()).size(), 8u);
  EXPECT_EQ(Lines(run.Out).at(2).rfind("source: " + game.Source() + "  ", 0), 0u) << run.Out;
}

TEST(CliSplit, SaysWhatStayedAndWithVerboseWhichEntries) {
  TTempDir dir;
  const TGame game = MakeGame(
      dir, "game", {{"a.txd", 1}, {"both.txd", 1}, {"gone.txd", 2, true}, {"c.dff", 1}, {"nil.txd", 0}, {"x.b.txd", 1}});
  WriteBytes(game.Models() + "/gta_int.img", BuildImage({{"BOTH.TXD", 1}}, 9));
  const TBytes source = ReadBytes(game.Source());

  TRun run = Cli({"split", game.Path}, dir);
  ASSERT_EQ(run.Exit, 0) << run.Err;
  // An entry of size 0 moves with its kind (the game registers it, holding nothing).
  EXPECT_EQ(Lines(run.Out).at(0), "moved 2 entries into gta3_2.img");
  EXPECT_EQ(Lines(run.Out).at(1), "kept 1 entry in gta3.img: its name is also in an archive the game loads earlier");
  // A name the game skips (its kind comes from the first dot) stays, and that is said.
  EXPECT_EQ(Lines(run.Out).at(2),
            "kept 1 entry in gta3.img: the game skips it for its name (it reads the kind from the first dot)");
  // A removed slot is no entry: the compaction drops it, and says so.
  EXPECT_EQ(Lines(run.Out).at(3), "dropped 1 removed slot of gta3.img: it holds no entry");

  // The same game again, with the names.
  WriteBytes(game.Source(), source);
  std::filesystem::remove(game.Target());
  WriteBytes(game.GtaDat(), AsBytes(StockGtaDat));
  run = Cli({"split", game.Path, "--verbose"}, dir);
  ASSERT_EQ(run.Exit, 0) << run.Err;
  EXPECT_EQ(Lines(run.Out).at(1), "kept 1 entry in gta3.img: its name is also in an archive the game loads earlier");
  EXPECT_EQ(Lines(run.Out).at(2), "  both.txd: also in MODELS\\GTA_INT.IMG");
  EXPECT_EQ(Lines(run.Out).at(4), "  x.b.txd: the game skips it for its name");
  EXPECT_EQ(Lines(run.Out).at(5), "dropped 1 removed slot of gta3.img: it holds no entry");
  EXPECT_EQ(Lines(run.Out).at(6), "  gone.txd: a removed slot");
}

TEST(CliSplit, ProgressIsDrawnOnATerminal) {
  TTempDir dir;
  const TGame game = MakeGame(dir, "game", Mixed);

  const TRun run = CliOnTerminal({"split", game.Path});

  ASSERT_EQ(run.Exit, 0) << run.Out;
  EXPECT_NE(run.Out.find("moving entries"), std::string::npos) << run.Out;
  EXPECT_NE(run.Out.find("compacting"), std::string::npos) << run.Out;
  EXPECT_NE(run.Out.find("target: " + game.Target()), std::string::npos) << run.Out;
}

// At 40 columns every redraw stays within the line: a line as wide as the
// terminal would wrap, and each redraw would then leave a line behind.
TEST(CliSplit, ProgressFitsANarrowTerminal) {
  TTempDir dir;
  std::vector<TFixtureEntry> entries;
  for (int i = 0; i < 300; ++i) entries.push_back({Numbered("e", i) + (i % 2 == 0 ? ".txd" : ".dff"), 1});
  const TGame game = MakeGame(dir, "game", entries);

  const TRun run = CliOnTerminal({"split", game.Path, "--kinds", "txd"}, 40);

  ASSERT_EQ(run.Exit, 0) << run.Out;
  // Everything before the first line of the result is the progress line, redrawn after a carriage return.
  const std::string progress = run.Out.substr(0, run.Out.find("moved "));
  std::vector<std::string> draws;
  std::size_t start = 0;
  for (std::size_t cr = progress.find('\r'); cr != std::string::npos; cr = progress.find('\r', start)) {
    draws.push_back(progress.substr(start, cr - start));
    start = cr + 1;
  }
  draws.push_back(progress.substr(start));
  std::size_t shown = 0;
  for (std::string draw : draws) {
    EXPECT_EQ(draw.find('\n'), std::string::npos) << draw;
    for (std::size_t at = draw.find("\x1b[K"); at != std::string::npos; at = draw.find("\x1b[K")) draw.erase(at, 3);
    EXPECT_LT(draw.size(), 40u) << draw;
    if (draw.find("moving entries") != std::string::npos || draw.find("compacting") != std::string::npos) ++shown;
  }
  EXPECT_GE(shown, 2u) << progress;
  EXPECT_NE(progress.find("[##############] moving entries 150/150"), std::string::npos) << progress;
}

// A path to gta3.img, to gta_sa.exe or to the models folder stands for the
// game folder, and that is said on stderr.
TEST(CliSplit, AFileOrFolderInsideTheGameStandsForTheGameFolder) {
  for (const std::string inside : {"/models", "/models/gta3.img", "/gta_sa.exe", "/data/"}) {
    TTempDir dir;
    const TGame game = MakeGame(dir, "game", Mixed);
    WriteBytes(game.Path + "/gta_sa.exe", AsBytes("MZ"));
    const std::string given = game.Path + inside;
    const std::string shown = inside == "/data/" ? game.Path + "/data" : given;
    const std::string note = "brisvane-cli: note: '" + shown + "' is " +
                             (inside == "/models" || inside == "/data/" ? "a folder inside" : "a file of") +
                             " the game folder '" + game.Path + "', which is taken\n";
    const TRun info = Cli({"info", given}, dir);
    ASSERT_EQ(info.Exit, 0) << info.Err;
    EXPECT_EQ(info.Err, note);
    const TRun plan = Cli({"split", given, "--dry-run", "--json"}, dir);
    ASSERT_EQ(plan.Exit, 0) << plan.Err;
    EXPECT_EQ(plan.Err, note);
    EXPECT_EQ(plan.Out.front(), '{');  // stdout stays JSON
    const TRun run = Cli({"split", given}, dir);
    ASSERT_EQ(run.Exit, 0) << run.Err;
    EXPECT_EQ(run.Err, note);
    EXPECT_EQ(NamesOf(EntriesOf(game.Target())), (std::vector<std::string>{"a.txd", "c.txd", "i.txd.bak"})) << inside;
    const TRun back = Cli({"merge", given}, dir);
    ASSERT_EQ(back.Exit, 0) << back.Err;
    EXPECT_EQ(back.Err, note);
    EXPECT_FALSE(Exists(game.Target()));
  }
}

// --kinds as modders write it: all, blanks after the commas, the window's "*.TXD".
TEST(CliSplit, KindsAllAndKindsWithBlanksAndStars) {
  const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
      {"all", {"d.col", "a.txd", "b.dff", "c.txd", "e.ipl", "f.dat", "g.ifp", "i.txd.bak"}},
      {"txd, dff", {"a.txd", "b.dff", "c.txd", "i.txd.bak"}},
      {"*.TXD, .col", {"d.col", "a.txd", "c.txd", "i.txd.bak"}},
  };
  for (const auto& [kinds, moved] : cases) {
    TTempDir dir;
    const TGame game = MakeGame(dir, "game", Mixed);
    const TRun run = Cli({"split", game.Path, "--kinds", kinds}, dir);
    ASSERT_EQ(run.Exit, 0) << kinds << ": " << run.Err;
    EXPECT_EQ(NamesOf(EntriesOf(game.Target())), moved) << kinds;
  }
}

TEST(CliSplit, CtrlCStopsTheRunAndKeepsEveryFile) {
  TTempDir dir;
  const TGame game = MakeGame(dir, "game", Mixed);
  const auto before = Snapshot(game.Path);

  const TRun run = Cli({"split", game.Path}, dir, true);

  EXPECT_EQ(run.Exit, 130) << run.Err;
  EXPECT_EQ(run.Out, "");
  EXPECT_NE(run.Err.find("interrupted; nothing was changed"), std::string::npos) << run.Err;
  EXPECT_EQ(Snapshot(game.Path), before);  // no new archive, gta.dat and gta3.img as they were
}

struct TRefusal {
  const char* Label;
  std::vector<std::string> Extra;  // arguments after the game folder
  bool WithSource;                 // models/gta3.img present
  bool EmptySource;
  const char* Message;             // expected in the error line
};

class CliSplitRefusal : public ::testing::TestWithParam<TRefusal> {};

TEST_P(CliSplitRefusal, ExitsOneAndChangesNothing) {
  const TRefusal& c = GetParam();
  TTempDir dir;
  const TGame game = MakeGame(dir, "game", c.EmptySource ? std::vector<TFixtureEntry>{} : Mixed);
  if (!c.WithSource) std::filesystem::remove(game.Source());
  const auto before = Snapshot(game.Path);

  std::vector<std::string> args{"split", game.Path};
  args.insert(args.end(), c.Extra.begin(), c.Extra.end());
  const TRun run = Cli(args, dir);

  EXPECT_EQ(run.Exit, 1);
  EXPECT_EQ(run.Out, "");
  EXPECT_EQ(run.Err.rfind("brisvane-cli: error: ", 0), 0u) << run.Err;
  EXPECT_NE(run.Err.find(c.Message), std::string::npos) << run.Err;
  EXPECT_EQ(std::count(run.Err.begin(), run.Err.end(), '\n'), 1) << run.Err;
  EXPECT_EQ(Snapshot(game.Path), before);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CliSplitRefusal,
    ::testing::Values(TRefusal{"NameIsSource", {"--name", "gta3.img"}, true, false, "source archive"},
                      TRefusal{"NameIsSourceOtherCase", {"--name", "GTA3.IMG"}, true, false, "source archive"},
                      TRefusal{"NameWithSeparator", {"--name", "../x.img"}, true, false, "/ and \\ are not allowed"},
                      TRefusal{"NoSource", {}, false, false, "no game in '"},
                      TRefusal{"GameArchive", {"--name", "Gta_Int.img"}, true, false, "keeps its interiors in this archive"},
                      TRefusal{"GamesCutscenes", {"--name", "cutscene.img"}, true, false, "keeps its cutscenes in this archive"},
                      TRefusal{"TemporaryFilesName", {"--name", "IMGNew-1234567890abcdef.tmp"}, true, false,
                               "Brisvane keeps names like this for its own temporary files"},
                      TRefusal{"RecordsName", {"--name", "gta3_2.IMG.Brisvane-Merge"}, true, false,
                               "Brisvane keeps names like this for its own temporary files"},
                      TRefusal{"EmptySource", {}, true, true, "holds no entries"}),
    TLabelName{});

// No entry of the ticked kinds: refused, in the run as in the dry run, and nothing is written.
TEST(CliSplit, ASplitThatWouldMoveNothingIsRefused) {
  TTempDir dir;
  const TGame game = MakeGame(dir, "game", {{"a.dff", 1}, {"b.b.txd", 1}});  // the game reads no TXD in b.b.txd
  const auto before = Snapshot(game.Path);
  for (const bool dryRun : {true, false}) {
    std::vector<std::string> args{"split", game.Path, "--kinds", "txd"};
    if (dryRun) args.push_back("--dry-run");
    const TRun run = Cli(args, dir);
    EXPECT_EQ(run.Exit, 1);
    EXPECT_EQ(run.Out, "");
    EXPECT_NE(run.Err.find("holds no file of the ticked kinds that can move"), std::string::npos) << run.Err;
    EXPECT_EQ(Snapshot(game.Path), before);
  }
}

TEST(CliSplit, MissingGtaDatIsRefused) {
  TTempDir dir;
  const TGame game = MakeGame(dir, "game", Mixed);
  std::filesystem::remove(game.GtaDat());
  const TBytes source = ReadBytes(game.Source());

  const TRun run = Cli({"split", game.Path}, dir);

  EXPECT_EQ(run.Exit, 1);
  EXPECT_NE(run.Err.find("gta.dat"), std::string::npos) << run.Err;
  EXPECT_EQ(ReadBytes(game.Source()), source);
  EXPECT_FALSE(Exists(game.Target()));
}

// ---------------------------------------------------------------- usage and other errors

// Every error in one voice: "brisvane-cli: error: ..." on stderr, nothing on
// stdout, nothing changed; a usage error (exit 2) says where help is.
struct TCliError {
  const char* Label;
  std::vector<std::string> Args;  // "<game>" stands for the fixture folder, "<img>" for its gta3.img, "<dir>" for the test's folder
  int Exit;
  std::string Err;  // with "<game>", "<img>" and "<dir>" likewise
  std::function<void(const TGame&)> Spoil = nullptr;
};

class CliErrorTest : public ::testing::TestWithParam<TCliError> {};

TEST_P(CliErrorTest, SaysWhatIsWrongAndTouchesNothing) {
  const TCliError& c = GetParam();
  TTempDir dir;
  const TGame game = MakeGame(dir, "game", Mixed);
  if (c.Spoil) c.Spoil(game);
  const auto before = Snapshot(game.Path);
  const auto fill = [&](std::string text) {
    for (const auto& [name, value] :
         {std::pair<std::string, std::string>{"<game>", game.Path}, {"<img>", game.Source()}, {"<dir>", dir.Path().string()}}) {
      for (std::size_t at = text.find(name); at != std::string::npos; at = text.find(name, at + value.size()))
        text.replace(at, name.size(), value);
    }
    return text;
  };
  std::vector<std::string> args = c.Args;
  for (auto& a : args) a = fill(a);

  const TRun run = Cli(args, dir);

  EXPECT_EQ(run.Exit, c.Exit) << run.Err;
  EXPECT_EQ(run.Out, "");
  EXPECT_EQ(run.Err, fill(c.Err));
  EXPECT_EQ(Snapshot(game.Path), before);
}

const std::string HelpLine = "Run 'brisvane-cli --help' for help.\n";
const std::string SplitHelpLine = "Run 'brisvane-cli split --help' for help.\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, CliErrorTest,
    ::testing::Values(
        TCliError{"NoCommand", {}, 2,
                  "brisvane-cli: error: a subcommand is required: split, merge, info, list, check, tidy or help\n" + HelpLine},
        TCliError{"UnknownCommand", {"join", "<game>"}, 2,
                  "brisvane-cli: error: unknown subcommand 'join'; the subcommands are split, merge, info, list, "
                  "check, tidy or help\n" + HelpLine},
        TCliError{"MistypedCommand", {"lst", "<img>"}, 2,
                  "brisvane-cli: error: unknown subcommand 'lst'; did you mean 'list'?\n" + HelpLine},
        TCliError{"CommandCut", {"inf", "<game>"}, 2,
                  "brisvane-cli: error: unknown subcommand 'inf'; did you mean 'info'?\n" + HelpLine},
        TCliError{"SplitWithoutFolder", {"split"}, 2, "brisvane-cli: error: missing GAME_DIR\n" + SplitHelpLine},
        TCliError{"UnknownKind", {"split", "<game>", "--kinds", "txd,obj"}, 2,
                  "brisvane-cli: error: --kinds: unknown kind 'obj': the kinds are txd, dff, dat, ipl, col, ifp, or "
                  "all\n" + SplitHelpLine},
        TCliError{"UnknownKindAmongBlanks", {"split", "<game>", "--kinds", "txd, *.obj "}, 2,
                  "brisvane-cli: error: --kinds: unknown kind '*.obj': the kinds are txd, dff, dat, ipl, col, ifp, or "
                  "all\n" + SplitHelpLine},
        TCliError{"HelpOfNoSubcommand", {"help", "splt"}, 2,
                  "brisvane-cli: error: no subcommand 'splt'; did you mean 'split'?\n" + HelpLine},
        TCliError{"MergeNothing", {"merge", "<game>"}, 1,
                  "brisvane-cli: error: Nothing to move back: there is no archive “<game>/models/gta3_2.img” (moving "
                  "its files back removes it). “brisvane-cli info <game>” lists the archives the game loads\n"},
        TCliError{"MergeDryRunNothing", {"merge", "<game>", "--dry-run"}, 1,
                  "brisvane-cli: error: Nothing to move back: there is no archive “<game>/models/gta3_2.img” (moving "
                  "its files back removes it). “brisvane-cli info <game>” lists the archives the game loads\n"},
        TCliError{"NameWithoutValue", {"split", "<game>", "--name"}, 2,
                  "brisvane-cli: error: --name needs a value\n" + SplitHelpLine},
        TCliError{"MistypedOption", {"split", "<game>", "--kind", "txd"}, 2,
                  "brisvane-cli: error: unknown option '--kind' for split; did you mean '--kinds'?\n" + SplitHelpLine},
        TCliError{"MistypedOptionWithValue", {"split", "<game>", "--nmae=x.img"}, 2,
                  "brisvane-cli: error: unknown option '--nmae' for split; did you mean '--name'?\n" + SplitHelpLine},
        TCliError{"UnknownOption", {"split", "<game>", "--fast"}, 2,
                  "brisvane-cli: error: unknown option '--fast' for split\n" + SplitHelpLine},
        TCliError{"UnknownMainOption", {"--verison"}, 2,
                  "brisvane-cli: error: unknown option '--verison'; did you mean '--version'?\n" + HelpLine},
        TCliError{"ListWithoutArchive", {"list"}, 2,
                  "brisvane-cli: error: missing ARCHIVE\nRun 'brisvane-cli list --help' for help.\n"},
        TCliError{"CheckTwoArchives", {"check", "<img>", "<img>"}, 2,
                  "brisvane-cli: error: unexpected argument: <img>\nRun 'brisvane-cli check --help' for help.\n"},
        TCliError{"ListAFolder", {"list", "<game>"}, 1,
                  "brisvane-cli: error: '<game>' is a folder: list wants an IMG archive file, such as "
                  "models/gta3.img\n"},
        TCliError{"CheckAFolderWithoutAGame", {"check", "<dir>"}, 1,
                  "brisvane-cli: error: no game in '<dir>': it holds no models/gta3.img\n"},
        TCliError{"ListAMissingFile", {"list", "<dir>/missing.img"}, 1,
                  "brisvane-cli: error: cannot open '<dir>/missing.img': No such file or directory\n"},
        TCliError{"SplitWithoutAGame", {"split", "<dir>"}, 1,
                  "brisvane-cli: error: no game in '<dir>': it holds no models/gta3.img\n"},
        TCliError{"DryRunWithoutAGame", {"split", "<dir>", "--dry-run"}, 1,
                  "brisvane-cli: error: no game in '<dir>': it holds no models/gta3.img\n"},
        TCliError{"MergeWithoutAGame", {"merge", "<dir>"}, 1,
                  "brisvane-cli: error: no game in '<dir>': it holds no models/gta3.img\n"},
        TCliError{"InfoWithoutAGame", {"info", "<dir>"}, 1,
                  "brisvane-cli: error: no game in '<dir>': it holds no models/gta3.img\n"},
        TCliError{"SplitWithoutGtaDat", {"split", "<game>"}, 1,
                  "brisvane-cli: error: File “<game>/data/gta.dat” not found. Without it the game would not see the "
                  "new archive, so the split was not started\n",
                  [](const TGame& g) { std::filesystem::remove(g.GtaDat()); }},
        TCliError{"MergeWithoutGtaDat", {"merge", "<game>"}, 1,
                  "brisvane-cli: error: File “<game>/data/gta.dat” not found. Without it there is no telling whether "
                  "the game loads the archive, so nothing was moved back\n",
                  [](const TGame& g) {
                    std::filesystem::remove(g.GtaDat());
                    WriteBytes(g.Target(), BuildImage({{"a.txd", 1}}));
                  }}),
    TLabelName{});

TEST(CliUsage, VersionAndHelp) {
  TTempDir dir;
  for (const char* flag : {"--version", "-V"}) {
    const TRun run = Cli({flag}, dir);
    EXPECT_EQ(run.Exit, 0) << flag;
    EXPECT_EQ(run.Out, std::string("brisvane-cli ") + BRISVANE_VERSION + "\n") << flag;
  }

  for (const char* command : {"split", "merge", "info", "list", "check", "help"}) {
    const TRun run = Cli({command, "--help"}, dir);
    EXPECT_EQ(run.Exit, 0) << command;
    EXPECT_NE(run.Out.find(std::string("Usage: brisvane-cli ") + command), std::string::npos) << run.Out;
    // Each subcommand shows how it is used.
    EXPECT_NE(run.Out.find(std::string("\n  brisvane-cli ") + command + " "), std::string::npos) << run.Out;
    // "help COMMAND" shows the same.
    const TRun help = Cli({"help", command}, dir);
    EXPECT_EQ(help.Exit, 0) << command;
    EXPECT_EQ(help.Out, run.Out) << command;
  }
  // "help" alone is the program's help.
  const TRun main = Cli({"--help"}, dir);
  const TRun help = Cli({"help"}, dir);
  EXPECT_EQ(help.Exit, 0);
  EXPECT_NE(main.Out.find("Subcommands:"), std::string::npos) << main.Out;
  EXPECT_EQ(help.Out, main.Out);
}

// The help breaks lines between words at the terminal's width.
TEST(CliUsage, HelpFitsTheTerminal) {
  TTempDir dir;
  for (const int width : {40, 60, 80, 120}) {
    setenv("COLUMNS", std::to_string(width).c_str(), 1);
    const TRun run = Cli({"split", "--help"}, dir);
    unsetenv("COLUMNS");
    ASSERT_EQ(run.Exit, 0);
    std::size_t longest = 0;
    for (const std::string& line : Lines(run.Out)) {
      // The usage line, option names and examples are never broken; every other line fits.
      if (line.rfind("Usage:", 0) == 0 || line.rfind("  -", 0) == 0 || line.rfind("  GAME_DIR", 0) == 0 ||
          line.rfind("  brisvane-cli ", 0) == 0)
        continue;
      EXPECT_LE(line.size(), static_cast<std::size_t>(width)) << line;
      longest = std::max(longest, line.size());
    }
    EXPECT_GT(longest, static_cast<std::size_t>(width) * 3 / 4) << "the width is used";
    // No word is cut in two: every word of the description is there whole.
    for (const char* word : {"GAME_DIR/models/gta3.img", "register", "compact", "elsewhere"})
      EXPECT_NE(run.Out.find(word), std::string::npos) << word;
  }
}

// ---------------------------------------------------------------- dry run, merge, info

TEST(CliDryRun, PrintsThePlanAndWritesNothing) {
  TTempDir dir;
  const TGame game = MakeGame(dir, "game", {{"a.txd", 2}, {"both.txd", 1}, {"gone.txd", 2, true}, {"c.dff", 3}});
  WriteBytes(game.Models() + "/gta_int.img", BuildImage({{"BOTH.TXD", 1}}, 9));
  AgeTree(game.Path);
  const auto before = TreeState(game.Path);
  struct stat st {};
  ASSERT_EQ(stat(game.Source().c_str(), &st), 0);
  const auto changed = st.st_ctim;

  const TRun run = Cli({"split", game.Path, "--kinds", "txd,dff", "--dry-run"}, dir);

  ASSERT_EQ(run.Exit, 0) << run.Err;
  EXPECT_EQ(TreeState(game.Path), before);
  ASSERT_EQ(stat(game.Source().c_str(), &st), 0);
  EXPECT_EQ(st.st_ctim.tv_nsec, changed.tv_nsec);
  const std::vector<std::string> lines = Lines(run.Out);
  const std::vector<std::string> expected = {
      "dry run: nothing is written",
      "would move 2 entries into gta3_2.img",
      "  txd        1 entry    0.0 MiB",
      "  dff        1 entry    0.0 MiB",
      "would keep 1 entry in gta3.img: its name is also in an archive the game loads earlier",
      "  both.txd: also in MODELS\\GTA_INT.IMG",
      "would drop 1 removed slot of gta3.img: it holds no entry",
      "  gone.txd: a removed slot",
      "source: " + game.Source() + "  0.0 MiB -> 0.0 MiB",
      "target: " + game.Target() + "  new -> 0.0 MiB",
      "gta.dat: IMG MODELS\\GTA3_2.IMG would be added at the top",
      "archive slots: 5 of 8 used, 3 free",
      "archive slot limit: 8, the game's own (no fastman92 limit adjuster)",
      "game: no game executable found: Brisvane applies the game's own rules"};
  EXPECT_EQ(lines, expected);

  // The real run then moves exactly those.
  const TRun real = Cli({"split", game.Path, "--kinds", "txd,dff"}, dir);
  ASSERT_EQ(real.Exit, 0) << real.Err;
  EXPECT_EQ(Lines(real.Out).at(0), "moved 2 entries into gta3_2.img");
}

TEST(CliDryRun, RefusesWhatTheSplitRefuses) {
  TTempDir dir;
  const TGame game = MakeGame(dir, "game", Mixed);
  for (const std::vector<std::string>& extra : {std::vector<std::string>{"--name", "gta3.IMG"},
                                                 std::vector<std::string>{"--name", std::string(40, 'n') + ".img"}}) {
    std::vector<std::string> args{"split", game.Path};
    args.insert(args.end(), extra.begin(), extra.end());
    const TRun real = Cli(args, dir);
    args.push_back("--dry-run");
    const TRun dry = Cli(args, dir);
    EXPECT_EQ(dry.Exit, 1);
    EXPECT_EQ(dry.Exit, real.Exit);
    EXPECT_EQ(dry.Err, real.Err);
    EXPECT_EQ(dry.Out, "");
  }
}

TEST(CliMerge, TakesASplitBack) {
  TTempDir dir;
  const TGame game = MakeGame(dir, "game", Mixed);
  const TBytes dat = ReadBytes(game.GtaDat());
  ASSERT_EQ(Cli({"split", game.Path, "--kinds", "txd,dff"}, dir).Exit, 0);

  const TRun run = Cli({"merge", game.Path}, dir);
  ASSERT_EQ(run.Exit, 0) << run.Err;
  EXPECT_EQ(Lines(run.Out).at(0), "moved 4 entries back into gta3.img");
  EXPECT_EQ(Lines(run.Out).at(1), "removed 1 line naming gta3_2.img from data/gta.dat");
  EXPECT_EQ(Lines(run.Out).at(2), "removed " + game.Target());
  EXPECT_EQ(ReadBytes(game.GtaDat()), dat);
  EXPECT_EQ(EntriesOf(game.Source()).size(), Mixed.size());

  // A second merge finds nothing to merge, and says so.
  const TRun again = Cli({"merge", game.Path}, dir);
  EXPECT_EQ(again.Exit, 1);
  EXPECT_EQ(again.Err.rfind("brisvane-cli: error: Nothing to move back: there is no archive “" + game.Target() + "”", 0), 0u)
      << again.Err;
}

// The merge's dry run says what the merge would do and writes nothing; the
// merge then does that.
TEST(CliMerge, DryRunSaysWhatGoesBackAndWritesNothing) {
  TTempDir dir;
  const TGame game = MakeGame(dir, "game", Mixed);
  ASSERT_EQ(Cli({"split", game.Path, "--kinds", "txd,dff"}, dir).Exit, 0);
  AgeTree(game.Path);
  const auto before = TreeState(game.Path);

  const TRun dry = Cli({"merge", game.Path, "--dry-run"}, dir);

  ASSERT_EQ(dry.Exit, 0) << dry.Err;
  EXPECT_EQ(TreeState(game.Path), before);
  EXPECT_EQ(Lines(dry.Out), (std::vector<std::string>{"dry run: nothing is written",
                                                      "would move 4 entries of gta3_2.img back into gta3.img",
                                                      "gta.dat: IMG MODELS\\GTA3_2.IMG would be taken out",
                                                      "would remove " + game.Target()}));
  const TRun run = Cli({"merge", game.Path}, dir);
  ASSERT_EQ(run.Exit, 0) << run.Err;
  EXPECT_EQ(Lines(run.Out).at(0), "moved 4 entries back into gta3.img");
  EXPECT_FALSE(Exists(game.Target()));
}

// An archive gta.dat does not name is never taken, and the refusal speaks of merging.
TEST(CliMerge, RefusesAnArchiveGtaDatDoesNotNameInItsOwnWords) {
  TTempDir dir;
  const TGame game = MakeGame(dir, "game", Mixed);
  WriteBytes(game.Models() + "/gta3.img.bak", ReadBytes(game.Source()));
  const auto before = Snapshot(game.Path);
  const TRun run = Cli({"merge", game.Path, "--name", "gta3.img.bak"}, dir);
  EXPECT_EQ(run.Exit, 1);
  EXPECT_NE(run.Err.find("there is nothing to move back"), std::string::npos) << run.Err;
  EXPECT_EQ(run.Err.find("new archive"), std::string::npos) << run.Err;
  EXPECT_EQ(Snapshot(game.Path), before);
}

TEST(CliInfo, ShowsTheArchivesOfAVanillaLikeGame) {
  TTempDir dir;
  const TGame game = MakeGame(dir, "game", {{"a.txd", 1}, {"gone", 1, true}, {"A.TXD", 1}},
                              "IMG MODELS\\CUTSCENE.IMG\r\nIMG MODELS\\GTA_INT.IMG\r\nIMG MODELS\\GTA3_2.IMG\r\n"
                              "IDE DATA\\X.IDE\r\nIPL DATA\\X.IPL\r\nIMG MODELS\\LATE.IMG\r\n");
  WriteBytes(game.Models() + "/gta_int.img", BuildImage({{"i.dff", 2}}, 3));
  WriteBytes(game.Models() + "/CUTSCENE.IMG", BuildImage({{"c.dff", 1}, {"d.dff", 1}}, 4));
  WriteExecutable(game.Path + "/gta_sa.exe", TGameBuild::Us10Compact);
  AgeTree(game.Path);
  const auto before = TreeState(game.Path);

  const TRun run = Cli({"info", game.Path}, dir);
  ASSERT_EQ(run.Exit, 0) << run.Err;
  const std::vector<std::string> lines = Lines(run.Out);
  ASSERT_EQ(lines.size(), 29u) << run.Out;
  EXPECT_EQ(lines[0], "game: 1.0 US (Compact), " + game.Path + "/gta_sa.exe (5189632 bytes)");
  EXPECT_EQ(lines[1], "archives the game loads, in order:");
  EXPECT_EQ(lines[2], "  1  MODELS\\GTA3.IMG        fixed              2 entries, 0.0 MiB, " + game.Source());
  EXPECT_EQ(lines[3], "  2  MODELS\\GTA_INT.IMG     fixed              1 entry, 0.0 MiB, " + game.Models() + "/gta_int.img");
  EXPECT_EQ(lines[4], "  3  MODELS\\CUTSCENE.IMG    gta.dat line 1     2 entries, 0.0 MiB, " + game.Models() + "/CUTSCENE.IMG");
  EXPECT_EQ(lines[6], "  5  MODELS\\GTA3_2.IMG      gta.dat line 3     missing");
  // After the first IPL line: a slot taken, the archive never read.
  EXPECT_EQ(lines[7], "  6  MODELS\\LATE.IMG        gta.dat line 6     takes a slot, never read: its line comes after the "
                      "first IPL line; missing");
  EXPECT_EQ(lines[8], "  7  MODELS\\PLAYER.IMG      fixed              missing");
  EXPECT_EQ(lines[9], "archive slots: 7 of 8 used, 1 free");
  EXPECT_EQ(lines[10], "archive slot limit: 8, the game's own (no fastman92 limit adjuster)");
  EXPECT_EQ(lines[11], "player.img: slot 7, its own");
  EXPECT_EQ(lines[12], "IMG lines naming missing archives:");
  EXPECT_EQ(lines[13], "  gta.dat line 3: MODELS\\GTA3_2.IMG");
  EXPECT_EQ(lines[14], "  gta.dat line 6: MODELS\\LATE.IMG");
  EXPECT_EQ(lines[15], "gta3.img: 1 removed slot, 1 name held more than once");
  // The game does not look at the offset: a removed slot is skipped for its name, or registered.
  EXPECT_EQ(lines[16], "the game ignores 1 entry of MODELS\\GTA3.IMG:");
  EXPECT_EQ(lines[17], "  gone: it has no dot: the game reads no kind from it and skips it");
  EXPECT_EQ(lines[18], "how the game streams each archive:");
  EXPECT_EQ(lines[19], "  MODELS\\GTA3.IMG:");
  EXPECT_EQ(lines[20], "    links: 0, none broken");
  EXPECT_EQ(lines[22], "    links: 0, none broken");
  EXPECT_EQ(lines[23], "  MODELS\\CUTSCENE.IMG:");
  EXPECT_EQ(lines[24], "    links: 1, none broken");
  EXPECT_EQ(lines[25], "  MODELS\\GTA_INT.IMG:");  // the same file again: each entry is held already
  EXPECT_EQ(lines[26], "    links: 0, none broken");
  EXPECT_EQ(lines[27], "Mod Loader: none");
  EXPECT_EQ(lines[28], "temporary files an interrupted run left: none");
  EXPECT_EQ(TreeState(game.Path), before);
}

// What a killed run left: info lists it and leaves it; the next split says
// which it removed; a merge a record says was under way is named.
TEST(CliInfo, ListsWhatAnInterruptedRunLeftAndTheNextSplitRemovesIt) {
  TTempDir dir;
  const TGame game = MakeGame(dir, "game", Mixed);
  const std::string stale = game.Models() + "/IMGRebuild-00000000000000aa.tmp";
  WriteBytes(stale, TBytes(3 * 1048576, 0));  // a compacted copy whose directory is still to come
  WriteBytes(game.Models() + "/old.img.brisvane-merge", AsBytes(MergeRecordText({"old.img", 3})));
  AgeTree(game.Path);
  const auto before = TreeState(game.Path);

  const TRun info = Cli({"info", game.Path}, dir);
  ASSERT_EQ(info.Exit, 0) << info.Err;
  const std::vector<std::string> lines = Lines(info.Out);
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[lines.size() - 3],
            "temporary files an interrupted run left (the next split or merge removes them):");
  EXPECT_EQ(lines[lines.size() - 2], "  " + stale + "  3.0 MiB");
  EXPECT_EQ(lines.back(), "an interrupted merge of old.img: run merge --name old.img to finish it");
  EXPECT_EQ(TreeState(game.Path), before);

  const TRun plan = Cli({"split", game.Path, "--dry-run"}, dir);
  ASSERT_EQ(plan.Exit, 0) << plan.Err;
  EXPECT_EQ(Lines(plan.Out).back(), "would remove a temporary file an interrupted run left: " + stale + " (3.0 MiB)");
  EXPECT_EQ(TreeState(game.Path), before);

  const TRun split = Cli({"split", game.Path}, dir);
  ASSERT_EQ(split.Exit, 0) << split.Err;
  EXPECT_EQ(Lines(split.Out).at(0), "removed a temporary file an interrupted run left: " + stale + " (3.0 MiB)");
  EXPECT_FALSE(Exists(stale));
}

TEST(CliInfo, ShowsWhichArchivesACrowdedGtaDatLeavesUnloaded) {
  TTempDir dir;
  std::string gtaDat;
  for (int i = 0; i < 7; ++i) gtaDat += "IMG MODELS\\M" + std::to_string(i) + ".IMG\r\n";
  const TGame game = MakeGame(dir, "game", {{"a.txd", 1}}, gtaDat);
  for (int i = 0; i < 7; ++i) WriteBytes(game.Models() + "/m" + std::to_string(i) + ".img", BuildImage({{"x.dff", 1}}, 2));

  const TRun run = Cli({"info", game.Path}, dir);
  ASSERT_EQ(run.Exit, 0) << run.Err;
  const std::vector<std::string> lines = Lines(run.Out);
  ASSERT_GE(lines.size(), 15u) << run.Out;
  EXPECT_NE(lines[9].find("M5.IMG"), std::string::npos);
  EXPECT_NE(lines[9].find("1 entry"), std::string::npos);  // the eighth archive is loaded
  EXPECT_NE(lines[10].find("M6.IMG"), std::string::npos);
  EXPECT_NE(lines[10].find("not loaded: past the game's 8 archives"), std::string::npos);
  EXPECT_NE(lines[11].find("PLAYER.IMG"), std::string::npos);
  EXPECT_NE(lines[11].find("no slot left: the game reads CJ's clothes from gta3.img"), std::string::npos);
  EXPECT_EQ(lines[12], "archive slots: 8 of 8 used, 0 free");
  EXPECT_EQ(lines[14], "player.img: no slot left, so the game reads CJ's clothes from gta3.img at player.img's "
                       "offsets and gets them wrong: IMG lines may take all the slots but one");
}

// ---------------------------------------------------------------- setups modders run

const std::string LimitPlugin = "$fastman92limitAdjuster.asi";
const std::string LimitIni = "fastman92limitAdjuster_GTASA.ini";

// A game whose gta.dat names 7 archives besides the default ones: 10 with
// player.img, 2 over the game's own 8.
TGame CrowdedGame(const TTempDir& dir) {
  std::string gtaDat;
  for (int i = 0; i < 7; ++i) gtaDat += "IMG MODELS\\M" + std::to_string(i) + ".IMG\r\n";
  return MakeGame(dir, "game", {{"a.txd", 1}}, gtaDat);
}

// Text with {game} replaced by the game folder.
std::string WithGame(std::string text, const TGame& game) {
  for (std::size_t at; (at = text.find("{game}")) != std::string::npos;) text.replace(at, 6, game.Path);
  return text;
}

struct TLimitInfoCase {
  const char* Label;
  std::vector<std::pair<std::string, std::string>> Files;  // relative to the game folder
  std::string Line;  // "archive slot limit: ...", with {game} for the game folder
};

class CliInfoLimit : public ::testing::TestWithParam<TLimitInfoCase> {};

TEST_P(CliInfoLimit, SaysWhereTheSlotLimitComesFrom) {
  const TLimitInfoCase& c = GetParam();
  TTempDir dir;
  const TGame game = CrowdedGame(dir);
  for (const auto& [relative, text] : c.Files) WriteText(game.Path + "/" + relative, text);
  WriteExecutable(game.Path + "/gta_sa.exe", TGameBuild::Us10Hoodlum);  // where the adjuster acts
  const std::string expected = WithGame(c.Line, game);

  const TRun run = Cli({"info", game.Path}, dir);
  ASSERT_EQ(run.Exit, 0) << run.Err;
  const std::vector<std::string> lines = Lines(run.Out);
  ASSERT_GE(lines.size(), 14u) << run.Out;
  EXPECT_EQ(lines[13], expected) << run.Out;
  const bool raised = c.Line.find("limit: 12") != std::string::npos;
  EXPECT_EQ(lines[12], raised ? "archive slots: 10 of 12 used, 2 free" : "archive slots: 8 of 8 used, 0 free");
  EXPECT_EQ(lines[11].find("no slot left") == std::string::npos, raised) << lines[11];  // player.img, the 10th
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CliInfoLimit,
    ::testing::Values(
        TLimitInfoCase{"NoPlugin", {}, "archive slot limit: 8, the game's own (no fastman92 limit adjuster)"},
        TLimitInfoCase{"ActiveKey",
                       {{LimitPlugin, "MZ"}, {LimitIni, "[IMG LIMITS]\r\nMax number of IMG archives = 12\r\n"}},
                       "archive slot limit: 12, set by fastman92's limit adjuster ({game}/" + LimitPlugin +
                           "): 'Max number of IMG archives' of [IMG LIMITS] in {game}/" + LimitIni},
        TLimitInfoCase{"CommentedKey",
                       {{LimitPlugin, "MZ"}, {LimitIni, "[IMG LIMITS]\r\n# Max number of IMG archives = 12\r\n"}},
                       "archive slot limit: 8, the game's own: fastman92's limit adjuster ({game}/" + LimitPlugin +
                           ") keeps it, as 'Max number of IMG archives' of [IMG LIMITS] is commented out in {game}/" +
                           LimitIni},
        TLimitInfoCase{"MissingPlugin", {{LimitIni, "[IMG LIMITS]\r\nMax number of IMG archives = 12\r\n"}},
                       "archive slot limit: 8, the game's own: {game}/" + LimitIni + " is there without " + LimitPlugin +
                           ", so nothing reads it"},
        TLimitInfoCase{"Redirected",
                       {{LimitPlugin, "MZ"},
                        {LimitIni, "[MAIN]\r\nUse a different INI = other.ini\r\n"},
                        {"other.ini", "[IMG LIMITS]\r\nMax number of IMG archives = 12\r\n"}},
                       "archive slot limit: 12, set by fastman92's limit adjuster ({game}/" + LimitPlugin +
                           "): 'Max number of IMG archives' of [IMG LIMITS] in {game}/other.ini (named by 'Use a "
                           "different INI = other.ini')"}),
    TLabelName{});

// The same adjuster with its setting of 12, on each build: info names the
// build and where the limit comes from.
struct TBuildInfoCase {
  const char* Label;
  TGameBuild Build;        // None: no executable
  std::string PluginAt;    // the folder the adjuster lies in, "" for the game folder
  std::string Game;        // the "game: " line, with {game} for the game folder
  std::string Limit;       // the "archive slot limit: " line
  std::string Refusal = {};  // why the split's refusal says the limit is 8
};

class CliInfoBuild : public ::testing::TestWithParam<TBuildInfoCase> {};

TEST_P(CliInfoBuild, NamesTheBuildAndWhereTheLimitComesFrom) {
  const TBuildInfoCase& c = GetParam();
  TTempDir dir;
  const TGame game = CrowdedGame(dir);
  const std::string at = c.PluginAt.empty() ? "" : c.PluginAt + "/";
  WriteText(game.Path + "/" + at + LimitPlugin, "MZ");
  WriteText(game.Path + "/" + at + LimitIni, "[IMG LIMITS]\r\nMax number of IMG archives = 12\r\n");
  if (c.Build != TGameBuild::None) WriteExecutable(game.Path + "/gta_sa.exe", c.Build);

  const TRun run = Cli({"info", game.Path}, dir);
  ASSERT_EQ(run.Exit, 0) << run.Err;
  const std::vector<std::string> lines = Lines(run.Out);
  ASSERT_GE(lines.size(), 14u) << run.Out;
  EXPECT_EQ(lines[0], "game: " + WithGame(c.Game, game)) << run.Out;
  EXPECT_EQ(lines[13], "archive slot limit: " + WithGame(c.Limit, game)) << run.Out;
  const bool raised = c.Limit.rfind("12,", 0) == 0;
  EXPECT_EQ(lines[12], raised ? "archive slots: 10 of 12 used, 2 free" : "archive slots: 8 of 8 used, 0 free");

  // The split never writes past the slots the build has: 7 lines and
  // player.img leave no slot on the game's own 8.
  const TRun split = Cli({"split", game.Path, "--dry-run"}, dir);
  EXPECT_EQ(split.Exit, raised ? 0 : 1) << split.Out << split.Err;
  if (!raised) {
    EXPECT_NE(split.Err.find("so the split was not started. fastman92's limit adjuster is installed, but " + c.Refusal),
              std::string::npos)
        << split.Err;
  }
}

const std::string Adjuster = "fastman92's limit adjuster ({game}/";
const std::string ScriptsAdjuster = "fastman92's limit adjuster ({game}/scripts/";

INSTANTIATE_TEST_SUITE_P(
    Builds, CliInfoBuild,
    ::testing::Values(
        TBuildInfoCase{"HoodlumInScripts", TGameBuild::Us10Hoodlum, "scripts",
                       "1.0 US (HOODLUM), {game}/gta_sa.exe (14383616 bytes)",
                       "12, set by " + ScriptsAdjuster + LimitPlugin +
                           "): 'Max number of IMG archives' of [IMG LIMITS] in {game}/scripts/" + LimitIni},
        TBuildInfoCase{"CompactInPlugins", TGameBuild::Us10Compact, "plugins",
                       "1.0 US (Compact), {game}/gta_sa.exe (5189632 bytes)",
                       "12, set by fastman92's limit adjuster ({game}/plugins/" + LimitPlugin +
                           "): 'Max number of IMG archives' of [IMG LIMITS] in {game}/plugins/" + LimitIni},
        TBuildInfoCase{"Eu101NoCd", TGameBuild::Eu101, "", "1.01 EU, {game}/gta_sa.exe (15806464 bytes)",
                       "8, the game's own: " + Adjuster + LimitPlugin +
                           ") is installed, but it does not raise the archive limit of the 1.01 EU build: the game "
                           "loads 8 archives",
                       "it does not raise the archive limit of the 1.01 EU build: the game loads 8 archives\n"},
        TBuildInfoCase{"Eu10", TGameBuild::Eu10, "", "1.0 EU, {game}/gta_sa.exe (14386176 bytes)",
                       "8, the game's own: " + Adjuster + LimitPlugin +
                           ") is installed, but it does not let the 1.0 EU build start (it knows only the 1.0 US and "
                           "1.01 EU No-CD executables); without it the game loads 8 archives",
                       "it does not let the 1.0 EU build start; without it the game loads 8 archives\n"},
        TBuildInfoCase{"Us101", TGameBuild::Us101, "", "1.01 US, {game}/gta_sa.exe (14950400 bytes)",
                       "8, the game's own: " + Adjuster + LimitPlugin +
                           ") is installed, but it does not let the 1.01 US build start (it knows only the 1.0 US and "
                           "1.01 EU No-CD executables); without it the game loads 8 archives",
                       "it does not let the 1.01 US build start; without it the game loads 8 archives\n"},
        TBuildInfoCase{"NewSteamR1", TGameBuild::NewSteamR1, "plugins",
                       "Steam (newsteam r1), {game}/gta_sa.exe (5971456 bytes)",
                       "8, the game's own: fastman92's limit adjuster ({game}/plugins/" + LimitPlugin +
                           ") is installed, but it does not let the Steam (newsteam r1) build start (it knows only the "
                           "1.0 US and 1.01 EU No-CD executables); without it the game loads 8 archives",
                       "it does not let the Steam (newsteam r1) build start; without it the game loads 8 archives\n"},
        TBuildInfoCase{"NewSteamR2Lv", TGameBuild::NewSteamR2Lv, "",
                       "Steam (newsteam r2 LV), {game}/gta_sa.exe (5974528 bytes)",
                       "8, the game's own: " + Adjuster + LimitPlugin +
                           ") is installed, but it does not let the Steam (newsteam r2 LV) build start (it knows only "
                           "the 1.0 US and 1.01 EU No-CD executables); without it the game loads 8 archives",
                       "it does not let the Steam (newsteam r2 LV) build start; without it the game loads 8 "
                       "archives\n"},
        TBuildInfoCase{"Steam30", TGameBuild::Steam30, "", "Steam 3.0, {game}/gta_sa.exe (6823936 bytes)",
                       "8, the game's own: " + Adjuster + LimitPlugin +
                           ") is installed, but it does not let the Steam 3.0 build start (it knows only the 1.0 US and "
                           "1.01 EU No-CD executables); without it the game loads 8 archives",
                       "it does not let the Steam 3.0 build start; without it the game loads 8 archives\n"},
        TBuildInfoCase{"NewSteamR2", TGameBuild::NewSteamR2, "scripts",
                       "Steam (newsteam r2), {game}/gta_sa.exe (5974016 bytes)",
                       "8, the game's own: " + ScriptsAdjuster + LimitPlugin +
                           ") is installed, but it does not let the Steam (newsteam r2) build start (it knows only the "
                           "1.0 US and 1.01 EU No-CD executables); without it the game loads 8 archives",
                       "it does not let the Steam (newsteam r2) build start; without it the game loads 8 archives\n"},
        TBuildInfoCase{"RockstarLauncher", TGameBuild::RockstarLauncher, "",
                       "Rockstar Games Launcher, {game}/gta_sa.exe (5983744 bytes)",
                       "8, the game's own: " + Adjuster + LimitPlugin +
                           ") is installed, but it does not let the Rockstar Games Launcher build start (it knows only "
                           "the 1.0 US and 1.01 EU No-CD executables); without it the game loads 8 archives",
                       "it does not let the Rockstar Games Launcher build start; without it the game loads 8 "
                       "archives\n"},
        TBuildInfoCase{"Encrypted", TGameBuild::Encrypted, "",
                       "{game}/gta_sa.exe, an encrypted retail executable whose build the file does not show: "
                       "Brisvane applies the game's own rules",
                       "8, the game's own: " + Adjuster + LimitPlugin +
                           ") is installed, but Brisvane cannot tell the game's build ({game}/gta_sa.exe is still "
                           "encrypted), so it counts the 8 archives the game loads without it",
                       "Brisvane cannot tell which build of the game this is, so it counts the 8 archives the "
                       "game loads without it\n"},
        TBuildInfoCase{"Unknown", TGameBuild::Unknown, "",
                       "{game}/gta_sa.exe, of a build Brisvane does not know: Brisvane applies the game's own rules",
                       "8, the game's own: " + Adjuster + LimitPlugin +
                           ") is installed, but Brisvane cannot tell the game's build ({game}/gta_sa.exe is of no "
                           "build Brisvane knows), so it counts the 8 archives the game loads without it",
                       "Brisvane cannot tell which build of the game this is, so it counts the 8 archives the "
                       "game loads without it\n"},
        TBuildInfoCase{"NoExecutable", TGameBuild::None, "",
                       "no game executable found: Brisvane applies the game's own rules",
                       "8, the game's own: " + Adjuster + LimitPlugin +
                           ") is installed, but Brisvane cannot tell the game's build (no game executable was found), "
                           "so it counts the 8 archives the game loads without it",
                       "Brisvane cannot tell which build of the game this is, so it counts the 8 archives the "
                       "game loads without it\n"}),
    TLabelName{});

// An IMGLIST line as the game reads it (an IMG line whose path starts with
// "IST": a slot for a file that is not there) and as the limit adjuster
// reads it on 1.0 US (a list of archives Brisvane cannot count): info, the
// split and the way back.
TEST(CliInfo, AnImgListLineAsTheGameAndAsTheAdjusterReadIt) {
  TTempDir dir;
  const TGame game = MakeGame(dir, "game", {{"a.txd", 1}, {"b.dff", 1}},
                              "IMG MODELS\\M0.IMG\r\nIMGLIST DATA\\LIST.TXT\r\nIMG MODELS\\M1.IMG\r\nIDE DATA\\X.IDE\r\n");
  for (const std::string name : {"m0", "m1", "gta_int", "player"})
    WriteBytes(game.Models() + "/" + name + ".img", BuildImage({{name + ".txd", 1}}, 2));
  WriteText(game.Path + "/data/list.txt", "MODELS\\L0.IMG\r\n");

  // The game's own reading: the line takes slot 4, and the split the 7th of 8.
  const TRun own = Cli({"info", game.Path}, dir);
  ASSERT_EQ(own.Exit, 0) << own.Err;
  std::vector<std::string> lines = Lines(own.Out);
  ASSERT_GE(lines.size(), 13u) << own.Out;
  EXPECT_EQ(lines[5], "  4  IST DATA\\LIST.TXT      gta.dat line 2     missing (an IMGLIST line, which the game reads as "
                      "an IMG line)");
  EXPECT_EQ(lines[8], "archive slots: 6 of 8 used, 2 free");
  EXPECT_EQ(lines[10], "player.img: slot 6, its own");
  EXPECT_EQ(lines[11], "IMG lines naming missing archives:");
  EXPECT_EQ(lines[12], "  gta.dat line 2: IST DATA\\LIST.TXT");
  const TRun plan = Cli({"split", game.Path, "--dry-run"}, dir);
  ASSERT_EQ(plan.Exit, 0) << plan.Err;
  EXPECT_NE(plan.Out.find("\narchive slots: 7 of 8 used, 1 free\n"), std::string::npos) << plan.Out;
  ASSERT_EQ(Cli({"split", game.Path}, dir).Exit, 0);

  // The adjuster reads it: the list's archives take slots Brisvane cannot count.
  WriteExecutable(game.Path + "/gta_sa.exe", TGameBuild::Us10Compact);
  WriteText(game.Path + "/" + LimitPlugin, "MZ");
  WriteText(game.Path + "/" + LimitIni,
            "[IMG LIMITS]\r\nMax number of IMG archives = 12\r\nEnable handling of IMGLIST keyword = 1\r\n");
  AgeTree(game.Path);
  const auto before = TreeState(game.Path);
  const TRun lists = Cli({"info", game.Path}, dir);
  ASSERT_EQ(lists.Exit, 0) << lists.Err;
  lines = Lines(lists.Out);
  ASSERT_GE(lines.size(), 13u) << lists.Out;
  EXPECT_EQ(lines[6], "  5  DATA\\LIST.TXT          gta.dat line 3     an IMGLIST list fastman92's limit adjuster reads: "
                      "Brisvane cannot read it, nor tell how many slots its archives take");
  EXPECT_EQ(lines[7], "  6  MODELS\\M1.IMG          gta.dat line 4     1 entry, 0.0 MiB, " + game.Models() +
                      "/m1.img (its slot is unknown: it comes after an IMGLIST list)");
  EXPECT_EQ(lines[8], "  7  MODELS\\PLAYER.IMG      fixed              1 entry, 0.0 MiB, " + game.Models() +
                      "/player.img (its slot is unknown: it comes after an IMGLIST list)");
  EXPECT_EQ(lines[9], "archive slots: 4 of 12 used, and an IMGLIST list's archives that Brisvane cannot count");
  EXPECT_EQ(lines[11], "player.img: its slot is unknown: it comes after an IMGLIST list");
  // The list is no archive of its own, missing or not.
  EXPECT_EQ(lines[12], "IMG lines naming missing archives: none");
  const std::string refusal = "brisvane-cli: error: The IMGLIST line of " + game.GtaDat() +
                              " names the list “DATA\\LIST.TXT”, whose archives fastman92's limit adjuster loads. "
                              "Brisvane cannot read such a list, so it cannot tell which archives the game loads in "
                              "which slot, and ";
  for (const std::vector<std::string>& args : {std::vector<std::string>{"split", game.Path, "--name", "more.img"},
                                               std::vector<std::string>{"split", game.Path, "--dry-run"},
                                               std::vector<std::string>{"merge", game.Path}}) {
    const TRun run = Cli(args, dir);
    EXPECT_EQ(run.Exit, 1) << args[0];
    EXPECT_EQ(run.Err, refusal + (args[0] == "merge" ? "nothing was moved back\n" : "the split was not started\n"));
  }
  EXPECT_EQ(TreeState(game.Path), before);
}

// info's Mod Loader block: its folder, then Lines.
void ExpectModLoaderBlock(const TTempDir& dir, const TGame& game, const std::string& lines) {
  const TRun info = Cli({"info", game.Path}, dir);
  ASSERT_EQ(info.Exit, 0) << info.Err;
  EXPECT_NE(info.Out.find("Mod Loader: " + game.Path + "/modloader\n" + lines), std::string::npos) << info.Out;
}

TEST(CliInfo, ListsModLoadersArchivesAndLooseFilesAndTheSplitRefusesOrNotes) {
  TTempDir dir;
  const TGame game = MakeGame(dir, "game", Mixed);
  WriteText(game.Path + "/modloader/Big Mod/models/gta3.img", "x");
  WriteText(game.Path + "/modloader/Big Mod/other.img", "x");
  WriteExecutable(game.Path + "/gta_sa.exe", TGameBuild::Eu10);  // a build Mod Loader works on
  WriteText(game.Path + "/modloader/cars/car.dff", "x");
  WriteText(game.Path + "/modloader/cars/car.txd", "x");
  WriteText(game.Path + "/modloader/cars/Car2.TXD", "x");
  WriteText(game.Path + "/modloader/readme.txt", "x");
  const auto before = Snapshot(game.Path);

  ExpectModLoaderBlock(dir, game,
                       "  replaces MODELS\\GTA3.IMG with Big Mod/models/gta3.img\n"
                       "  Big Mod/other.img replaces no archive of the game\n"
                       "  loose files that override archive entries: 3 (2 txd, 1 dff)\n");

  for (const std::vector<std::string>& args : {std::vector<std::string>{"split", game.Path},
                                               std::vector<std::string>{"split", game.Path, "--dry-run"}}) {
    const TRun run = Cli(args, dir);
    EXPECT_EQ(run.Exit, 1);
    EXPECT_EQ(run.Err, "brisvane-cli: error: Mod Loader's archive “" + game.Path +
                           "/modloader/Big Mod/models/gta3.img” takes the place of gta3.img in the game: the game would "
                           "not see what the split writes there, so the split was not started. Nothing was changed\n");
  }
  EXPECT_EQ(Snapshot(game.Path), before);

  // Loose files alone: the split goes ahead and says they override entries.
  std::filesystem::remove_all(game.Path + "/modloader/Big Mod");
  for (const bool dryRun : {true, false}) {
    std::vector<std::string> args{"split", game.Path};
    if (dryRun) args.push_back("--dry-run");
    const TRun run = Cli(args, dir);
    ASSERT_EQ(run.Exit, 0) << run.Err;
    EXPECT_EQ(Lines(run.Out).back(), "note: Mod Loader's 3 loose files override the entries of their names in every archive");
  }
}

// On a build Mod Loader does not work on, its archive replaces nothing the
// game reads: info says so and the split goes ahead.
TEST(CliInfo, ModLoaderOnABuildItDoesNotWorkOn) {
  TTempDir dir;
  const TGame game = MakeGame(dir, "game", Mixed);
  WriteText(game.Path + "/modloader/Big Mod/models/gta3.img", "x");
  WriteExecutable(game.Path + "/gta_sa.exe", TGameBuild::Steam30);

  ExpectModLoaderBlock(dir, game,
                       "  it does not work on the Steam 3.0 build: the game reads its own archives and files, not "
                       "these\n"
                       "  would replace, on 1.0 US or EU, MODELS\\GTA3.IMG with Big Mod/models/gta3.img\n");

  const TRun run = Cli({"split", game.Path, "--dry-run"}, dir);
  EXPECT_EQ(run.Exit, 0) << run.Err;
}

// The IMG lines Mod Loader adds take slots: info names their files, and the
// dry run refuses once they leave no slot for the new line.
TEST(CliInfo, TheImgLinesModLoaderAddsTakeSlots) {
  TTempDir dir;
  std::string gtaDat;
  for (int i = 0; i < 4; ++i) gtaDat += Numbered("IMG MODELS\\M", i) + ".IMG\r\n";
  const TGame game = MakeGame(dir, "game", Mixed, gtaDat + "IDE DATA\\X.IDE\r\n");
  WriteText(game.Path + "/modloader/cars/gta.dat", gtaDat + "IMG MODELS\\CARS.IMG\r\n");
  WriteText(game.Path + "/modloader/maps/gta.dat", "IMG MODELS\\M0.IMG\r\n");
  const TRun info = Cli({"info", game.Path}, dir);
  ASSERT_EQ(info.Exit, 0) << info.Err;
  EXPECT_NE(info.Out.find("  7  MODELS\\CARS.IMG        modloader\\cars\\gta.dat line 5 not in the game folder: an "
                          "archive of Mod Loader's, or missing\n  8  MODELS\\PLAYER.IMG"),
            std::string::npos)
      << info.Out;
  EXPECT_NE(info.Out.find("archive slot limit: 8, the game's own (no fastman92 limit adjuster); Mod Loader adds the "
                          "IMG lines of modloader\\cars\\gta.dat, modloader\\maps\\gta.dat to the game's gta.dat "
                          "and default.dat: their archives take slots too\n"),
            std::string::npos)
      << info.Out;
  EXPECT_EQ(info.Out.find(": MODELS\\CARS.IMG"), std::string::npos) << info.Out;

  const TRun dryRun = Cli({"split", game.Path, "--dry-run"}, dir);
  EXPECT_NE(dryRun.Exit, 0);
  EXPECT_NE(dryRun.Err.find("The game loads 8 archives at most, player.img among them"), std::string::npos) << dryRun.Err;
  EXPECT_NE(dryRun.Err.find("Mod Loader adds the IMG lines of modloader\\cars\\gta.dat, modloader\\maps\\gta.dat"),
            std::string::npos)
      << dryRun.Err;

  // With one mod's gta.dat left, the game reads that one instead of data/gta.dat.
  std::filesystem::remove(game.Path + "/modloader/maps/gta.dat");
  const TRun alone = Cli({"split", game.Path, "--dry-run"}, dir);
  EXPECT_NE(alone.Exit, 0);
  EXPECT_NE(alone.Err.find("Mod Loader gives the game “modloader\\cars\\gta.dat” in place of data\\gta.dat"),
            std::string::npos)
      << alone.Err;
}

TEST(CliInfo, NamesTheEntriesTheGameIgnoresAndReadsSizesAsTwoFields) {
  TTempDir dir;
  const TGame game = MakeGame(dir, "game", {{"car.dff", 1}, {"readme.txt", 1}, {"abcdefghijklmnopqrstu.t", 1},
                                            {"noext", 1}, {"big.dff", 1}, {"gone.txt", 1, true}});
  // big.dff's sizes as one 32-bit number: 70,000 sectors, but its first
  // 16-bit field holds 4,464 and its second 1, and the game streams 1 sector.
  GrowEntry(game.Source(), 4, 70000);
  const TRun run = Cli({"info", game.Path}, dir);
  ASSERT_EQ(run.Exit, 0) << run.Err;
  const std::string expected =
      "the game ignores 4 entries of MODELS\\GTA3.IMG:\n"
      "  readme.txt: the game reads its kind from the three letters after its first dot, 'txt', none of DFF TXD "
      "COL IPL DAT IFP RRR SCM, and skips it\n"
      "  abcdefghijklmnopqrstu.t: more than 20 characters come before its first dot: the game reads no kind from "
      "it and skips it\n"
      "  noext: it has no dot: the game reads no kind from it and skips it\n"
      "  gone.txt: the game reads its kind from the three letters after its first dot, 'txt', none of DFF TXD COL "
      "IPL DAT IFP RRR SCM, and skips it\n"
      "how the game streams each archive:\n";
  EXPECT_NE(run.Out.find(expected), std::string::npos) << run.Out;
}

struct TOtherGameCase {
  const char* Label;
  std::vector<std::pair<std::string, std::string>> Files;  // relative to the game folder
  std::string Message;  // the error of split, its dry run and merge, with {game} for the folder
  bool InfoReads;       // info lists the folder all the same, naming the archive
};

class CliOtherGame : public ::testing::TestWithParam<TOtherGameCase> {};

TEST_P(CliOtherGame, IsNamedAndNothingIsWritten) {
  const TOtherGameCase& c = GetParam();
  TTempDir dir;
  const std::string game = (dir.Path() / "game").string();
  for (const auto& [relative, text] : c.Files) WriteText(game + "/" + relative, text);
  std::string expected = c.Message;
  for (std::size_t at; (at = expected.find("{game}")) != std::string::npos;) expected.replace(at, 6, game);
  const auto before = Snapshot(game);

  std::vector<std::vector<std::string>> commands = {{"split", game}, {"split", game, "--dry-run"}};
  // A merge of another game is refused as such; in San Andreas it finds no archive to merge first.
  if (!c.InfoReads) commands.push_back({"merge", game});
  for (const std::vector<std::string>& args : commands) {
    const TRun run = Cli(args, dir);
    EXPECT_EQ(run.Exit, 1) << args[0];
    EXPECT_EQ(run.Out, "");
    EXPECT_EQ(run.Err, "brisvane-cli: error: " + expected + "\n");
  }
  const TRun info = Cli({"info", game}, dir);
  if (c.InfoReads) {
    EXPECT_EQ(info.Exit, 0) << info.Err;
    EXPECT_NE(info.Out.find("not readable: " + expected), std::string::npos) << info.Out;
  } else {
    EXPECT_EQ(info.Exit, 1);
    EXPECT_EQ(info.Err, "brisvane-cli: error: " + expected + "\n");
  }
  EXPECT_EQ(Snapshot(game), before);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CliOtherGame,
    ::testing::Values(
        TOtherGameCase{"DefinitiveEdition",
                       {{"Gameface/Binaries/Win64/SanAndreas.exe", "MZ"}, {"Gameface/Content/Paks/x.pak", "x"}},
                       "The folder “{game}” holds GTA San Andreas Definitive Edition. It keeps its models in Unreal "
                       "packages and has no models\\gta3.img or data\\gta.dat: that edition is not supported. "
                       "Nothing was changed",
                       false},
        TOtherGameCase{"ViceCity",
                       {{"data/gta_vc.dat", "IDE DATA\\DEFAULT.IDE\r\n"}, {"models/gta3.img", std::string(4096, 'v')},
                        {"models/gta3.dir", std::string(64, 'd')}},
                       "The folder “{game}” holds GTA Vice City (data\\gta_vc.dat, archives of version 1 in .dir and "
                       ".img pairs). Brisvane works on GTA San Andreas only. Nothing was changed",
                       false},
        TOtherGameCase{"EnhancedArchive",
                       {{"data/gta.dat", "IMG MODELS\\GTA_INT.IMG\r\n"}, {"models/gta3.img", "VERF" + std::string(4092, '\1')}},
                       "'{game}/models/gta3.img' is an archive of fastman92's enhanced IMG format (\"VERF\"), which "
                       "Brisvane does not read",
                       true}),
    TLabelName{});

// ---------------------------------------------------------------- list

TEST(CliList, AHeaderThenOneLinePerDirectorySlot) {
  TTempDir dir;
  // Slot 1 is removed (Offset 0); slot 2 holds a Windows-1251 name ("мост.txd"),
  // slot 3 a name that fills all 24 bytes, slot 4 more than a MiB.
  TBytes image = MakeImage({{1, 2, "a.txd"}, {0, 0, "gone.dff"}, {3, 1, "\xEC\xEE\xF1\xF2.txd"},
                            {4, 1, "abcdefghijklmnopqrstuvwx"}, {5, 600, "BIG.DFF"}},
                           605);
  const std::string path = dir.File("x.img");
  WriteBytes(path, image);

  const TRun run = Cli({"list", path}, dir);

  ASSERT_EQ(run.Exit, 0) << run.Err;
  EXPECT_EQ(run.Err, "");
  EXPECT_EQ(Lines(run.Out), (std::vector<std::string>{
                                " index    offset  sectors       bytes       MiB  name",
                                "     0         1        2        4096      0.00  a.txd",
                                "     1         0        0           0      0.00  gone.dff",
                                "     2         3        1        2048      0.00  \xD0\xBC\xD0\xBE\xD1\x81\xD1\x82.txd",
                                "     3         4        1        2048      0.00  abcdefghijklmnopqrstuvwx",
                                "     4         5      600     1228800      1.17  BIG.DFF",
                            }));

  // A filter keeps the slots whose names match, letter case aside, with their indexes.
  // (ASCII letters only, as the game compares names.)
  const std::vector<std::pair<std::string, std::vector<std::string>>> filters = {
      {"*.dff", {"1", "4"}}, {"B?G*", {"4"}}, {"MNOP", {"3"}}, {"\xD0\xBC\xD0\xBE", {"2"}},
      {"\xD0\x9C\xD0\x9E", {}}, {"*.ipl", {}}};
  for (const auto& [pattern, indexes] : filters) {
    const TRun filtered = Cli({"list", path, "--filter", pattern}, dir);
    ASSERT_EQ(filtered.Exit, 0) << filtered.Err;
    std::vector<std::string> lines = Lines(filtered.Out);
    ASSERT_FALSE(lines.empty()) << pattern;
    EXPECT_EQ(lines.front(), " index    offset  sectors       bytes       MiB  name") << pattern;
    std::vector<std::string> shown;
    for (std::size_t i = 1; i < lines.size(); ++i) {
      std::istringstream row(lines[i]);
      std::string index;
      row >> index;
      shown.push_back(index);
    }
    EXPECT_EQ(shown, indexes) << pattern;
  }
}

TEST(CliList, EmptyArchiveListsOnlyTheHeaderAndMissingFileFails) {
  TTempDir dir;
  WriteBytes(dir.File("empty.img"), MakeImage({}, 1));
  TRun run = Cli({"list", dir.File("empty.img")}, dir);
  EXPECT_EQ(run.Exit, 0);
  EXPECT_EQ(run.Out, " index    offset  sectors       bytes       MiB  name\n");

  run = Cli({"list", dir.File("missing.img")}, dir);
  EXPECT_EQ(run.Exit, 1);
  EXPECT_NE(run.Err.find("cannot open '" + dir.File("missing.img") + "'"), std::string::npos) << run.Err;
}

// ---------------------------------------------------------------- check

TEST(CliCheck, SummarisesAValidArchive) {
  TTempDir dir;
  // Three slots, one removed; sectors 5 and 6 are referenced by nothing, and
  // the removed slot's name would be dropped: a rebuild gives 2 sectors back.
  // The game registers the removed slot all the same, and links it.
  const TBytes image = MakeImage({{1, 2, "a.txd"}, {0, 0, "gone.dff"}, {3, 2, "b.col"}}, 7);
  const std::string path = dir.File("x.img");
  WriteBytes(path, image);

  const TRun run = Cli({"check", path, "--verbose"}, dir);

  ASSERT_EQ(run.Exit, 3) << run.Err;
  EXPECT_EQ(run.Out, path + ": valid, 3 entries (2 live), 14336 bytes (0.0 MiB)\n"
                            "a compaction gives back 4096 bytes: 0 of spare directory room, 4096 no entry's data uses\n"
                            "links: 2, 2 broken: the game hands the second of each other bytes when it reads both at "
                            "once\n"
                            "  a.txd -> gone.dff: gone.dff is a removed slot (offset 0), which the game registers all "
                            "the same\n"
                            "  gone.dff -> b.col: b.col starts 3 sectors after gone.dff ends\n"
                            "the game streams other bytes than the archive seems to hold (see above)\n");
  EXPECT_EQ(run.Err, "");
}

TEST(CliCheck, CountsTheDirectoryRoomARebuildShrinksApartFromUnusedData) {
  TTempDir dir;
  // One entry behind a directory area of 3 sectors: a rebuild needs only one.
  const std::string path = dir.File("x.img");
  WriteBytes(path, MakeImage({{3, 1, "a.txd"}}, 4));

  const TRun run = Cli({"check", path}, dir);

  ASSERT_EQ(run.Exit, 0) << run.Err;
  EXPECT_NE(run.Out.find("\na compaction gives back 4096 bytes: 4096 of spare directory room, 0 no entry's data uses\n"),
            std::string::npos)
      << run.Out;
}

// check's exit status tells a script an archive the game streams as it
// looks (0) from one it does not (3), and names where (--verbose: which entries).
struct TStreamCheckCase {
  const char* Label;
  std::vector<TRawEntry> Entries;
  std::int64_t Sectors;
  int Exit;
  std::vector<std::string> Lines;  // lines of the output after the first two
};

class CliCheckStreaming : public ::testing::TestWithParam<TStreamCheckCase> {};

TEST_P(CliCheckStreaming, SaysWhereTheGameStreamsOtherBytes) {
  const TStreamCheckCase& c = GetParam();
  TTempDir dir;
  const std::string path = dir.File("x.img");
  WriteBytes(path, MakeImage(c.Entries, c.Sectors));
  const TRun run = Cli({"check", path, "-v"}, dir);
  EXPECT_EQ(run.Exit, c.Exit) << run.Err;
  std::vector<std::string> lines = Lines(run.Out);
  ASSERT_GE(lines.size(), 2u) << run.Out;
  lines.erase(lines.begin(), lines.begin() + 2);
  EXPECT_EQ(lines, c.Lines);
}

const std::string Right = "the game streams every entry as the archive holds it";
const std::string Wrong = "the game streams other bytes than the archive seems to hold (see above)";
const std::string Broken = " broken: the game hands the second of each other bytes when it reads both at once";

INSTANTIATE_TEST_SUITE_P(
    CliCheck, CliCheckStreaming,
    ::testing::Values(
        TStreamCheckCase{"BackToBack", {{1, 1, "a.txd"}, {2, 2, "b.dff"}, {4, 0, "c.ipl"}, {4, 1, "d.col"}}, 5, 0,
                         {"links: 3, none broken", Right}},
        TStreamCheckCase{"HeldTwiceBetweenLinkedEntries",
                         {{1, 1, "a.txd"}, {2, 1, "b.dff"}, {3, 1, "A.TXD"}, {4, 1, "c.txd"}}, 5, 3,
                         {"links: 2, 1" + Broken, "  b.dff -> c.txd: c.txd starts 1 sector after b.dff ends; between them: A.TXD",
                          "entries held twice between linked entries: 1 (the game takes another entry of each name)",
                          "  A.TXD: the game takes a.txd (entry 0); it lies between b.dff and c.txd",
                          Wrong}},
        TStreamCheckCase{"OverlapAndOutOfOrder", {{2, 2, "a.txd"}, {3, 1, "b.dff"}, {1, 1, "c.txd"}}, 4, 3,
                         {"links: 2, 2" + Broken, "  a.txd -> b.dff: b.dff starts inside a.txd, 1 sector before its end",
                          "  b.dff -> c.txd: c.txd lies before b.dff", Wrong}},
        // The game streams the second size field; its buffer is sized from the first ones.
        TStreamCheckCase{"SecondSizeField", {{1, 1, "a.txd", 2}, {3, 4, "b.txd", 1}, {4, 1, "c.txd"}}, 5, 3,
                         {"links: 2, none broken", "second size fields other than 0: 2 (the game streams that size)",
                          "  a.txd: 2 sectors in the second field, 1 in the first",
                          "  b.txd: 1 sector in the second field, 4 in the first", Wrong}},
        TStreamCheckCase{"SecondSizeFieldPastTheBuffer", {{1, 1, "a.txd", 3}}, 4, 3,
                         {"links: 0, none broken", "second size fields other than 0: 1 (the game streams that size)",
                          "  a.txd: 3 sectors in the second field, 1 in the first: larger than the game's streaming "
                          "buffer",
                          Wrong}},
        TStreamCheckCase{"NamesReadOtherwise",
                         {{1, 1, "abc.dff.bak"}, {2, 1, "hillhse_props_jetty9.dff"}, {3, 1, "abcde12.dat"}}, 4, 3,
                         {"links: 0, none broken", "names the game reads otherwise: 3",
                          "  abc.dff.bak: the game reads its kind from the first dot: abc.dff.bak is model abc",
                          "  hillhse_props_jetty9.dff: its name fills all 24 bytes: the game reads only the first 23 "
                          "(hillhse_props_jetty9.df) and skips it",
                          "  abcde12.dat: the game reads the number of path nodes from its sixth character on: "
                          "abcde12.dat is path nodes 12",
                          Wrong}}),
    TLabelName());

struct TInvalid {
  const char* Label;
  TBytes Image;
  const char* Reason;
};

class CliCheckInvalid : public ::testing::TestWithParam<TInvalid> {};

TEST_P(CliCheckInvalid, ExitsOneWithTheReasonAndNeverWrites) {
  TTempDir dir;
  const std::string path = dir.File("x.img");
  WriteBytes(path, GetParam().Image);
  // An old time stamp, so that any write would show.
  const auto stamp = std::filesystem::file_time_type::clock::now() - std::chrono::hours(48);
  std::filesystem::last_write_time(path, stamp);

  for (const char* command : {"check", "list"}) {
    const TRun run = Cli({command, path}, dir);
    EXPECT_EQ(run.Exit, 1) << command;
    EXPECT_EQ(run.Out, "") << command;
    EXPECT_EQ(run.Err.rfind("brisvane-cli: error: '" + path + "'", 0), 0u) << run.Err;
    EXPECT_NE(run.Err.find(GetParam().Reason), std::string::npos) << run.Err;
  }
  EXPECT_EQ(ReadBytes(path), GetParam().Image);
  EXPECT_EQ(std::filesystem::last_write_time(path), stamp);
}

TBytes Truncated(TBytes bytes, std::size_t length) {
  bytes.resize(length);
  return bytes;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CliCheckInvalid,
    ::testing::Values(
        TInvalid{"ShorterThanHeader", TBytes{'V', 'E', 'R'}, "shorter than its 8-byte header"},
        TInvalid{"BadMagic", MakeImage({{1, 1, "a.txd"}}, 2, 0, 0x31524556u), "does not start with \"VER2\""},
        TInvalid{"NegativeCount", MakeImage({}, 1, 0, IMGMagic, -1), "entry count is negative"},
        TInvalid{"DirectoryPastEnd", Truncated(MakeImage({}, 1, 0, IMGMagic, 100), 1000),
                 "directory runs past the end"},
        TInvalid{"DataPastEnd", MakeImage({{1, 1, "a.txd"}, {2, 5, "b.txd"}}, 3), "beyond the end of the file"},
        TInvalid{"DirectoryOverlapsData", MakeImage(std::vector<TRawEntry>(70, TRawEntry{1, 1, "a.txd"}), 3),
                 "directory runs into an entry's data"}),
    TLabelName{});

TEST(CliCheck, LeavesAValidArchiveUntouched) {
  TTempDir dir;
  const TGame game = MakeGame(dir, "game", Mixed);
  const TBytes before = ReadBytes(game.Source());
  const auto stamp = std::filesystem::file_time_type::clock::now() - std::chrono::hours(48);
  std::filesystem::last_write_time(game.Source(), stamp);
  struct stat st {};
  ASSERT_EQ(stat(game.Source().c_str(), &st), 0);
  const auto changed = st.st_ctim;

  EXPECT_EQ(Cli({"check", game.Source()}, dir).Exit, 3);  // it holds names the game reads otherwise
  EXPECT_EQ(Cli({"list", game.Source()}, dir).Exit, 0);

  EXPECT_EQ(ReadBytes(game.Source()), before);
  EXPECT_EQ(std::filesystem::last_write_time(game.Source()), stamp);
  ASSERT_EQ(stat(game.Source().c_str(), &st), 0);
  EXPECT_EQ(st.st_ctim.tv_sec, changed.tv_sec);
  EXPECT_EQ(st.st_ctim.tv_nsec, changed.tv_nsec);
}

}  // namespace
}  // namespace brisvane::test
