// A split's journal: its text, what the files say of the split it tells of,
// and the way back from any step the split got to.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "archive/apifilestream.h"
#include "archive/fileops.h"
#include "archive/imgcompaction.h"
#include "archive/imglayoutwriter.h"
#include "archive/imgreader.h"
#include "game/gtadatedit.h"
#include "split/journal.h"
#include "split/leftovers.h"
#include "split/split_testutil.h"

namespace brisvane::test {
namespace {

namespace fs = std::filesystem;

TArchiveIdentity Identity(const TBytes& bytes) {
  const std::size_t directory = 8 + 32 * static_cast<std::size_t>(bytes[4]);
  return IdentityOf(static_cast<std::int64_t>(bytes.size()),
                    std::string_view(reinterpret_cast<const char*>(bytes.data()), directory));
}

TEST(Journal, ItsTextGoesBothWaysAndOnlyAWholeOneCounts) {
  const TSplitJournalText journal{"gta3_2.img",
                                  {{TStepKind::TargetOver, {12288, 0x1234}, {6144, 0xabcdef}, ""},
                                   {TStepKind::Registered, {}, {}, "IMG MODELS\\GTA3_2.IMG"},
                                   {TStepKind::SourceReplaced, {61440, 0xffffffffffffffffull}, {}, ""}}};
  const std::string text = JournalText(journal);
  const std::optional<TSplitJournalText> read = ParseJournal(text);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->Archive, "gta3_2.img");
  EXPECT_EQ(read->Steps, journal.Steps);
  // A kill in the middle of a note: the step it began never took place.
  const std::optional<TSplitJournalText> cut = ParseJournal(text.substr(0, text.size() - 10));
  ASSERT_TRUE(cut);
  EXPECT_EQ(cut->Steps.size(), 2u);
  EXPECT_TRUE(StartsLikeAJournal(""));
  EXPECT_TRUE(StartsLikeAJournal(text.substr(0, 20)));
  EXPECT_TRUE(StartsLikeAJournal(text));
  for (const std::string& other :
       {std::string(), std::string("VER2"), text.substr(0, 30), "x" + text,
        JournalText({"", {}}), text + "target new 1 2\r\n", text + "replace 12 000000000000000g\r\n"}) {
    EXPECT_FALSE(ParseJournal(other)) << other;
  }
  EXPECT_FALSE(StartsLikeAJournal("VER2"));
}

// What a written archive will be, told before it is committed, is what the
// file then is.
TEST(Journal, AWrittenArchivesIdentityIsItsFilesOnceCommitted) {
  TTempDir dir;
  const TGame game = MakeGame(dir, "game", {{"a.txd", 3}, {"b.dff", 1}, {"c.col", 0}});
  TIMGReader source(game.Source());
  TNullFeedback none;
  std::vector<TLayoutItem> order = TCompaction::LiveOrder(source);
  std::reverse(order.begin(), order.end());
  TWrittenArchive written = TLayoutWriter(game.Target()).Write(order, none, TPhase::Moving, DefaultArchiveName);
  const TArchiveIdentity told = IdentityOf(written);
  written.CommitNew();
  EXPECT_EQ(IdentityOf(game.Target()), told);
  EXPECT_NE(IdentityOf(game.Source()), told);  // the same entries in another order
}

// A game folder with gta3.img and an existing, registered gta3_2.img, and
// what a split of it leaves at each step, as the files show it.
class JournalTest : public ::testing::Test {
 protected:
  TTempDir Dir;
  TGame Game = MakeGame(Dir, "game", {{"a.txd", 1}, {"b.dff", 1}}, std::string(StockGtaDat));
  TSplitFiles Files{Game.Target(), Game.Source(), Game.GtaDat()};
  TBytes OldTarget = BuildImage({{"own.txd", 1}}, 5);
  TBytes NewTarget = BuildImage({{"own.txd", 1}, {"a.txd", 1}}, 6);
  TBytes OldSource = ReadBytes(Game.Source());
  TBytes NewSource = BuildImage({{"b.dff", 1}}, 7);
  std::string Line = RegistrationLine(DefaultArchiveName);
  std::string Kept = Game.Models() + "/IMGBackup-00000000000000aa.tmp";

  void SetUp() override { WriteBytes(Game.Target(), OldTarget); }

  // The journal of a split into the existing archive that got as far as Steps.
  TSplitJournalText Journal(std::size_t steps) const {
    TSplitJournalText journal{DefaultArchiveName,
                              {{TStepKind::TargetOver, Identity(NewTarget), Identity(OldTarget), ""},
                               {TStepKind::Registered, {}, {}, Line},
                               {TStepKind::SourceReplaced, Identity(NewSource), {}, ""}}};
    journal.Steps.resize(steps);
    return journal;
  }
  // Each step done as the split does it.
  void KeepAndReplaceTarget() {
    fs::copy_file(fs::path(Game.Target()), fs::path(Kept));
    WriteBytes(Game.Target(), NewTarget);
  }
  void Register() { WriteBytes(Game.GtaDat(), AsBytes(RegisterInText(StockGtaDat, Line))); }
  void ReplaceSource() { WriteBytes(Game.Source(), NewSource); }

