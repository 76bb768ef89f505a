// How the game finds its entries: the IMG lines it reads, the order and the
// slots of its archives, and which entry a name resolves to.

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "common/executables.h"
#include "common/gamefolder.h"
#include "common/gamereference.h"
#include "game/loader.h"
#include "game/registration.h"

namespace brisvane::test {
namespace {

std::vector<std::string> PathsOf(const std::vector<TImgLine>& lines) {
  std::vector<std::string> paths;
  for (const TImgLine& line : lines) paths.push_back(line.Path + "@" + std::to_string(line.Line));
  return paths;
}

TEST(ImgLines, AreReadAsTheGameReadsThem) {
  const std::string content =
      "# IMG MODELS\\COMMENT.IMG\r\n"
      "IMG MODELS\\A.IMG\r\n"
      "   IMG\tMODELS\\B.IMG  \r\n"  // leading blanks skipped, a tab is a blank, trailing blanks dropped
      "IMG MODELS\\C.IMG,\r\n"      // a comma is a blank too
      "img MODELS\\LOWER.IMG\r\n"   // the keyword is upper case
      "IMGX MODELS\\D.IMG\r\n"     // the keyword is the line's first characters, whatever follows
      "IMG\r\n"
      "IDE DATA\\MAPS\\GENERIC.IDE\r\n"
      "IMG MODELS\\E.IMG\n"
      "IPL DATA\\MAPS\\X.IPL\r\n"
      "IMG MODELS\\AFTER.IMG\r\n";  // after the first IPL line: never read
  EXPECT_EQ(PathsOf(ReadImgLines(content)),
            (std::vector<std::string>{"MODELS\\A.IMG@1", "MODELS\\B.IMG@2", "MODELS\\C.IMG@3", "MODELS\\D.IMG@5",
                                      "MODELS\\E.IMG@8"}));
  EXPECT_TRUE(ReadImgLines("").empty());
  EXPECT_EQ(ImgPathKey("MODELS/Gta3_2.IMG"), "models\\gta3_2.img");
}

// A line that begins with EXIT ends the file for the game, as its first IPL
// line does (IPLX too: the keyword is the start of the line).
TEST(ImgLines, EndAtTheFirstExitOrIplLine) {
  EXPECT_EQ(PathsOf(ReadImgLines("IMG MODELS\\A.IMG\r\nEXIT\r\nIMG MODELS\\B.IMG\r\n")),
            std::vector<std::string>{"MODELS\\A.IMG@0"});
  EXPECT_EQ(PathsOf(ReadImgLines("  EXITING NOW\nIMG MODELS\\B.IMG\n")), std::vector<std::string>{});
  EXPECT_EQ(PathsOf(ReadImgLines("# EXIT\nexit\nIMG MODELS\\B.IMG\nIPLX\nIMG MODELS\\C.IMG\n")),
            std::vector<std::string>{"MODELS\\B.IMG@2"});
  // Every IMG line is still there for those who want them all.
  EXPECT_EQ(PathsOf(ReadAllImgLines("EXIT\r\nIMG MODELS\\B.IMG\r\n")), std::vector<std::string>{"MODELS\\B.IMG@1"});
}

// The game skips an IMG line whose path is exactly MODELS\GTA_INT.IMG as
// it reads it: the line end it reads along turns into a blank, so only a
// last line without one matches; any other spelling takes a slot.
TEST(ImgLines, OnlyTheExactInteriorsLineTakesNoSlot) {
  struct TCase {
    const char* Text;
    bool TakesSlot;
  };
  for (const TCase& c : {TCase{"IMG MODELS\\GTA_INT.IMG", false}, TCase{"IDE X\r\nIMG MODELS\\GTA_INT.IMG", false},
                         TCase{"IMG MODELS\\GTA_INT.IMG\r\n", true}, TCase{"IMG MODELS\\GTA_INT.IMG\n", true},
                         TCase{"IMG MODELS\\GTA_INT.IMG ", true}, TCase{"IMG models\\gta_int.img", true},
                         TCase{"IMG MODELS/GTA_INT.IMG", true}, TCase{"IMG  MODELS\\GTA_INT.IMG", true},
                         TCase{"IMG MODELS\\GTA_INT.IMG\r\nIDE X", true}}) {
    SCOPED_TRACE(c.Text);
    const std::vector<TImgLine> lines = ReadImgLines(c.Text);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].TakesSlot, c.TakesSlot);
  }
}

