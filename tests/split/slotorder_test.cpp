// The order of the game's IPL and COL slots through a split and the way
// back: a run that would give an IPL file another number (savegames keep a
// flag per number) or a model another collision (the later of two COL files
// naming it wins) is refused and changes nothing; one that keeps them goes
// ahead. The order is worked out here from the game's rules, on the archives
// as the fixtures build them.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "common/colfiles.h"
#include "common/gamefolder.h"
#include "split/merge.h"
#include "split/split.h"
#include "split/split_testutil.h"

namespace brisvane::test {
namespace {

using TModels = std::map<std::string, std::vector<std::string>>;  // COL entry name -> its models

// The archives the game reads here, in slot order: gta3.img, gta_int.img,
// then gta3_2.img when gta.dat names it (at its top).
std::vector<std::string> ReadOrder(const TGame& game) {
  std::vector<std::string> archives = {game.Source(), game.Models() + "/gta_int.img"};
  if (AsText(ReadBytes(game.GtaDat())).starts_with("IMG MODELS\\GTA3_2.IMG")) archives.push_back(game.Target());
  return archives;
}

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// The IPL keys in the order the game numbers them: each the first time an
// archive read in slot order holds it.
std::vector<std::string> IplNumbers(const TGame& game) {
  std::vector<std::string> order;
  std::set<std::string> seen;
  for (const std::string& archive : ReadOrder(game)) {
    for (const std::string& name : NamesOf(EntriesOf(archive))) {
      const std::string lower = Lower(name);
      if (!lower.ends_with(".ipl")) continue;
      const std::string key = lower.substr(0, lower.find('.'));
      if (seen.insert(key).second) order.push_back(key);
    }
  }
  return order;
}

// Per model, the COL entry whose collision it keeps: the last one read that names it.
std::map<std::string, std::string> Collisions(const TGame& game, const TModels& models) {
  std::map<std::string, std::string> kept;
  for (const std::string& archive : ReadOrder(game)) {
    for (const std::string& name : NamesOf(EntriesOf(archive))) {
      const auto of = models.find(name);
      if (of == models.end()) continue;
      for (const std::string& model : of->second) kept[model] = name;
    }
  }
  return kept;
}

// An archive of the entries with the COL files' data where the models say.
TBytes ArchiveOf(const std::vector<TFixtureEntry>& entries, const TModels& models, std::uint32_t seed) {
  TBytes image = BuildImage(entries, seed);
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const auto of = models.find(entries[i].Name);
    if (of != models.end()) image = WithColData(std::move(image), i, ColFile(of->second));
  }
  return image;
}

struct TOrderCase {
  const char* Label;
  std::vector<TFixtureEntry> Source;     // gta3.img
  std::vector<TFixtureEntry> Interiors;  // gta_int.img
  TModels Models;
  std::vector<TFileKind> Kinds;
  std::optional<TRunErrorKind> Refused;
};

class SlotOrderSplitTest : public ::testing::TestWithParam<TOrderCase> {};

TEST_P(SlotOrderSplitTest, KeepsTheGamesIplNumbersAndCollisionsOrIsRefused) {
  const TOrderCase& c = GetParam();
  TTempDir dir;
  const TGame game = MakeGame(dir, "game", {});
  WriteBytes(game.Source(), ArchiveOf(c.Source, c.Models, 10));
  WriteBytes(game.Models() + "/gta_int.img", ArchiveOf(c.Interiors, c.Models, 20));
  const std::vector<std::string> numbers = IplNumbers(game);
  const auto collisions = Collisions(game, c.Models);
  AgeTree(game.Path);
  const auto state = TreeState(game.Path);
  TSplitRequest request{game.Path, "", [kinds = c.Kinds](TFileKind k) {
                          return std::find(kinds.begin(), kinds.end(), k) != kinds.end();
                        }};
  TNullFeedback quiet;
  if (c.Refused) {
    for (const bool run : {false, true}) {
      try {
        if (run) {
          RunSplit(request, quiet);
        } else {
          PlanSplit(request);
        }
        ADD_FAILURE() << "not refused";
      } catch (const TRunError& e) {
        EXPECT_EQ(e.Kind(), *c.Refused) << e.what();
      }
    }
    EXPECT_EQ(TreeState(game.Path), state);
    return;
  }
  const TSplitResult result = RunSplit(request, quiet);
  ASSERT_EQ(result.Outcome, TSplitOutcome::Done);
  EXPECT_EQ(IplNumbers(game), numbers);
  EXPECT_EQ(Collisions(game, c.Models), collisions);
}

INSTANTIATE_TEST_SUITE_P(
    Split, SlotOrderSplitTest,
    ::testing::Values(
        // gta_int.img holds no IPL file: gta3.img's keep their numbers in the new archive.
        TOrderCase{"IplIntoTheNewArchive", {{"a.ipl", 1}, {"x.txd", 1}, {"b.ipl", 1}}, {{"i.dff", 1}}, {},
                   {TFileKind::Ipl, TFileKind::Txd}, std::nullopt},
        // gta_int.img's IPL file would be numbered first once gta3.img's go.
        TOrderCase{"IplBehindAnIplOfGtaInt", {{"a.ipl", 1}, {"b.ipl", 1}}, {{"int.ipl", 1}}, {}, {TFileKind::Ipl},
                   TRunErrorKind::IplOrderChanges},
        // An IPL file of size 0 moves with the one before it: both keep their numbers.
        TOrderCase{"AnIplOfSizeZeroMovesWithTheOneBeforeIt", {{"b.ipl", 1}, {"c.ipl", 0}}, {}, {}, {TFileKind::Ipl},
                   std::nullopt},
        // Other kinds move: the IPL files stay where they are.
        TOrderCase{"TxdOnly", {{"a.ipl", 1}, {"x.txd", 1}}, {{"int.ipl", 1}}, {}, {TFileKind::Txd}, std::nullopt},
        // gta_int.img's COL file names the same model: after the split gta3.img's would be loaded later and win.
        TOrderCase{"ColOfAModelInBoth", {{"a.col", 1}, {"x.txd", 1}}, {{"b.col", 1}},
                   {{"a.col", {"lamp", "bench"}}, {"b.col", {"lamp"}}}, {TFileKind::Col}, TRunErrorKind::ColOrderChanges},
        TOrderCase{"ColOfOtherModels", {{"a.col", 1}, {"x.txd", 1}}, {{"b.col", 1}},
                   {{"a.col", {"lamp"}}, {"b.col", {"road"}}}, {TFileKind::Col}, std::nullopt},
        TOrderCase{"ColsInOneArchiveKeepTheirOrder", {{"a.col", 1}, {"b.col", 1}}, {{"i.dff", 1}},
                   {{"a.col", {"lamp"}}, {"b.col", {"lamp"}}}, {TFileKind::Col}, std::nullopt}),
    TLabelName());

// The way back puts the archive's files into gta3.img, which the game reads
// first: ahead of gta_int.img's.
TEST(SlotOrderMerge, AMergeThatWouldRenumberAnIplOrSwapACollisionIsRefused) {
  const TModels models = {{"a.col", {"lamp"}}, {"b.col", {"lamp"}}};
  struct TCase {
    std::vector<TFileKind> Kinds;
    std::vector<TFixtureEntry> Interiors;  // gta_int.img after the split
    std::optional<TRunErrorKind> Refused;
  };
  for (const TCase& c : {TCase{{TFileKind::Ipl}, {{"i.dff", 1}}, std::nullopt},
                         TCase{{TFileKind::Ipl}, {{"int.ipl", 1}}, TRunErrorKind::IplOrderChanges},
                         TCase{{TFileKind::Col}, {{"b.col", 1}}, TRunErrorKind::ColOrderChanges}}) {
    TTempDir dir;
    const TGame game = MakeGame(dir, "game", {});
    WriteBytes(game.Source(), ArchiveOf({{"a.ipl", 1}, {"a.col", 1}, {"x.txd", 1}}, models, 10));
    TNullFeedback quiet;
    RunSplit(TSplitRequest{game.Path, "", [&c](TFileKind k) { return k == c.Kinds.front(); }}, quiet);
    // A mod's archive the game reads after the split's: then the way back would change the order.
    WriteBytes(game.Models() + "/gta_int.img", ArchiveOf(c.Interiors, models, 20));
    const std::vector<std::string> numbers = IplNumbers(game);
    const auto collisions = Collisions(game, models);
    AgeTree(game.Path);
    const auto state = TreeState(game.Path);
    const auto kindOf = [](const std::function<void()>& run) -> std::optional<TRunErrorKind> {
      try {
        run();
      } catch (const TRunError& e) {
        return e.Kind();
      }
      return std::nullopt;
    };
    if (c.Refused) {
      EXPECT_EQ(kindOf([&] { PlanMerge(TMergeRequest{game.Path, ""}); }), c.Refused);
      EXPECT_EQ(kindOf([&] { RunMerge(TMergeRequest{game.Path, ""}, quiet); }), c.Refused);
      EXPECT_EQ(TreeState(game.Path), state);
      continue;
    }
    RunMerge(TMergeRequest{game.Path, ""}, quiet);
    EXPECT_EQ(IplNumbers(game), numbers);
    EXPECT_EQ(Collisions(game, models), collisions);
  }
}

}  // namespace
}  // namespace brisvane::test
