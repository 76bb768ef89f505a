// brisvane-cli's pieces called as functions: the progress line at every
// width, the words of --kinds and --filter, the JSON writer, and a stop
// that comes too late.

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <string>
#include <vector>

#include "archive/iofaults.h"
#include "archive/tempnames.h"
#include "cli/arguments.h"
#include "cli/gamecommands.h"
#include "cli/json.h"
#include "cli/progress.h"
#include "common/gamefolder.h"

namespace brisvane::cli {
namespace {

// ---------------------------------------------------------------- progress

struct TProgressCase {
  std::size_t Columns;
  TPhase Phase;
  std::int64_t Done;
  std::int64_t Total;
  std::string Expected;
};

TEST(ProgressLine, FitsEveryWidthAndKeepsTheCountsLongest) {
  const std::vector<TProgressCase> cases = {
      {80, TPhase::Moving, 0, 16316, "[------------------------------] moving entries 0/16316"},
      {80, TPhase::Compacting, 7, 14, "[###############---------------] compacting     7/14"},
      // 40 columns: the bar narrows to what is left beside the longest counts.
      {40, TPhase::Moving, 16316, 16316, "[##########] moving entries 16316/16316"},
      {40, TPhase::Moving, 8158, 16316, "[#####------] moving entries 8158/16316"},
      // Narrower: the bar goes, then the phase's name; the counts stay.
      {30, TPhase::Merging, 3, 9, "merging 3/9"},
      {12, TPhase::Moving, 120, 16316, "120/16316"},
      {6, TPhase::Moving, 120, 16316, "120/1"},
      {1, TPhase::Moving, 1, 2, ""},
      {0, TPhase::Moving, 1, 2, ""},
      // Counts outside the range are shown within it.
      {80, TPhase::Merging, 20, 10, "[##############################] merging        10/10"},
      {80, TPhase::Merging, -1, 0, "[------------------------------] merging        0/0"},
  };
  for (const TProgressCase& c : cases) {
    const std::string line = ProgressLine(c.Phase, c.Done, c.Total, c.Columns);
    SCOPED_TRACE(std::to_string(c.Columns) + " columns: " + line);
    EXPECT_EQ(line, c.Expected);
    EXPECT_LT(line.size(), std::max<std::size_t>(c.Columns, 1));
  }
}

TEST(ProgressLine, NeverReachesTheLastColumn) {
  for (std::size_t columns = 1; columns <= 120; ++columns) {
    for (const TPhase phase : {TPhase::Moving, TPhase::Compacting, TPhase::Merging}) {
      EXPECT_LT(ProgressLine(phase, 65264, 65264, columns).size(), columns) << columns;
    }
  }
}

// ---------------------------------------------------------------- --kinds

TEST(KindArgument, TakesTheKindsAsModdersWriteThem) {
  const std::vector<std::pair<std::string, std::string>> taken = {
      {"txd", "txd"}, {"TXD", "txd"}, {" dff", "dff"}, {"col ", "col"}, {".ipl", "ipl"},
      {"*.IFP", "ifp"}, {"Dat", "dat"}, {"all", "all"}, {" ALL ", "all"},
  };
  for (const auto& [given, kind] : taken) EXPECT_EQ(KindArgument(given), kind) << given;
  for (const std::string refused : {"", "tx", "txd2", "img", "*", "*.", "txd dff", "all,"}) {
    EXPECT_EQ(KindArgument(refused), std::nullopt) << refused;
  }
  EXPECT_EQ(KindArgumentError(" img"), "unknown kind 'img': the kinds are txd, dff, dat, ipl, col, ifp, or all");
}

// ---------------------------------------------------------------- --filter

TEST(NameMatches, WildcardsOrAPartOfTheNameLetterCaseAside) {
  struct TCase {
    const char* Pattern;
    const char* Name;
    bool Matches;
  };
  const std::vector<TCase> cases = {
      {"infernus", "INFERNUS.TXD", true}, {"fern", "infernus.dff", true},  {"fern", "bullet.dff", false},
      {"*.txd", "a.TXD", true},           {"*.txd", "a.txd.bak", false},   {"*.txd*", "a.txd.bak", true},
      {"a?c.dff", "abc.dff", true},       {"a?c.dff", "ac.dff", false},    {"*", "", true},
      {"*a*b*", "xxaxxbxx", true},        {"*a*b", "xxaxxbxx", false},     {"b*", "ab", false},
      {"", "anything", true},
  };
  for (const TCase& c : cases) EXPECT_EQ(NameMatches(c.Pattern, c.Name), c.Matches) << c.Pattern << " " << c.Name;
}

// ---------------------------------------------------------------- JSON

TEST(Json, StringsAreEscapedAndAlwaysValidUtf8) {
  EXPECT_EQ(JsonString("plain"), "\"plain\"");
  EXPECT_EQ(JsonString("C:\\Games\\\"GTA\""), "\"C:\\\\Games\\\\\\\"GTA\\\"\"");
  EXPECT_EQ(JsonString("a\nb\rc\td"), "\"a\\nb\\rc\\td\"");
  EXPECT_EQ(JsonString(std::string("\x01\x1f\x7f", 3)), "\"\\u0001\\u001f\\u007f\"");
  EXPECT_EQ(JsonString(std::string("nul\0x", 5)), "\"nul\\u0000x\"");
  EXPECT_EQ(JsonString("Игры/€/😀"), "\"Игры/€/😀\"");  // UTF-8 passes as it is
  // Bytes that are not UTF-8 (a Windows-1251 name, a cut sequence, an
  // overlong form, a surrogate) become U+FFFD each.
  EXPECT_EQ(JsonString("\xC8\xE3\xF0\xFB"), "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\"");
  EXPECT_EQ(JsonString("a\xE2\x82"), "\"a\xEF\xBF\xBD\xEF\xBF\xBD\"");
  EXPECT_EQ(JsonString("\xC0\xAF"), "\"\xEF\xBF\xBD\xEF\xBF\xBD\"");
  EXPECT_EQ(JsonString("\xED\xA0\x80"), "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\"");
}

TEST(Json, ValuesNestInTheOrderTheyWereSet) {
  TJson json = TJson::Object();
  json.Set("name", "gta3_2.img")
      .Set("entries", 2759)
      .Set("bytes", std::int64_t{2147481600})
      .Set("added", true)
      .Set("shadowed_by", TJson())
      .Set("none", std::optional<std::string>())
      .Set("some", std::optional<std::size_t>(3))
      .Set("list", TJson::Array().Push(1).Push(TJson::Object().Set("a", false)))
      .Set("empty_list", TJson::Array())
      .Set("empty_object", TJson::Object())
      .Set("entries", 2760);  // set again: the new value in its first place
  EXPECT_EQ(json.Dump(),
            "{\n"
            "  \"name\": \"gta3_2.img\",\n"
            "  \"entries\": 2760,\n"
            "  \"bytes\": 2147481600,\n"
            "  \"added\": true,\n"
            "  \"shadowed_by\": null,\n"
            "  \"none\": null,\n"
            "  \"some\": 3,\n"
            "  \"list\": [\n"
            "    1,\n"
            "    {\n"
            "      \"a\": false\n"
            "    }\n"
            "  ],\n"
            "  \"empty_list\": [],\n"
            "  \"empty_object\": {}\n"
            "}\n");
  EXPECT_EQ(TJson().Dump(), "null\n");
  EXPECT_EQ(TJson(-5).Dump(), "-5\n");
}

}  // namespace
}  // namespace brisvane::cli