// Why the loader skips an entry for its name.
TEST(ReadEntryName, FollowsTheLoadersRuleForTheExtension) {
  struct TCase {
    std::string Name;
    TNameSkip Skip;
  };
  for (const TCase& c : std::vector<TCase>{
           {"car.dff", TNameSkip::None}, {"CAR.TxD", TNameSkip::None}, {"a.col", TNameSkip::None},
           {"a.ipl", TNameSkip::None}, {"nodes1.dat", TNameSkip::None}, {"a.ifp", TNameSkip::None},
           {"carrec01.rrr", TNameSkip::None}, {"script.scm", TNameSkip::None},
           {"car.dffold", TNameSkip::None},         // three bytes after the dot count, no more
           {"readme.txt", TNameSkip::UnknownKind}, {"car.df", TNameSkip::UnknownKind},
           {"a.b.txd", TNameSkip::UnknownKind},  // the first dot counts
           {"noextension", TNameSkip::NoDot},
           {"abcdefghijklmnopqrs.txd", TNameSkip::None},    // the dot at byte 19
           {"abcdefghijklmnopqrs.txdx", TNameSkip::None},   // 24 bytes: the loader clears the last, a letter too many
           {"abcdefghijklmnopqrst.txd", TNameSkip::UnknownKind},  // the dot at byte 20: "d" is the cleared byte
           {"abcdefghijklmnopqrst.a", TNameSkip::UnknownKind},
           {"abcdefghijklmnopqrstu.t", TNameSkip::DotPastByte20},
           {"abcdefghijklmnopqrstuv.x", TNameSkip::DotPastByte20},
           {"abcdefghijklmnopqrstuvw.", TNameSkip::NoDot}}) {  // the dot is the cleared 24th byte
    SCOPED_TRACE(c.Name);
    TDirEntry entry;
    entry.Offset = 1;
    entry.Size = 1;
    entry.Name = MakeEntryName(c.Name);
    EXPECT_EQ(ReadEntryName(entry).Skip, c.Skip);
  }
}

// The game's model over the archives of a folder, as GameArchives lists them.
struct TFolderModel {
  std::vector<std::vector<TDirEntry>> Read;
  std::vector<const std::vector<TDirEntry>*> Directories;
  std::optional<TGameRegistration> Model;

  explicit TFolderModel(const std::string& gamePath) {
    const std::vector<TGameArchive> archives = GameArchives(gamePath);
    Read.resize(archives.size());
    for (std::size_t i = 0; i < archives.size(); ++i) {
      const TGameArchive& a = archives[i];
      if (a.Loaded && a.Registers && a.Path) {
        Read[i] = EntriesOfFile(*a.Path);
        Directories.push_back(&Read[i]);
      } else {
        Directories.push_back(nullptr);
      }
    }
    Model.emplace(Directories);
  }
  static std::vector<TDirEntry> EntriesOfFile(const std::string& path) {
    std::vector<TDirEntry> entries;
    for (const TStoredEntry& e : EntriesOf(path)) {
      TDirEntry d;
      d.Offset = e.Offset;
      d.Size = e.Size;
      d.Name = MakeEntryName(e.Name);
      entries.push_back(d);
    }
    return entries;
  }
  // "archive:slot" of the entry the game streams for a key; "none".
  std::string Holder(TGameKind kind, const std::string& key) const {
    const std::optional<TEntryRef> at = Model->Holder({kind, key});
    return at ? std::to_string(at->Archive) + ":" + std::to_string(at->Index) : "none";
  }
};

