// Temporary files a killed run left: what counts as one, which a running
// program still holds, and their removal.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "archive/apifilestream.h"
#include "archive/fileops.h"
#include "archive/imglayoutwriter.h"
#include "archive/tempnames.h"
#include "split/leftovers.h"
#include "split/split_testutil.h"

namespace brisvane::test {
namespace {

namespace fs = std::filesystem;

TEST(Leftovers, OnlyNamesOfThisProgramsMakingCount) {
  for (const char* prefix :
       {RebuildTemporaryPrefix, GtaDatTemporaryPrefix, NewArchiveTemporaryPrefix, BackupTemporaryPrefix}) {
    const std::string p = prefix;
    EXPECT_TRUE(IsTemporaryName(p + "0123456789abcdef.tmp", p)) << p;
    EXPECT_FALSE(IsTemporaryName(p + "0123456789ABCDEF.tmp", p)) << p;
    EXPECT_FALSE(IsTemporaryName(p + "0123456789abcde.tmp", p)) << p;
    EXPECT_FALSE(IsTemporaryName(p + "0123456789abcdef0.tmp", p)) << p;
    EXPECT_FALSE(IsTemporaryName(p + "0123456789abcdef.tmp.bak", p)) << p;
    EXPECT_FALSE(IsTemporaryName(p + "0123456789abcdeg.tmp", p)) << p;
    EXPECT_FALSE(IsTemporaryName("x" + p + "0123456789abcdef.tmp", p)) << p;
  }
  // The names it makes are of that form.
  TTempDir dir;
  const std::string target = dir.File("gta.dat");
  WriteBytes(target, AsBytes("x"));
  TReplacement replacement(target, GtaDatTemporaryPrefix);
  EXPECT_TRUE(IsTemporaryName(FileNamePart(replacement.TemporaryPath()), GtaDatTemporaryPrefix));
}

class LeftoversTest : public ::testing::Test {
 protected:
  TTempDir Dir;
  TGame Game = MakeGame(Dir, "game", {{"a.txd", 1}});
  std::string Stale1 = Game.Models() + "/IMGRebuild-00000000000000aa.tmp";
  std::string Stale2 = Game.Path + "/data/gta.dat.brisvane-00000000000000bb.tmp";
  std::string Stale3 = Game.Models() + "/IMGNew-00000000000000cc.tmp";
  std::string Live = Game.Models() + "/IMGRebuild-00000000000000dd.tmp";
  // Files of the user's that only look alike.
  std::vector<std::string> Others = {Game.Models() + "/IMGRebuild.tmp", Game.Models() + "/IMGRebuild-1.tmp",
                                     Game.Path + "/data/gta.dat.brisvane-new", Game.Path + "/gta.dat.brisvane-00000000000000ee.tmp"};

  // What the runs write there, as far as a killed run got: a compacted copy
  // whole, gta.dat's text, a new archive whose directory is not written yet.
  TBytes Copy = BuildImage({{"a.txd", 1}, {"b.dff", 1}}, 1);
  std::string DatText = "IMG MODELS\\GTA3_2.IMG\r\nIDE X\r\n";

