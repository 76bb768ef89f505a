// brisvane-cli tidy GAME_DIR: what it lays out afresh and what it leaves, in
// words and with --dry-run first; the refusals a script can tell apart.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/cli_testutil.h"
#include "common/damaged.h"
#include "common/gamefolder.h"

namespace brisvane::test {
namespace {

// gta3.img with b.txd appended out of order, gta_int.img with a gap, an
// archive streamed as it looks and one of fastman92's enhanced format.
TGame DamagedGame(const TTempDir& dir) {
  const TGame game = MakeGame(dir, "game", {}, "IMG MODELS\\CLEAN.IMG\r\nIMG MODELS\\ENH.IMG\r\n");
  WriteBytes(game.Source(), DamagedImage(EditorDamage()[0]));
  WriteBytes(game.Models() + "/gta_int.img", MakeImage({{1, 1, "int.txd"}, {3, 2, "int.dff"}}, 5));
  WriteBytes(game.Models() + "/clean.img", BuildImage({{"clean.txd", 1}, {"clean.dff", 1}}, 40));
  WriteBytes(game.Models() + "/enh.img", MakeImage({}, 1, 0, 0x46524556));  // "VERF"
  return game;
}

// A dry run's text as the run words the same: "would " gone, its first line and its last.
std::string AsDone(const std::string& plan) {
  std::vector<std::string> lines = Lines(plan);
  std::string text;
  for (std::size_t i = 1; i + 1 < lines.size(); ++i) {
    std::string line = lines[i];
    for (const auto& [would, did] : std::vector<std::pair<std::string, std::string>>{
             {"would lay out", "laid out"}, {"they would give back", "they gave back"}}) {
      if (const std::size_t at = line.find(would); at != std::string::npos) line.replace(at, would.size(), did);
    }
    text += line + "\n";
  }
  return text;
}

TEST(CliTidy, TheDryRunSaysWhatTheRunDoesAndTheRunLeavesNothingToMend) {
  TTempDir dir;
  const TGame game = DamagedGame(dir);
  EXPECT_EQ(Cli({"check", game.Path}, dir).Exit, 3);
  AgeTree(game.Path);
  const auto before = TreeState(game.Path);
  const TRun plan = Cli({"tidy", game.Path, "--dry-run"}, dir);
  EXPECT_EQ(plan.Exit, 0) << plan.Err;
  EXPECT_EQ(plan.Err, "");
  EXPECT_EQ(TreeState(game.Path), before) << "a dry run writes nothing";
  EXPECT_EQ(plan.Out,
            "dry run: nothing is written\n"
            "archives the game loads, in order:\n"
            "  1  MODELS\\GTA3.IMG: would lay out afresh (2 broken links, 2048 bytes no entry's data uses), "
            "12288 bytes -> 10240 bytes\n"
            "  2  MODELS\\GTA_INT.IMG: would lay out afresh (1 broken link, 2048 bytes no entry's data uses), "
            "10240 bytes -> 8192 bytes\n"
            "  3  MODELS\\CLEAN.IMG: streamed as it looks: left as it is\n"
            "  4  MODELS\\ENH.IMG: left as it is: an archive of fastman92's enhanced format (VERF), which Brisvane "
            "leaves as it is\n"
            "would lay out afresh 2 archives of 4: no broken link left, the game finds every name as before; they "
            "would give back 4096 bytes\n"
            "would write 18432 bytes of new copies, each beside its archive until all are done\n");

  const TRun run = Cli({"tidy", game.Path}, dir);
  EXPECT_EQ(run.Exit, 0) << run.Err;
  EXPECT_EQ(run.Out, AsDone(plan.Out));
  // check finds nothing left to mend (the enhanced archive aside, which it names).
  const std::vector<std::string> rows = Lines(Cli({"check", game.Path}, dir).Out);
  for (std::size_t row = 3; row <= 5; ++row) {
    EXPECT_EQ(rows.at(row).substr(rows.at(row).size() - 22), ": streamed as it looks") << rows.at(row);
  }

  AgeTree(game.Path);
  const auto tidied = TreeState(game.Path);
  const TRun again = Cli({"tidy", game.Path}, dir);
  EXPECT_EQ(again.Exit, 0) << again.Err;
  EXPECT_EQ(Lines(again.Out).back(), "nothing to tidy: the game streams every archive it loads as the archive looks");
  EXPECT_EQ(TreeState(game.Path), tidied);
}

TEST(CliTidy, OnlyTheArchiveAskedFor) {
  TTempDir dir;
  const TGame game = DamagedGame(dir);
  const TBytes gta3 = ReadBytes(game.Source());
  const TRun run = Cli({"tidy", game.Path, "--archive", "gta_int.img"}, dir);
  EXPECT_EQ(run.Exit, 0) << run.Err;
  EXPECT_EQ(Lines(run.Out).at(1).rfind("  2  MODELS\\GTA_INT.IMG: laid out afresh", 0), 0u) << run.Out;
  EXPECT_EQ(Lines(run.Out).size(), 3u) << run.Out;
  EXPECT_EQ(ReadBytes(game.Source()), gta3);
}

// What each wrong call does: exit code, stderr, and nothing written.
struct TRefusalCase {
  const char* Label;
  std::vector<std::string> Arguments;  // after "tidy"; GAME stands for the game folder
  int Exit;
  const char* Error;  // a part of stderr
};

class CliTidyRefusalTest : public ::testing::TestWithParam<TRefusalCase> {};

TEST_P(CliTidyRefusalTest, ExitsWithItsCodeAndWritesNothing) {
  TTempDir dir;
  const TGame game = DamagedGame(dir);
  std::vector<std::string> args = {"tidy"};
  for (const std::string& a : GetParam().Arguments) args.push_back(a == "GAME" ? game.Path : a == "MODELS/X" ? game.Models() + "/x" : a);
  AgeTree(game.Path);
  const auto before = TreeState(game.Path);
  for (const bool dryRun : {false, true}) {
    std::vector<std::string> call = args;
    if (dryRun) call.push_back("--dry-run");
    const TRun run = Cli(call, dir);
    EXPECT_EQ(run.Exit, GetParam().Exit) << run.Err;
    EXPECT_NE(run.Err.find(GetParam().Error), std::string::npos) << run.Err;
    EXPECT_EQ(run.Out, "");
  }
  EXPECT_EQ(TreeState(game.Path), before);
}

const TRefusalCase RefusalCases[] = {
    {"NoArchiveOfTheName", {"GAME", "--archive", "none.img"}, 1,
     "brisvane-cli: error: The game loads no archive “none.img”: there is nothing to tidy. Nothing was changed\n"},
    {"NoGame", {"MODELS/X"}, 1, "no game in"},
    {"NoGameFolderGiven", {}, 2, "missing GAME_DIR"},
    {"MistypedOption", {"GAME", "--archives", "gta3.img"}, 2, "did you mean '--archive'?"},
};

INSTANTIATE_TEST_SUITE_P(Cases, CliTidyRefusalTest, ::testing::ValuesIn(RefusalCases),
                         [](const auto& row) { return std::string(row.param.Label); });

TEST(CliTidy, CtrlCPutsEveryArchiveBack) {
  TTempDir dir;
  const TGame game = DamagedGame(dir);
  AgeTree(game.Path);
  const auto before = TreeState(game.Path);
  const TRun run = Cli({"tidy", game.Path}, dir, true);
  EXPECT_EQ(run.Exit, 130);
  EXPECT_NE(run.Err.find("interrupted; every archive is as it was"), std::string::npos) << run.Err;
  EXPECT_EQ(TreeState(game.Path), before);
}

}  // namespace
}  // namespace brisvane::test