class GameArchivesTest : public ::testing::Test {
 protected:
  TTempDir Dir;
  TGame Game = MakeGame(Dir, "game", {{"a.txd", 1}},
                        "IMG MODELS\\GTA_INT.IMG\r\nIMG MODELS\\MOD.IMG\r\nIDE DATA\\X.IDE\r\n");
  void WriteDefaultDat(const std::string& text) { WriteBytes(Game.Path + "/data/default.dat", AsBytes(text)); }
};

TEST_F(GameArchivesTest, FollowTheGamesOrderAndFindFilesIgnoringCase) {
  WriteDefaultDat("IMG MODELS\\FROMDEFAULT.IMG\r\n");
  WriteBytes(Game.Models() + "/Mod.Img", BuildImage({{"m.txd", 1}}));
  const std::vector<TGameArchive> archives = GameArchives(Game.Path);
  std::vector<std::string> names;
  for (const TGameArchive& a : archives) names.push_back(a.Name);
  EXPECT_EQ(names, (std::vector<std::string>{"MODELS\\GTA3.IMG", "MODELS\\GTA_INT.IMG", "MODELS\\FROMDEFAULT.IMG",
                                             "MODELS\\GTA_INT.IMG", "MODELS\\MOD.IMG", "MODELS\\PLAYER.IMG"}));
  EXPECT_EQ(archives[2].Origin, TArchiveOrigin::DefaultDat);
  EXPECT_EQ(archives[4].Origin, TArchiveOrigin::GtaDat);
  EXPECT_EQ(archives[4].Line, 1u);
  ASSERT_TRUE(archives[0].Path.has_value());
  EXPECT_TRUE(SameFile(*archives[0].Path, Game.Source()));
  ASSERT_TRUE(archives[4].Path.has_value());
  EXPECT_TRUE(SameFile(*archives[4].Path, Game.Models() + "/Mod.Img"));
  EXPECT_FALSE(archives[1].Path.has_value());  // no gta_int.img in this folder
  for (const TGameArchive& a : archives) EXPECT_TRUE(a.Loaded);
}

TEST_F(GameArchivesTest, OnlyEightHaveASlot) {
  std::string gtaDat;
  for (int i = 0; i < 6; ++i) gtaDat += "IMG MODELS\\M" + std::to_string(i) + ".IMG\r\n";
  WriteBytes(Game.GtaDat(), AsBytes(gtaDat));
  const std::vector<TGameArchive> archives = GameArchives(Game.Path);
  ASSERT_EQ(archives.size(), 9u);  // 2 fixed, 6 lines, player.img
  for (std::size_t i = 0; i < archives.size(); ++i) EXPECT_EQ(archives[i].Loaded, i < 8) << i;
  EXPECT_EQ(archives.back().Name, "MODELS\\PLAYER.IMG");
}

TEST_F(GameArchivesTest, AKeyResolvesToTheFirstArchiveAndItsFirstEntry) {
  // gta3.img: a removed slot of "x.txd" before a live one; two live "dup.dff".
  WriteBytes(Game.Source(), BuildImage({{"x.txd", 2, true}, {"X.TXD", 1}, {"dup.dff", 1}, {"Dup.dff", 2}}, 10));
  WriteBytes(Game.Models() + "/gta_int.img", BuildImage({{"x.txd", 1}, {"int.txd", 1}}, 20));
  WriteBytes(Game.Models() + "/mod.img", BuildImage({{"int.txd", 1}, {"mod.ifp", 1}}, 30));
  const TFolderModel model(Game.Path);
  EXPECT_EQ(model.Holder(TGameKind::Txd, "X"), "0:0");  // the game looks at no offset: the removed slot holds it
  EXPECT_EQ(model.Holder(TGameKind::Dff, "DUP"), "0:2");
  EXPECT_EQ(model.Holder(TGameKind::Txd, "INT"), "1:1");  // gta_int.img before mod.img
  EXPECT_EQ(model.Holder(TGameKind::Ifp, "MOD"), "3:1");  // after gta.dat's own line for gta_int.img
  // What the tests' reference reads for a name is that entry's bytes.
  EXPECT_EQ(GameLoad(Game.Path).Keyed.at("DFF DUP"), Pattern(SectorSize, 10 + 2));
}