  void SetUp() override {
    WriteBytes(Stale1, Copy);
    WriteBytes(Stale2, AsBytes(DatText));
    WriteBytes(Stale3, TBytes(2048, 0));
    WriteBytes(Live, TBytes(100, 0));
    for (const std::string& other : Others) WriteBytes(other, Pattern(10, 5));
  }
};

// The same file, whatever separators spell it.
bool Same(const std::string& a, const std::string& b) { return fs::path(a) == fs::path(b); }

TEST_F(LeftoversTest, AreFoundWithTheirSizesAndWhetherARunningProgramHoldsThem) {
  AgeTree(Game.Path);
  const auto before = TreeState(Game.Path);
  std::vector<TLeftover> found;
  {
    TAPIFileStream running(Live, TOpenMode::Open);  // as the run that writes it holds it
    found = FindLeftovers(Game.Path);
  }
  ASSERT_EQ(found.size(), 4u);
  EXPECT_TRUE(Same(found[0].Path, Stale2)) << found[0].Path;
  EXPECT_EQ(found[0].Bytes, static_cast<std::int64_t>(DatText.size()));
  EXPECT_TRUE(Same(found[1].Path, Stale3)) << found[1].Path;
  EXPECT_TRUE(Same(found[2].Path, Stale1)) << found[2].Path;
  EXPECT_EQ(found[2].Bytes, static_cast<std::int64_t>(Copy.size()));
  EXPECT_FALSE(found[2].Held);
  EXPECT_TRUE(Same(found[3].Path, Live)) << found[3].Path;
  EXPECT_TRUE(found[3].Held);
  EXPECT_EQ(found[3].Bytes, 100);
  EXPECT_EQ(TreeState(Game.Path), before);  // finding them only reads
}

TEST_F(LeftoversTest, ThoseNoRunningProgramHoldsAreRemoved) {
  TAPIFileStream running(Live, TOpenMode::Open);
  const std::vector<TLeftover> removed = RemoveLeftovers(Game.Path);
  ASSERT_EQ(removed.size(), 3u);
  EXPECT_TRUE(Same(removed[0].Path, Stale2)) << removed[0].Path;
  EXPECT_EQ(removed[2].Bytes, static_cast<std::int64_t>(Copy.size()));
  for (const std::string& path : {Stale1, Stale2, Stale3}) EXPECT_FALSE(Exists(path)) << path;
  EXPECT_TRUE(Exists(Live));
  for (const std::string& other : Others) EXPECT_EQ(ReadBytes(other), Pattern(10, 5)) << other;
}

TEST_F(LeftoversTest, ATemporaryFileBesideWhereALinkLeadsCounts) {
#ifdef _WIN32
  GTEST_SKIP() << "no symbolic links here";
#else
  const fs::path store = Dir.Path() / "store";
  fs::create_directories(store);
  fs::rename(Game.GtaDat(), store / "gta.dat");
  fs::create_symlink(store / "gta.dat", Game.GtaDat());
  const std::string beside = (store / "gta.dat.brisvane-00000000000000ff.tmp").string();
  WriteBytes(beside, AsBytes(DatText));
  const std::vector<TLeftover> removed = RemoveLeftovers(Game.Path);
  EXPECT_EQ(removed.size(), 5u);  // no run holds the fifth either here
  EXPECT_FALSE(Exists(beside));
#endif
}

// The old version of an archive a run replaced is held while the run may
// still take the replacement back; once the run is gone it is a leftover.
TEST(Leftovers, AnOldArchiveKeptByARunningReplacementIsHeld) {
  TTempDir dir;
  const TGame game = MakeGame(dir, "game", {{"a.txd", 1}});
  WriteBytes(game.Target(), BuildImage({{"old.txd", 2}}, 3));
  {
    TIMGReader source(game.Source());
    TNullFeedback none;
    TWrittenArchive written = TLayoutWriter(game.Target()).Write({TLayoutItem::Of(source, 0)}, none, TPhase::Moving,
                                                                  "gta3_2.img");
    written.CommitOver(true);
    const std::vector<TLeftover> found = FindLeftovers(game.Path);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_TRUE(IsTemporaryName(FileNamePart(found[0].Path), BackupTemporaryPrefix)) << found[0].Path;
    EXPECT_TRUE(found[0].Held);
    EXPECT_TRUE(RemoveLeftovers(game.Path).empty());
  }  // neither restored nor dropped, as a killed run leaves it
  const std::vector<TLeftover> removed = RemoveLeftovers(game.Path);
  ASSERT_EQ(removed.size(), 1u);
  EXPECT_EQ(removed[0].Bytes, 3 * 2048);
  EXPECT_EQ(FolderNames(game.Models()), (std::set<std::string>{"gta3.img", "gta3_2.img"}));
}

// A split stopped after it gave a registered archive it was to replace a
// second name, and before the replacement, leaves that name: a leftover all
// the same (removing it leaves the archive under its own name).
TEST(Leftovers, ASecondNameOfARegisteredArchiveIsOne) {
  TTempDir dir;
  const TGame game = MakeGame(dir, "game", {{"a.txd", 1}}, "IMG MODELS\\GTA3_2.IMG\r\n" + std::string(StockGtaDat));
  const TBytes archive = BuildImage({{"old.txd", 2}}, 3);
  WriteBytes(game.Target(), archive);
  const std::string second = game.Models() + "/" + BackupTemporaryPrefix + "00000000000000aa.tmp";
  if (!HardLink(game.Target(), second)) GTEST_SKIP() << "no hard links on this file system";
  const std::vector<TLeftover> removed = RemoveLeftovers(game.Path);
  ASSERT_EQ(removed.size(), 1u);
  EXPECT_TRUE(Same(removed[0].Path, second)) << removed[0].Path;
  EXPECT_EQ(FolderNames(game.Models()), (std::set<std::string>{"gta3.img", "gta3_2.img"}));
  EXPECT_EQ(ReadBytes(game.Target()), archive);
}

// A file of a temporary file's name is removed only when no IMG line names
// it and it holds what the runs write under that name: an archive a user
// named so (an earlier version let a split give such a name) stays, and so
// does a file of other bytes.
TEST(Leftovers, AFileNamedLikeOneIsRemovedOnlyWhenItIsWhatTheRunsWriteThere) {
  TTempDir dir;
  const std::string registered = "IMGNew-1234567890abcdef.tmp";
  const TGame game = MakeGame(dir, "game", {{"a.txd", 1}},
                              "IMG MODELS\\" + registered + "\r\n" + std::string(StockGtaDat));
  const TBytes archive = BuildImage({{"car.txd", 2}, {"car.dff", 1}}, 7);
  WriteBytes(game.Models() + "/" + registered, archive);
  // Named in default.dat, after its IPL line (which the game never reads).
  const std::string inDefaultDat = "IMGRebuild-00000000000000aa.tmp";
  WriteBytes(game.Models() + "/" + inDefaultDat, archive);
  WriteBytes(game.Path + "/data/default.dat", AsBytes("IPL DATA\\X.IPL\r\nIMG MODELS\\" + inDefaultDat + "\r\n"));
  // Other bytes under the names of each kind of temporary file.
  const std::vector<std::string> others = {
      game.Models() + "/IMGNew-00000000000000bb.tmp",          game.Path + "/data/gta.dat.brisvane-00000000000000cc.tmp",
      game.Models() + "/IMGMerge-00000000000000dd.tmp",        game.Models() + "/brisvane-probe-00000000000000ee.tmp",
  };
  for (const std::string& other : others) WriteBytes(other, TBytes{0xFF, 0xD8, 0, 0xFF, 'J', 'F', 'I', 'F'});
  // And a probe a killed run left, which is empty.
  const std::string probe = game.Path + "/data/brisvane-probe-00000000000000ff.tmp";
  WriteBytes(probe, {});
  const auto before = TreeState(game.Path);
  const std::vector<TLeftover> found = FindLeftovers(game.Path);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_TRUE(Same(found[0].Path, probe)) << found[0].Path;
  const std::vector<TLeftover> removed = RemoveLeftovers(game.Path);
  ASSERT_EQ(removed.size(), 1u);
  auto after = before;
  after.erase("data/brisvane-probe-00000000000000ff.tmp");
  EXPECT_EQ(TreeState(game.Path), after);
}

// A temporary file that a replacement still writes is held.
TEST(Leftovers, AReplacementInProgressIsHeld) {
  TTempDir dir;
  const TGame game = MakeGame(dir, "game", {{"a.txd", 1}});
  TReplacement replacement(game.GtaDat(), GtaDatTemporaryPrefix);
  replacement.Stream().Write("x", 1);
#ifndef _WIN32
  replacement.Finish();  // made durable, and still held until it is in place
#endif
  const std::vector<TLeftover> found = FindLeftovers(game.Path);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_TRUE(found[0].Held);
  EXPECT_TRUE(RemoveLeftovers(game.Path).empty());
}

}  // namespace
}  // namespace brisvane::test
