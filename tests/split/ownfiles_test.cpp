// Names this program keeps for its own files, and the game's own archives:
// an archive never takes one of the first, a file of such a name is taken
// for this program's own only when it holds what the runs write there, and
// no run moves entries into or out of one of the game's own archives.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "common/gamereference.h"
#include "common/gameview.h"
#include "split/leftovers.h"
#include "split/merge.h"
#include "split/preamble.h"
#include "split/records.h"
#include "split/split.h"
#include "split/split_testutil.h"

namespace brisvane::test {
namespace {

namespace fs = std::filesystem;

TSplitResult SplitTxd(const TGame& game, const std::string& name = "") {
  TNullFeedback quiet;
  return RunSplit(Request(game, {TFileKind::Txd}, name), quiet);
}

TMergeResult Merge(const TGame& game, const std::string& name = "") {
  TNullFeedback quiet;
  return RunMerge(TMergeRequest{game.Path, name}, quiet);
}

// The refusal Run raises, kind and subject (with "/" for every separator);
// "no refusal" otherwise.
std::string Refusal(TRunErrorKind kind, std::string subject) {
  std::replace(subject.begin(), subject.end(), '\\', '/');
  return std::to_string(static_cast<int>(kind)) + " " + subject;
}
std::string RefusalOf(const std::function<void()>& Run) {
  try {
    Run();
  } catch (const TRunError& e) {
    return Refusal(e.Kind(), e.Subject());
  }
  return "no refusal";
}

// A registered archive of 132 entries' worth (here 3) the game loads.
const std::vector<TFixtureEntry> Loaded = {{"car.txd", 2}, {"road.txd", 1}, {"tree.txd", 1}};

// A game folder where an earlier version let a split give the archive this
// name, and registered it.
TGame GameWithArchiveNamed(const TTempDir& dir, const std::string& name) {
  const TGame game = MakeGame(dir, "game", {{"a.dff", 1}, {"b.txd", 1}},
                              "IMG MODELS\\" + UpperAscii(name) + "\r\n" + std::string(StockGtaDat));
  WriteBytes(game.Models() + "/" + name, BuildImage(Loaded, 5));
  return game;
}

// An archive named like a temporary file: refused as the new archive's
// name; one an earlier version made is no leftover (an IMG line names it,
// and it is an archive), and merges back.
TEST(OwnFileNames, AnArchiveNamedLikeATemporaryFileIsNeitherMadeNorRemoved) {
  TTempDir dir;
  const std::string name = "IMGNew-1234567890abcdef.tmp";
  for (const std::string& typed : {name, std::string("imgnew-1234567890ABCDEF.TMP"), std::string("gta3_2.img.brisvane-merge")}) {
    const TGame fresh = MakeGame(dir, "fresh", {{"a.txd", 1}});
    const auto before = TreeState(fresh.Path);
    EXPECT_EQ(RefusalOf([&] { SplitTxd(fresh, typed); }), Refusal(TRunErrorKind::NameIsOwnFile, typed));
    EXPECT_EQ(RefusalOf([&] { PlanSplit(Request(fresh, {TFileKind::Txd}, typed)); }),
              Refusal(TRunErrorKind::NameIsOwnFile, typed));
    EXPECT_EQ(TreeState(fresh.Path), before);
    fs::remove_all(fs::path(fresh.Path));
  }

  const TGame game = GameWithArchiveNamed(dir, name);
  const TGameLoad view = GameLoad(game.Path);
  EXPECT_TRUE(FindLeftovers(game.Path).empty());
  const TSplitResult split = SplitTxd(game);
  EXPECT_TRUE(split.Leftovers.empty());
  EXPECT_EQ(ReadBytes(game.Models() + "/" + name), BuildImage(Loaded, 5));
  EXPECT_EQ(LoadDifference(view, GameLoad(game.Path)), "");
  // The way back takes it too.
  ASSERT_EQ(Merge(game, name).Outcome, TMergeOutcome::Done);
  EXPECT_FALSE(Exists(game.Models() + "/" + name));
  EXPECT_EQ(LoadDifference(view, GameLoad(game.Path)), "");
}

// An archive named like a merge's record: no merge is under way, nothing
// finishes one by deleting it, and info names no interrupted merge.
TEST(OwnFileNames, AnArchiveNamedLikeAMergesRecordIsNoRecord) {
  TTempDir dir;
  const std::string name = std::string(DefaultArchiveName) + MergeRecordSuffix;
  const TGame game = GameWithArchiveNamed(dir, name);
  const auto before = TreeState(game.Path);
  EXPECT_TRUE(UnfinishedMerges(game.Path).empty());
  EXPECT_TRUE(FindLeftovers(game.Path).empty());
  EXPECT_EQ(RefusalOf([&] { Merge(game); }),
            Refusal(TRunErrorKind::ArchiveMissing, game.Target()));
  EXPECT_EQ(TreeState(game.Path), before);
  // A split into gta3_2.img is no merge under way either, and leaves it be.
  ASSERT_EQ(SplitTxd(game).Outcome, TSplitOutcome::Done);
  EXPECT_EQ(ReadBytes(game.Models() + "/" + name), BuildImage(Loaded, 5));
  // With gta3_2.img there, the merge of it does not replace that file with its record.
  EXPECT_EQ(RefusalOf([&] { Merge(game); }), Refusal(TRunErrorKind::RecordPlaceTaken, game.Models() + "/" + name));
  EXPECT_EQ(ReadBytes(game.Models() + "/" + name), BuildImage(Loaded, 5));
}

// A record is acted on only when it reads as one of the archive beside it.
TEST(OwnFileNames, ARecordCountsOnlyWhenItParsesAndNamesItsArchive) {
  EXPECT_EQ(ParseMergeRecord(MergeRecordText({"gta3_2.img", 12}))->LiveAfter, 12);
  for (const std::string& text :
       {std::string(), std::string("x"), MergeRecordText({"gta3_2.img", 12}).substr(0, 70),
        MergeRecordText({"", 12}), MergeRecordText({"gta3_2.img", -1}),
        MergeRecordText({"gta3_2.img", 12}) + "more\r\n", std::string("VER2\x03\0\0\0", 8)}) {
    EXPECT_FALSE(ParseMergeRecord(text)) << text;
  }
  TTempDir dir;
  const TGame game = MakeGame(dir, "game", {{"a.txd", 1}});
  const std::string path = game.Target() + MergeRecordSuffix;
  WriteBytes(path, AsBytes(MergeRecordText({"other.img", 1})));
  EXPECT_EQ(ReadMergeRecord(path, DefaultArchiveName).State, TRecordFile::Foreign);
  EXPECT_TRUE(UnfinishedMerges(game.Path).empty());
  WriteBytes(path, AsBytes(MergeRecordText({"GTA3_2.IMG", 1})));
  EXPECT_EQ(ReadMergeRecord(path, DefaultArchiveName).State, TRecordFile::Record);
  EXPECT_EQ(UnfinishedMerges(game.Path), std::vector<std::string>{DefaultArchiveName});
}

// The game's own archives: those it opens by path and those its own
// gta.dat names, whatever this gta.dat says, by name or under another one.
struct TOwnArchiveCase {
  const char* Label;
  std::string Name;  // the archive's name given to the run
  std::string LinkTo;  // the game's file the name is a link to ("" for none)
};

class OwnArchiveTest : public ::testing::TestWithParam<TOwnArchiveCase> {};

TEST_P(OwnArchiveTest, IsNeitherTheNewArchiveNorMergedBack) {
  const TOwnArchiveCase& c = GetParam();
#ifdef _WIN32
  if (!c.LinkTo.empty()) GTEST_SKIP() << "no symbolic links here";
#endif
  TTempDir dir;
  // The stock gta.dat names cutscene.img; here a modded one that does not,
  // beside a line that names the archive, so that a merge would take it.
  const TGame game = MakeGame(dir, "game", {{"a.txd", 1}},
                              "IMG MODELS\\" + UpperAscii(c.Name) + "\r\n" + std::string(StockGtaDat));
  for (const char* own : {"models/cutscene.img", "anim/cuts.img", "data/script/script.img", "data/paths/carrec.img"}) {
    fs::create_directories(fs::path(game.Path + "/" + own).parent_path());
    WriteBytes(game.Path + "/" + own, BuildImage({{"cs.txd", 1}}, 3));
  }
  if (!c.LinkTo.empty()) fs::create_symlink(fs::path(game.Path + "/" + c.LinkTo), fs::path(game.Target(c.Name)));
  const auto before = TreeState(game.Path);
  const std::string refused = Refusal(TRunErrorKind::NameIsGameArchive, c.Name);
  EXPECT_EQ(RefusalOf([&] { Merge(game, c.Name); }), refused);
  EXPECT_EQ(RefusalOf([&] { PlanMerge(TMergeRequest{game.Path, c.Name}); }), refused);
  EXPECT_EQ(RefusalOf([&] { SplitTxd(game, c.Name); }), refused);
  EXPECT_EQ(TreeState(game.Path), before);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OwnArchiveTest,
    ::testing::Values(TOwnArchiveCase{"Cutscenes", "cutscene.img", ""},
                      TOwnArchiveCase{"CutscenesInCapitals", "CUTSCENE.IMG", ""},
                      TOwnArchiveCase{"LinkToTheCutscenesAnimations", "cuts.img", "anim/cuts.img"},
                      TOwnArchiveCase{"LinkToTheScripts", "script.img", "data/script/script.img"},
                      TOwnArchiveCase{"LinkToTheCarRecordings", "carrec.img", "data/paths/carrec.img"}),
    TLabelName());

}  // namespace
}  // namespace brisvane::test