// An entry of size 0 registers its key without holding it: the next entry
// of that key, in that archive or a later one, registers it again.
TEST_F(GameArchivesTest, AnEntryOfSizeZeroLeavesItsKeyToTheNextEntry) {
  WriteBytes(Game.Source(), BuildImage({{"a.txd", 0}, {"A.TXD", 2}, {"b.dff", 0}, {"c.ipl", 0}}, 10));
  WriteBytes(Game.Models() + "/gta_int.img", BuildImage({{"B.DFF", 1}, {"c.ipl", 0}}, 20));
  const TFolderModel model(Game.Path);
  EXPECT_EQ(model.Holder(TGameKind::Txd, "A"), "0:1");
  EXPECT_EQ(model.Holder(TGameKind::Dff, "B"), "1:0");
  EXPECT_EQ(model.Holder(TGameKind::Ipl, "C"), "none");  // in no archive with a size
  EXPECT_EQ(*model.Model->HeldBy({0, 2}), (TEntryRef{1, 0}));
}

// What the loader skips for its name registers nothing: a later archive
// then supplies the key, or no archive does.
TEST_F(GameArchivesTest, EntriesTheLoaderSkipsRegisterNothing) {
  WriteBytes(Game.Source(), BuildImage({{"readme.txt", 1}, {"abcdefghijklmnopqrstu.txd", 1}, {"car.dff", 1}}, 10));
  WriteBytes(Game.Models() + "/mod.img", BuildImage({{"README.TXT", 1}, {"car.dff", 1}, {"ABCDEFGHIJKLMNOPQRSTU.TXD", 1}}, 30));
  const TFolderModel model(Game.Path);
  EXPECT_EQ(model.Model->Ids().size(), 1u);
  EXPECT_EQ(model.Holder(TGameKind::Dff, "CAR"), "0:2");
}

// The exact interiors line adds no archive: the next line takes its slot.
TEST_F(GameArchivesTest, TheExactInteriorsLineTakesNoSlot) {
  std::string gtaDat;
  for (int i = 0; i < 5; ++i) gtaDat += "IMG MODELS\\M" + std::to_string(i) + ".IMG\r\n";
  WriteBytes(Game.GtaDat(), AsBytes(gtaDat + "IMG MODELS\\GTA_INT.IMG"));
  std::vector<TGameArchive> archives = GameArchives(Game.Path);
  ASSERT_EQ(archives.size(), 8u);  // 2 fixed, 5 lines, player.img
  EXPECT_TRUE(archives.back().Loaded);
  WriteBytes(Game.GtaDat(), AsBytes(gtaDat + "IMG MODELS\\GTA_INT.IMG\r\n"));
  archives = GameArchives(Game.Path);
  ASSERT_EQ(archives.size(), 9u);
  EXPECT_FALSE(archives.back().Loaded);
}

// ---------------------------------------------------------------------------
// The slots: what takes one, what the game reads, and player.img's.

struct TSlotCase {
  const char* Label;
  std::string GtaDat;
  std::string DefaultDat;
  bool AdjusterReadsLists;  // fastman92's limit adjuster on 1.0 US, IMGLIST handling on, limit 8
  // Per archive of the list: its name, and "s<slot>", "s<slot>-unread", "past", "unknown", "list", "none".
  std::vector<std::string> Expected;
  TSlotFault NewLine;
};

class GameSlotsTest : public ::testing::TestWithParam<TSlotCase> {};