#ifndef _WIN32
namespace brisvane::cli {
namespace {

// ---------------------------------------------------------------- a stop too late

// Ctrl+C while the compacted copy takes gta3.img's place: too late to stop,
// so the split completes, exits 0 and says so (in a child process of its
// own: the interrupt stays asked for once it came).
TEST(StopTooLateDeathTest, TheSplitCompletesExitsZeroAndSaysSo) {
  ::testing::FLAGS_gtest_death_test_style = "threadsafe";
  test::TTempDir dir;
  const test::TGame game = test::MakeGame(dir, "game", {{"a.txd", 1}, {"b.dff", 1}});
  TSplitOptions options;
  options.GameDir = game.Path;
  options.Kinds = {"txd"};
  EXPECT_EXIT(
      {
        SetSystemCallHook([](TSystemCall call, TIMGOperation, const std::string& file, std::int64_t) {
          if (call == TSystemCall::Rename && file.find(RebuildTemporaryPrefix) != std::string::npos) std::raise(SIGINT);
          return 0;
        });
        std::exit(RunSplitCommand(options));
      },
      ::testing::ExitedWithCode(0), "interrupted too late: gta3.img was being replaced, so the split was completed");
}

// The folder's flush after gta3.img's replacement fails: the split is
// complete, exits 0 and says that the system could not confirm it.
TEST(UnconfirmedDeathTest, TheSplitCompletesExitsZeroAndSaysItIsUnconfirmed) {
  ::testing::FLAGS_gtest_death_test_style = "threadsafe";
  test::TTempDir dir;
  const test::TGame game = test::MakeGame(dir, "game", {{"a.txd", 1}, {"b.dff", 1}});
  TSplitOptions options;
  options.GameDir = game.Path;
  options.Kinds = {"txd"};
  EXPECT_EXIT(
      {
        bool replaced = false;
        SetSystemCallHook([&](TSystemCall call, TIMGOperation, const std::string& file, std::int64_t) {
          if (call == TSystemCall::Rename && file.find(RebuildTemporaryPrefix) != std::string::npos) replaced = true;
          return replaced && call == TSystemCall::FlushFolder ? EIO : 0;
        });
        std::exit(RunSplitCommand(options));
      },
      ::testing::ExitedWithCode(0), "the split is complete, but the system could not confirm that it is on disk");
}

}  // namespace
}  // namespace brisvane::cli
#endif