  void ExpectAsBefore() {
    EXPECT_EQ(ReadBytes(Game.Target()), OldTarget);
    EXPECT_EQ(ReadBytes(Game.Source()), OldSource);
    EXPECT_EQ(AsText(ReadBytes(Game.GtaDat())), StockGtaDat);
    EXPECT_EQ(FolderNames(Game.Models()), (std::set<std::string>{"gta3.img", "gta3_2.img"}));
  }
};

TEST_F(JournalTest, EachStepAKillCanLeaveIsTakenBack) {
  // Noted but not yet done, then done: the way back only undoes what is done.
  EXPECT_EQ(StateOf(Journal(1), Files), TSplitState::Unfinished);
  TakeBack(Journal(1), Files);
  ExpectAsBefore();

  fs::copy_file(fs::path(Game.Target()), fs::path(Kept));  // kept, not yet replaced
  TakeBack(Journal(1), Files);
  ExpectAsBefore();

  KeepAndReplaceTarget();
  TakeBack(Journal(2), Files);  // registration noted, not done
  ExpectAsBefore();

  KeepAndReplaceTarget();
  Register();
  EXPECT_EQ(StateOf(Journal(3), Files), TSplitState::Unfinished);  // gta3.img not yet replaced
  TakeBack(Journal(3), Files);
  ExpectAsBefore();
}

TEST_F(JournalTest, AReplacedSourceMakesItCompleteAndFinishingDropsTheKeptArchive) {
  KeepAndReplaceTarget();
  Register();
  ReplaceSource();
  EXPECT_EQ(StateOf(Journal(3), Files), TSplitState::Complete);
  Finish(Journal(3), Files);
  EXPECT_EQ(ReadBytes(Game.Target()), NewTarget);
  EXPECT_EQ(FolderNames(Game.Models()), (std::set<std::string>{"gta3.img", "gta3_2.img"}));
}

// Files that are not as a step leaves them are the user's: left alone.
TEST_F(JournalTest, FilesNotAsAStepLeftThemStay) {
  const TBytes other = BuildImage({{"mine.txd", 1}}, 9);
  WriteBytes(Game.Target(), other);
  const std::string strange = Game.Models() + "/IMGBackup-00000000000000bb.tmp";
  WriteBytes(strange, other);
  const std::string gtaDat = "IMG MODELS\\OTHER.IMG\r\n" + std::string(StockGtaDat);
  WriteBytes(Game.GtaDat(), AsBytes(gtaDat));
  TakeBack(Journal(2), Files);
  EXPECT_EQ(ReadBytes(Game.Target()), other);
  EXPECT_EQ(ReadBytes(strange), other);
  EXPECT_EQ(AsText(ReadBytes(Game.GtaDat())), gtaDat);
  // A new archive that is not the one the split made stays too.
  const TSplitJournalText created{DefaultArchiveName, {{TStepKind::TargetNew, Identity(NewTarget), {}, ""}}};
  TakeBack(created, Files);
  EXPECT_EQ(ReadBytes(Game.Target()), other);
  WriteBytes(Game.Target(), NewTarget);
  TakeBack(created, Files);
  EXPECT_FALSE(Exists(Game.Target()));
}

// The old archive a stopped split kept is what takes the split back: no
// leftover while the journal needs it.
TEST_F(JournalTest, TheOldArchiveAStoppedSplitKeptIsNoLeftover) {
  KeepAndReplaceTarget();
  WriteBytes(Game.Target() + SplitJournalSuffix, AsBytes(JournalText(Journal(1))));
  EXPECT_TRUE(FindLeftovers(Game.Path).empty());
  EXPECT_TRUE(RemoveLeftovers(Game.Path).empty());
  EXPECT_TRUE(Exists(Kept));
  RemoveFile(Game.Target() + SplitJournalSuffix);
  ASSERT_EQ(FindLeftovers(Game.Path).size(), 1u);
}

TEST_F(JournalTest, TheRunsJournalIsDurableHeldAndGoesWhenDone) {
  {
    TSplitJournal journal(Game.Target(), DefaultArchiveName, Game.Source());
    EXPECT_EQ(journal.Path(), Game.Target() + SplitJournalSuffix);
    journal.Note(Journal(1).Steps[0]);
    // Another run sees a split under way.
    const TFoundJournal held = ReadJournal(journal.Path(), DefaultArchiveName);
    EXPECT_EQ(held.State, TJournalFile::Journal);
    EXPECT_TRUE(held.Held);
  }
  // Ended without Remove, as a kill ends it: a stopped split, and what it noted.
  const TFoundJournal stopped = ReadJournal(Game.Target() + SplitJournalSuffix, "GTA3_2.IMG");
  EXPECT_EQ(stopped.State, TJournalFile::Journal);
  EXPECT_FALSE(stopped.Held);
  EXPECT_EQ(stopped.Journal.Steps, Journal(1).Steps);
  EXPECT_EQ(ReadJournal(Game.Target() + SplitJournalSuffix, "other.img").State, TJournalFile::Foreign);
  // A second journal of that name is refused: the stopped one is taken back first.
  EXPECT_THROW(TSplitJournal(Game.Target(), DefaultArchiveName, Game.Source()), TIMGError);
  RemoveFile(Game.Target() + SplitJournalSuffix);
  {
    TSplitJournal journal(Game.Target(), DefaultArchiveName, Game.Source());
    journal.Remove();
  }
  EXPECT_EQ(FolderNames(Game.Models()), (std::set<std::string>{"gta3.img", "gta3_2.img"}));
}

}  // namespace
}  // namespace brisvane::test