std::string StateOf(const TGameArchive& a) {
  switch (a.State) {
    case TSlotState::Slot: return std::string("s").append(std::to_string(a.Slot)).append(a.Loaded ? "" : "-unread");
    case TSlotState::PastSlots: return "past";
    case TSlotState::Unknown: return "unknown";
    case TSlotState::List: return "list";
    case TSlotState::NoSlot: return "none";
  }
  return "?";
}

TEST_P(GameSlotsTest, FollowTheLoadersOrderAndCount) {
  const TSlotCase& c = GetParam();
  TTempDir dir;
  const TGame game = MakeGame(dir, "game", {{"a.txd", 1}}, c.GtaDat);
  if (!c.DefaultDat.empty()) WriteBytes(game.Path + "/data/default.dat", AsBytes(c.DefaultDat));
  if (c.AdjusterReadsLists) {
    WriteExecutable(game.Path + "/gta_sa.exe", TGameBuild::Us10Hoodlum);
    WriteFiles(game.Path, {{"$fastman92limitAdjuster.asi", "MZ"},
                           {"fastman92limitAdjuster_GTASA.ini",
                            "[IMG LIMITS]\r\nMax number of IMG archives = 8\r\nEnable handling of IMGLIST keyword = 1\r\n"}});
  }
  const TSlotLimit limit = ReadSlotLimit(game.Path);
  ASSERT_EQ(limit.ImgList, c.AdjusterReadsLists);
  const std::vector<TGameArchive> archives = GameArchives(game.Path, c.GtaDat, limit);
  std::vector<std::string> seen;
  for (const TGameArchive& a : archives) seen.push_back(std::string(a.Name).append(" ").append(StateOf(a)));
  EXPECT_EQ(seen, c.Expected);
  EXPECT_EQ(CheckNewLine(archives, limit), c.NewLine);
  const TSlotUse use = SlotUse(archives, limit);
  EXPECT_EQ(!use.PlayerImgSlot, archives.back().State == TSlotState::NoSlot);
  EXPECT_EQ(use.Known, FirstList(archives) == nullptr);
}

std::string Lines(int from, int to) {
  std::string text;
  for (int i = from; i < to; ++i) text += "IMG MODELS\\M" + std::to_string(i) + ".IMG\r\n";
  return text;
}

INSTANTIATE_TEST_SUITE_P(
    Loader, GameSlotsTest,
    ::testing::Values(
        TSlotCase{"Stock",
                  "IMG DATA\\PATHS\\CARREC.IMG\r\nIMG DATA\\SCRIPT\\SCRIPT.IMG\r\nIMG MODELS\\CUTSCENE.IMG\r\n"
                  "IPL DATA\\MAPS\\A.IPL\r\n",
                  "",
                  false,
                  {"MODELS\\GTA3.IMG s0", "MODELS\\GTA_INT.IMG s1", "DATA\\PATHS\\CARREC.IMG s2",
                   "DATA\\SCRIPT\\SCRIPT.IMG s3", "MODELS\\CUTSCENE.IMG s4", "MODELS\\PLAYER.IMG s5"},
                  TSlotFault::None},
        // Five lines fill every slot but player.img's: a sixth would take it.
        TSlotCase{"FiveLines", Lines(0, 5), "", false,
                  {"MODELS\\GTA3.IMG s0", "MODELS\\GTA_INT.IMG s1", "MODELS\\M0.IMG s2", "MODELS\\M1.IMG s3",
                   "MODELS\\M2.IMG s4", "MODELS\\M3.IMG s5", "MODELS\\M4.IMG s6", "MODELS\\PLAYER.IMG s7"},
                  TSlotFault::NoFreeSlot},
        TSlotCase{"FourLines", Lines(0, 4), "", false,
                  {"MODELS\\GTA3.IMG s0", "MODELS\\GTA_INT.IMG s1", "MODELS\\M0.IMG s2", "MODELS\\M1.IMG s3",
                   "MODELS\\M2.IMG s4", "MODELS\\M3.IMG s5", "MODELS\\PLAYER.IMG s6"},
                  TSlotFault::None},
        // Six lines: player.img has none left, and CJ's clothes come from gta3.img.
        TSlotCase{"SixLines", Lines(0, 6), "", false,
                  {"MODELS\\GTA3.IMG s0", "MODELS\\GTA_INT.IMG s1", "MODELS\\M0.IMG s2", "MODELS\\M1.IMG s3",
                   "MODELS\\M2.IMG s4", "MODELS\\M3.IMG s5", "MODELS\\M4.IMG s6", "MODELS\\M5.IMG s7",
                   "MODELS\\PLAYER.IMG none"},
                  TSlotFault::NoFreeSlot},
        TSlotCase{"SevenLines", Lines(0, 7), "", false,
                  {"MODELS\\GTA3.IMG s0", "MODELS\\GTA_INT.IMG s1", "MODELS\\M0.IMG s2", "MODELS\\M1.IMG s3",
                   "MODELS\\M2.IMG s4", "MODELS\\M3.IMG s5", "MODELS\\M4.IMG s6", "MODELS\\M5.IMG s7",
                   "MODELS\\M6.IMG past", "MODELS\\PLAYER.IMG none"},
                  TSlotFault::NoFreeSlot},
        // A line after the first IPL line takes its slot, and the game never reads its archive; after EXIT nothing.
        TSlotCase{"AfterTheFirstIplLine",
                  "IMG MODELS\\A.IMG\r\nIPL DATA\\X.IPL\r\nIMG MODELS\\B.IMG\r\nIPL DATA\\Y.IPL\r\n"
                  "IMG MODELS\\C.IMG\r\nEXIT\r\nIMG MODELS\\D.IMG\r\n",
                  "", false,
                  {"MODELS\\GTA3.IMG s0", "MODELS\\GTA_INT.IMG s1", "MODELS\\A.IMG s2", "MODELS\\B.IMG s3-unread",
                   "MODELS\\C.IMG s4-unread", "MODELS\\PLAYER.IMG s5"},
                  TSlotFault::None},
        TSlotCase{"DefaultDatFirst", Lines(0, 1), "IMG MODELS\\DEF.IMG\r\nIPL X\r\nIMG MODELS\\LATE.IMG\r\n", false,
                  {"MODELS\\GTA3.IMG s0", "MODELS\\GTA_INT.IMG s1", "MODELS\\DEF.IMG s2",
                   "MODELS\\LATE.IMG s3-unread", "MODELS\\M0.IMG s4", "MODELS\\PLAYER.IMG s5"},
                  TSlotFault::None},
        // The game itself reads an IMGLIST line as an IMG line: a slot for a file "IST ...".
        TSlotCase{"ImgListOnTheGamesOwn", "IMGLIST DATA\\LIST.TXT\r\n" + Lines(0, 4), "", false,
                  {"MODELS\\GTA3.IMG s0", "MODELS\\GTA_INT.IMG s1", "IST DATA\\LIST.TXT s2", "MODELS\\M0.IMG s3",
                   "MODELS\\M1.IMG s4", "MODELS\\M2.IMG s5", "MODELS\\M3.IMG s6", "MODELS\\PLAYER.IMG s7"},
                  TSlotFault::NoFreeSlot},
        // The adjuster reads it: its list's archives take slots Brisvane cannot count.
        TSlotCase{"ImgListTheAdjusterReads", Lines(0, 1) + "IMGLIST DATA\\LIST.TXT\r\n" + Lines(1, 2), "", true,
                  {"MODELS\\GTA3.IMG s0", "MODELS\\GTA_INT.IMG s1", "MODELS\\M0.IMG s2", "DATA\\LIST.TXT list",
                   "MODELS\\M1.IMG unknown", "MODELS\\PLAYER.IMG unknown"},
                  TSlotFault::ListUnknown}),
    TLabelName());

}  // namespace
}  // namespace brisvane::test
