// The split run end to end over small fixture game folders.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "archive/imgcompaction.h"
#include "common/archiveaccess.h"
#include "archive/imgwriter.h"
#include "game/codepage.h"
#include "common/gamereference.h"
#include "game/folder.h"
#include "game/gtadatedit.h"
#include "split/split.h"
#include "split/split_testutil.h"

namespace brisvane::test {
namespace {

// ---------------------------------------------------------------------------
// The three files match, byte for byte, what the layout the game streams
// makes: each archive's header and directory, then its entries' data back to
// back from the first sector after the directory, in the order the table gives
// (the entries the game registers first, those it holds already after them).

// One entry of an expected archive: where its bytes come from (S: the source
// before the run, T: the old target) and the name it has.
struct TExpected {
  char From;  // 'S' or 'T'
  int Index;
  std::string Name;
};

struct TReferenceCase {
  const char* Label;
  std::vector<TFixtureEntry> Source;
  std::vector<TFileKind> Kinds;
  std::vector<TFixtureEntry> OldTarget;  // empty: no target file before the run
  std::string GtaDat;
  std::string GtaDatAfter;
  std::vector<TExpected> Target;  // decided by the table, not by the code under test
  std::vector<TExpected> SourceAfter;
};

// An archive image laid out as every archive a run writes is.
TBytes LaidOutImage(const std::vector<std::pair<std::string, TBytes>>& entries) {
  const std::size_t directory = 8 + 32 * entries.size();
  std::size_t next = std::max<std::size_t>(1, (directory + SectorSize - 1) / SectorSize);
  TBytes image(next * SectorSize, 0);
  const THeaderBytes header = EncodeHeader({IMGMagic, static_cast<std::int32_t>(entries.size())});
  std::copy(header.begin(), header.end(), image.begin());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    TDirEntry e;
    e.Offset = static_cast<std::int32_t>(next);
    e.Size = static_cast<std::int32_t>(entries[i].second.size() / SectorSize);
    e.Name = MakeEntryName(entries[i].first);
    const TEntryBytes bytes = EncodeEntry(e);
    std::copy(bytes.begin(), bytes.end(), image.begin() + static_cast<std::ptrdiff_t>(8 + 32 * i));
    image.insert(image.end(), entries[i].second.begin(), entries[i].second.end());
    next += static_cast<std::size_t>(e.Size);
  }
  return image;
}

TBytes ExpectedImage(const std::vector<TExpected>& expected, const std::vector<TStoredEntry>& source,
                     const std::vector<TStoredEntry>& target) {
  std::vector<std::pair<std::string, TBytes>> entries;
  for (const TExpected& e : expected) {
    const TStoredEntry& from = (e.From == 'S' ? source : target)[static_cast<std::size_t>(e.Index)];
    entries.emplace_back(e.Name, from.Data);
  }
  return LaidOutImage(entries);
}

std::vector<TReferenceCase> ReferenceCases() {
  std::vector<TReferenceCase> cases;
  // The kind is the one the game reads from the first dot: x.txd.bak and
  // a.txd\c are TXD (a.txd\c held already by A.TXD: last), a 24-byte
  // name the game skips stays; an entry of size 0 moves with its kind.
  cases.push_back({"MixedNames",
                   {{"A.TXD", 3},
                    {"b.dff", 1},
                    {"noext", 2},
                    {"x.txd.bak", 1},
                    {"zero.txd", 0},
                    {"abcdefghijklmnopqrst.txd", 1},
                    {"dir\\y.txd", 2},
                    {"Q.Txd", 1},
                    {"a.txd\\c", 1}},
                   {TFileKind::Txd},
                   {},
                   StockGtaDat,
                   std::string("IMG MODELS\\GTA3_2.IMG\r\n") + StockGtaDat,
                   {{'S', 0, "a.txd"}, {'S', 3, "x.txd.bak"}, {'S', 4, "zero.txd"}, {'S', 6, "dir\\y.txd"},
                    {'S', 7, "q.txd"}, {'S', 8, "a.txd\\c"}},
                   {{'S', 1, "b.dff"}, {'S', 2, "noext"}, {'S', 5, "abcdefghijklmnopqrst.txd"}}});

  // Enough moved entries that the new archive's directory takes sectors.
  TReferenceCase many{"ManyEntries", {}, {TFileKind::Txd, TFileKind::Dff, TFileKind::Dat, TFileKind::Ipl,
                                         TFileKind::Col, TFileKind::Ifp},
                      {}, "A\nB\n", "IMG MODELS\\GTA3_2.IMG\nA\nB\n", {}, {}};
  const char* exts[] = {".txd", ".DFF", ".dat", ".ipl", ".col", ".ifp", ".wav"};
  for (int i = 0; i < 100; ++i) {
    char name[16];
    // Path nodes are keyed by the number from the name's sixth byte on.
    std::snprintf(name, sizeof name, i % 7 == 2 ? "nodes%d%s" : "e%03d%s", i, exts[i % 7]);
    many.Source.push_back({name, 1 + i % 3});
    if (i % 7 == 6) many.SourceAfter.push_back({'S', i, name});
  }
  // The COL entries first (the game registers them from the new archive
  // while gta3.img still holds them too), then the others, each in order.
  for (const bool col : {true, false}) {
    for (int i = 0; i < 100; ++i) {
      if (i % 7 != 6 && (i % 7 == 4) == col) many.Target.push_back({'S', i, LowerAscii(many.Source[static_cast<std::size_t>(i)].Name)});
    }
  }
  cases.push_back(many);

  // The target's own entries first; one whose key a moved entry takes stays, last.
  cases.push_back({"ExtendsExistingTarget",
                   {{"A.TXD", 1}, {"c.txd", 2}, {"d.dff", 1}},
                   {TFileKind::Txd},
                   {{"a.txd", 2}, {"keep.dff", 1}},
                   "IMG MODELS\\GTA3_2.IMG\nX",
                   "IMG MODELS\\GTA3_2.IMG\nX",
                   {{'T', 1, "keep.dff"}, {'S', 0, "a.txd"}, {'S', 1, "c.txd"}, {'T', 0, "a.txd"}},
                   {{'S', 2, "d.dff"}}});
  return cases;
}

class ReferenceTest : public ::testing::TestWithParam<TReferenceCase> {};

TEST_P(ReferenceTest, TheThreeFilesAreLaidOutAsTheGameStreamsThem) {
  const TReferenceCase& c = GetParam();
  TTempDir dir;
  const TGame run = MakeGame(dir, "run", c.Source, c.GtaDat);
  if (!c.OldTarget.empty()) WriteBytes(run.Target(), BuildImage(c.OldTarget, 500));
  const auto source = EntriesOf(run.Source());
  const auto target = c.OldTarget.empty() ? std::vector<TStoredEntry>() : EntriesOf(run.Target());

  TNullFeedback quiet;
  std::set<TFileKind> kinds(c.Kinds.begin(), c.Kinds.end());
  const TSplitResult done =
      RunSplit(TSplitRequest{run.Path, "", [&](TFileKind k) { return kinds.count(k) != 0; }}, quiet);

  ASSERT_EQ(done.Outcome, TSplitOutcome::Done);
  const auto moved = std::count_if(c.Target.begin(), c.Target.end(), [](const TExpected& e) { return e.From == 'S'; });
  EXPECT_EQ(done.Moved, moved);
  EXPECT_EQ(ReadBytes(run.Source()), ExpectedImage(c.SourceAfter, source, target));
  EXPECT_EQ(ReadBytes(run.Target()), ExpectedImage(c.Target, source, target));
  EXPECT_EQ(AsText(ReadBytes(run.GtaDat())), c.GtaDatAfter);
  EXPECT_EQ(FolderNames(run.Models()), (std::set<std::string>{"gta3.img", "gta3_2.img"}));
}

INSTANTIATE_TEST_SUITE_P(Split, ReferenceTest, ::testing::ValuesIn(ReferenceCases()),
                         TLabelName());

// ---------------------------------------------------------------------------
// Which entries move for which ticked kinds.

const std::vector<TFixtureEntry> KindFixture = {
    {"A.TXD", 2},   {"b.dff", 1},     {"c.DAT", 1},      {"d.ipl", 1},
    {"e.col", 3},   {"f.IFP", 1},     {"noext", 1},      {"x.txd.bak", 1},
    {"dir\\y.txd", 1}, {"a.txd\\c", 1}, {"m.dff:s", 1}, {"abcdefghijklmnopqrst.txd", 1},
    {".txd", 1},    {"g.wav", 1},
};

struct TKindCase {
  const char* Label;
  std::vector<TFileKind> Kinds;
  std::vector<std::string> Moved;  // the source's names, in the order the target lists them
  std::vector<std::string> Stayed;  // in the order gta3.img lists them after the run
};

class KindTest : public ::testing::TestWithParam<TKindCase> {};

TEST_P(KindTest, MovesExactlyTheTickedKinds) {
  const TKindCase& c = GetParam();
  TTempDir dir;
  const TGame game = MakeGame(dir, "game", KindFixture);
  const auto before = EntriesOf(game.Source());
  std::set<TFileKind> kinds(c.Kinds.begin(), c.Kinds.end());
  TNullFeedback quiet;
  const TSplitResult result =
      RunSplit(TSplitRequest{game.Path, DefaultArchiveName, [&](TFileKind k) { return kinds.count(k) != 0; }}, quiet);
  ASSERT_EQ(result.Outcome, TSplitOutcome::Done);
  EXPECT_EQ(result.Moved, static_cast<std::int32_t>(c.Moved.size()));

  std::vector<std::string> expectTarget;
  std::vector<TBytes> expectTargetData;
  for (const std::string& name : c.Moved) {
    const auto from = std::find_if(before.begin(), before.end(), [&](const TStoredEntry& e) { return e.Name == name; });
    ASSERT_NE(from, before.end()) << name;
    expectTarget.push_back(LowerAscii(name));
    expectTargetData.push_back(from->Data);
  }
  std::vector<TBytes> expectSourceData;
  for (const std::string& name : c.Stayed) {
    const auto from = std::find_if(before.begin(), before.end(), [&](const TStoredEntry& e) { return e.Name == name; });
    ASSERT_NE(from, before.end()) << name;
    expectSourceData.push_back(from->Data);
  }
  const std::vector<std::string>& expectSource = c.Stayed;
  const auto target = EntriesOf(game.Target());
  const auto source = EntriesOf(game.Source());
  EXPECT_EQ(NamesOf(target), expectTarget);
  EXPECT_EQ(NamesOf(source), expectSource);
  for (std::size_t i = 0; i < target.size() && i < expectTargetData.size(); ++i)
    EXPECT_EQ(target[i].Data, expectTargetData[i]) << target[i].Name;
  for (std::size_t i = 0; i < source.size() && i < expectSourceData.size(); ++i)
    EXPECT_EQ(source[i].Data, expectSourceData[i]) << source[i].Name;
}

// The kind the game reads, from the first dot and its three letters: x.txd.bak
// is TXD x, a.txd\c TXD a (held already by A.TXD: last), m.dff:s DFF m; the
// 24-byte abcdefghijklmnopqrst.txd is read as "...t.tx" and skipped.
INSTANTIATE_TEST_SUITE_P(
    Split, KindTest,
    ::testing::Values(TKindCase{"Txd",
                                {TFileKind::Txd},
                                {"A.TXD", "x.txd.bak", "dir\\y.txd", ".txd", "a.txd\\c"},
                                {"b.dff", "c.DAT", "d.ipl", "e.col", "f.IFP", "noext", "m.dff:s",
                                 "abcdefghijklmnopqrst.txd", "g.wav"}},
                      // a.txd\\c is held already by A.TXD in gta3.img too: last there.
                      TKindCase{"Dff",
                                {TFileKind::Dff},
                                {"b.dff", "m.dff:s"},
                                {"A.TXD", "c.DAT", "d.ipl", "e.col", "f.IFP", "noext", "x.txd.bak", "dir\\y.txd",
                                 "abcdefghijklmnopqrst.txd", ".txd", "g.wav", "a.txd\\c"}},
                      TKindCase{"DatIpl",
                                {TFileKind::Dat, TFileKind::Ipl},
                                {"c.DAT", "d.ipl"},
                                {"A.TXD", "b.dff", "e.col", "f.IFP", "noext", "x.txd.bak", "dir\\y.txd", "m.dff:s",
                                 "abcdefghijklmnopqrst.txd", ".txd", "g.wav", "a.txd\\c"}},
                      TKindCase{"ColIfp",
                                {TFileKind::Col, TFileKind::Ifp},
                                {"e.col", "f.IFP"},
                                {"A.TXD", "b.dff", "c.DAT", "d.ipl", "noext", "x.txd.bak", "dir\\y.txd", "m.dff:s",
                                 "abcdefghijklmnopqrst.txd", ".txd", "g.wav", "a.txd\\c"}},
                      TKindCase{"All",
                                {TFileKind::Txd, TFileKind::Dff, TFileKind::Dat, TFileKind::Ipl, TFileKind::Col,
                                 TFileKind::Ifp},
                                {"e.col", "A.TXD", "b.dff", "c.DAT", "d.ipl", "f.IFP", "x.txd.bak", "dir\\y.txd",
                                 "m.dff:s", ".txd", "a.txd\\c"},
                                {"noext", "abcdefghijklmnopqrst.txd", "g.wav"}}),
    TLabelName());

// The kinds are asked for every entry as the run plans, before it writes
// anything (the new archive's directory comes first in its file): a kind
// ticked once the copying began changes nothing the run moves.
TEST(Split, TheKindsAreAskedForEveryEntryBeforeAnythingIsWritten) {
  TTempDir dir;
  const TGame game = MakeGame(dir, "game", {{"a.txd", 1}, {"b.txd", 1}, {"c.txd", 1}, {"d.dff", 1}});
  TRecordingFeedback feedback;
  bool ticked = false;
  int asked = 0;
  feedback.OnPump = [&](int) { ticked = true; };  // .txd ticked at the first pump
  const TSplitResult result = RunSplit(TSplitRequest{game.Path, "", [&](TFileKind k) {
                                                       ++asked;
                                                       return k == TFileKind::Dff || (k == TFileKind::Txd && ticked);
                                                     }},
                                       feedback);
  EXPECT_GE(asked, 4);
  EXPECT_EQ(result.Moved, 1);
  EXPECT_EQ(NamesOf(EntriesOf(game.Source())), (std::vector<std::string>{"a.txd", "b.txd", "c.txd"}));
  EXPECT_EQ(NamesOf(EntriesOf(game.Target())), (std::vector<std::string>{"d.dff"}));
}

// ---------------------------------------------------------------------------
// Outcomes that stop before the work.

TEST(Split, MissingSourceChangesNothingAndReportsNothing) {
  TTempDir dir;
  const TGame game = MakeGame(dir, "game", {{"a.txd", 1}});
  std::filesystem::remove(std::filesystem::path(game.Source()));
  std::filesystem::create_directory(std::filesystem::path(game.Source()));  // a folder does not count
  TRecordingFeedback feedback;
  const TSplitResult result = RunSplit(Request(game, {TFileKind::Txd}, ""), feedback);
  EXPECT_EQ(result.Outcome, TSplitOutcome::SourceMissing);
  EXPECT_EQ(result.ArchiveName, "");  // the default is applied only once the source is there
  EXPECT_TRUE(feedback.Calls.empty());
  EXPECT_EQ(FolderNames(game.Models()), std::set<std::string>{"gta3.img"});
  EXPECT_EQ(AsText(ReadBytes(game.GtaDat())), StockGtaDat);
}

TEST(Split, EmptySourceIsReportedAndNoTargetIsCreated) {
  TTempDir dir;
  const TGame game = MakeGame(dir, "game", {});
  const TBytes before = ReadBytes(game.Source());
  TRecordingFeedback feedback;
  const TSplitResult result = RunSplit(Request(game, {TFileKind::Txd}, ""), feedback);
  EXPECT_EQ(result.Outcome, TSplitOutcome::SourceEmpty);
  EXPECT_EQ(result.ArchiveName, DefaultArchiveName);
  EXPECT_TRUE(feedback.Calls.empty());
  EXPECT_EQ(FolderNames(game.Models()), std::set<std::string>{"gta3.img"});
  EXPECT_EQ(ReadBytes(game.Source()), before);
  EXPECT_EQ(AsText(ReadBytes(game.GtaDat())), StockGtaDat);
}

struct TEarlyCase {
  const char* Label;
  std::string ArchiveName;
  std::function<void(const TGame&)> Spoil;
  TRunErrorKind Kind;
};

class EarlyRefusalTest : public ::testing::TestWithParam<TEarlyCase> {};

TEST_P(EarlyRefusalTest, IsRaisedBeforeAnyFileChanges) {
  const TEarlyCase& c = GetParam();
  TTempDir dir;
  const TGame game = MakeGame(dir, "game", {{"a.txd", 1}, {"b.dff", 1}});
  c.Spoil(game);
  const TBytes source = ReadBytes(game.Source());
  const bool hadGtaDat = Exists(game.GtaDat());
  const TBytes gtaDat = hadGtaDat ? ReadBytes(game.GtaDat()) : TBytes{};
  TRecordingFeedback feedback;
  try {
    RunSplit(Request(game, {TFileKind::Txd}, c.ArchiveName), feedback);
    FAIL() << "no error raised";
  } catch (const TRunError& e) {
    EXPECT_EQ(e.Kind(), c.Kind);
  }
  EXPECT_TRUE(feedback.Calls.empty());
  EXPECT_EQ(ReadBytes(game.Source()), source);
  EXPECT_EQ(FolderNames(game.Models()), std::set<std::string>{"gta3.img"});
  if (hadGtaDat) {
    EXPECT_EQ(ReadBytes(game.GtaDat()), gtaDat);
  }
  EXPECT_EQ(FolderNames(game.Path + "/data").size(), hadGtaDat ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Split, EarlyRefusalTest,
    ::testing::Values(
        TEarlyCase{"NameIsSource", "GTA3.img", [](const TGame&) {}, TRunErrorKind::NameIsSource},
        TEarlyCase{"NameWithFolder", "../gta3_2.img", [](const TGame&) {}, TRunErrorKind::NameHasSeparator},
        TEarlyCase{"BlankName", "   ", [](const TGame&) {}, TRunErrorKind::NameBlank},
        TEarlyCase{"GtaDatMissing", "",
                   [](const TGame& g) { std::filesystem::remove(std::filesystem::path(g.GtaDat())); },
                   TRunErrorKind::GtaDatMissing},
        TEarlyCase{"GtaDatEmpty", "", [](const TGame& g) { WriteBytes(g.GtaDat(), {}); },
                   TRunErrorKind::GtaDatEmpty},
        TEarlyCase{"GtaDatStartsWithZero", "", [](const TGame& g) { WriteBytes(g.GtaDat(), {0, 'I', 'M', 'G'}); },
                   TRunErrorKind::GtaDatHasZeroByte},
        TEarlyCase{"GtaDatWithAZeroByteInside", "",
                   [](const TGame& g) { WriteBytes(g.GtaDat(), AsBytes(std::string(StockGtaDat) + '\0' + "IPL X")); },
                   TRunErrorKind::GtaDatHasZeroByte},
        TEarlyCase{"NameTooLongForAnImgLine", std::string(29, 'n') + ".img", [](const TGame&) {},
                   TRunErrorKind::NameTooLongForGame}),
    TLabelName());

// ---------------------------------------------------------------------------
// Feedback and the final message.

// The new archive's copy (Moving), then gta3.img's (Compacting), each
// counting up to its total, a pump after each step.
TEST(Split, ReportsProgressAndStatusInOrder) {
  TTempDir dir;
  const TGame game = MakeGame(dir, "game", {{"a.txd", 1}, {"b.dff", 1}, {"c.dff", 2}, {"d.txd", 3}});
  TRecordingFeedback feedback;
  const TSplitResult result = RunSplit(Request(game, {TFileKind::Txd}, ""), feedback);
  ASSERT_EQ(result.Outcome, TSplitOutcome::Done);
  EXPECT_EQ(feedback.Phases, (std::vector<std::string>{"Moving gta3_2.img", "Compacting gta3.img"}));
  std::int32_t total = -1;
  std::int32_t last = 0;
  for (std::size_t i = 0; i < feedback.Calls.size(); ++i) {
    const std::string& call = feedback.Calls[i];
    if (call.rfind("phase ", 0) == 0) {
      if (total >= 0) {
        EXPECT_EQ(last, total) << "a phase ended before its total";
      }
      total = std::stoi(call.substr(call.rfind(' ') + 1));
      last = 0;
    } else if (call.rfind("done ", 0) == 0) {
      const std::int32_t done = std::stoi(call.substr(5));
      EXPECT_GE(done, last);
      EXPECT_LE(done, total);
      last = done;
      ASSERT_LT(i + 1, feedback.Calls.size());
      EXPECT_EQ(feedback.Calls[i + 1], "pump");
    }
  }
  EXPECT_EQ(last, total);
  // a chance to stop after the new archive's flush, gta.dat's registration
  // and the compacted copy's flush; then whether a stop came too late
  ASSERT_GE(feedback.Calls.size(), 5u);
  EXPECT_EQ(std::vector<std::string>(feedback.Calls.end() - 4, feedback.Calls.end()),
            (std::vector<std::string>{"pump", "pump", "pump", "pump"}));
}

TEST(Split, ResultNamesBothArchivesAndTheirSizes) {
  TTempDir dir;
  // 1030 sectors of txd data: the target reaches 1031 sectors (figure 2), the source keeps 3 (figure 0).
  const TGame game = MakeGame(dir, "game", {{"big.txd", 1030}, {"small.dff", 1}});
  TNullFeedback quiet;
  const TSplitResult result = RunSplit(Request(game), quiet);
  ASSERT_EQ(result.Outcome, TSplitOutcome::Done);
  EXPECT_EQ(result.SourcePath, SourceArchivePath(game.Path));
  EXPECT_EQ(result.TargetPath, game.Path + PathSeparator() + "models" + PathSeparator() + "gta3_2.img");
  EXPECT_EQ(result.SourceSectors, 2);
  EXPECT_EQ(result.TargetSectors, 1031);
}

// ---------------------------------------------------------------------------
// What each step relies on is on disk before it: the new archive before
// gta.dat names it, the compacted copy before it takes gta3.img's place, and
// gta.dat's line before gta3.img drops the moved entries.

TEST(Split, EachFileIsFlushedBeforeWhatReliesOnIt) {
  TFaultHookGuard guard;
  TTempDir dir;
  const TGame game = MakeGame(dir, "game", {{"a.txd", 3}, {"b.dff", 1}, {"c.txd", 2}, {"d.dff", 2}});
  // The calls as the fault hook sees them; a write of no bytes (the
  // permissions a copy takes over) is no data to flush.
  std::vector<std::pair<TIMGOperation, std::string>> calls;
  SetIOFaultHook([&](TIMGOperation op, const std::string& file, std::int64_t bytes) {
    if (op != TIMGOperation::Write || bytes > 0) calls.emplace_back(op, FileNamePart(file));
    return 0;
  });
  TNullFeedback quiet;
  ASSERT_EQ(RunSplit(Request(game), quiet).Outcome, TSplitOutcome::Done);
  SetIOFaultHook(nullptr);
  // The first or last call of an operation on a file whose name starts so; -1 for none.
  const auto find = [&calls](bool last, TIMGOperation op, std::string_view start) {
    std::ptrdiff_t found = -1;
    for (std::size_t i = 0; i < calls.size(); ++i) {
      if (calls[i].first != op || !calls[i].second.starts_with(start)) continue;
      found = static_cast<std::ptrdiff_t>(i);
      if (!last) break;
    }
    return found;
  };
  const std::ptrdiff_t registered = find(false, TIMGOperation::Rename, "gta.dat.brisvane-");
  const std::ptrdiff_t replaced = find(false, TIMGOperation::Rename, "IMGRebuild-");
  ASSERT_GE(registered, 0);
  ASSERT_GE(replaced, 0);
  // The new archive is written under a temporary name, flushed, and takes its name whole.
  const std::ptrdiff_t named = find(false, TIMGOperation::Rename, "IMGNew-");
  ASSERT_GE(named, 0);
  EXPECT_LT(find(true, TIMGOperation::Write, "IMGNew-"), find(true, TIMGOperation::Sync, "IMGNew-"));
  EXPECT_LT(find(true, TIMGOperation::Sync, "IMGNew-"), named);
  EXPECT_LT(named, registered);
  EXPECT_LT(find(true, TIMGOperation::Write, "IMGRebuild-"), find(true, TIMGOperation::Sync, "IMGRebuild-"));
  EXPECT_LT(find(true, TIMGOperation::Sync, "IMGRebuild-"), replaced);
  EXPECT_LT(registered, replaced);
}

// ---------------------------------------------------------------------------
// Targets that exist already.

TEST(Split, ATargetSpelledInOtherCaseIsExtendedNotDoubled) {
  TTempDir dir;
  const TGame game = MakeGame(dir, "game", {{"A.TXD", 2}, {"b.dff", 1}});
  WriteBytes(game.Target("GTA3_2.IMG"), BuildImage({{"A.TXD", 1}, {"other.dff", 1}}, 77));
  const auto moved = EntriesOf(game.Source())[0];
  const auto own = EntriesOf(game.Target("GTA3_2.IMG"));
  TNullFeedback quiet;
  const TSplitResult result = RunSplit(Request(game), quiet);
  ASSERT_EQ(result.Outcome, TSplitOutcome::Done);
  EXPECT_EQ(FolderNames(game.Models()), (std::set<std::string>{"GTA3_2.IMG", "gta3.img"}));
  EXPECT_EQ(AsFoundSpelling(FileNamePart(result.TargetPath)), AsFoundSpelling("GTA3_2.IMG"));
  // The target's own entries first; its A.TXD, whose key the moved one
  // takes, stays with its data, last, where the game skips it.
  const auto target = EntriesOf(game.Target("GTA3_2.IMG"));
  ASSERT_EQ(NamesOf(target), (std::vector<std::string>{"other.dff", "a.txd", "A.TXD"}));
  EXPECT_EQ(target[0].Data, own[1].Data);
  EXPECT_EQ(target[1].Data, moved.Data);
  EXPECT_EQ(target[2].Data, own[0].Data);
  EXPECT_EQ(GtaDatLines(AsText(ReadBytes(game.GtaDat())))[0], "IMG MODELS\\GTA3_2.IMG");
}

TEST(Split, ATargetHeldElsewhereStopsTheRunWithTheSourceUnchanged) {
  TTempDir dir;
  const TGame game = MakeGame(dir, "game", {{"a.txd", 1}, {"b.dff", 1}});
  WriteBytes(game.Target(), BuildImage({}));
  const TBytes source = ReadBytes(game.Source());
  {
    TIMGWriter held(game.Target());
    TNullFeedback quiet;
    try {
      RunSplit(Request(game), quiet);
      FAIL() << "no error raised";
    } catch (const TIMGError& e) {
      EXPECT_EQ(e.Kind(), TIMGErrorKind::InUse);
    }
  }
  EXPECT_EQ(ReadBytes(game.Source()), source);
  EXPECT_EQ(ReadBytes(game.Target()), BuildImage({}));
  EXPECT_EQ(AsText(ReadBytes(game.GtaDat())), StockGtaDat);
}

TEST(Split, ATargetThatIsNoArchiveIsRefusedAndKept) {
  TTempDir dir;
  const TGame game = MakeGame(dir, "game", {{"a.txd", 1}});
  const TBytes notAnArchive = AsBytes("my notes, not an archive");
  WriteBytes(game.Target(), notAnArchive);
  const TBytes source = ReadBytes(game.Source());
  TNullFeedback quiet;
  EXPECT_THROW(RunSplit(Request(game), quiet), TIMGError);
  EXPECT_EQ(ReadBytes(game.Target()), notAnArchive);
  EXPECT_EQ(ReadBytes(game.Source()), source);
  EXPECT_EQ(AsText(ReadBytes(game.GtaDat())), StockGtaDat);
}

TEST(Split, AFolderOfTheTargetsNameIsReportedAndKept) {
  TTempDir dir;
  const TGame game = MakeGame(dir, "game", {{"a.txd", 1}});
  std::filesystem::create_directory(std::filesystem::path(game.Target()));
  WriteBytes(game.Target() + "/inside.txt", AsBytes("kept"));
  const TBytes source = ReadBytes(game.Source());
  TNullFeedback quiet;
  EXPECT_THROW(RunSplit(Request(game), quiet), TIMGError);
  EXPECT_EQ(ReadBytes(game.Target() + "/inside.txt"), AsBytes("kept"));
  EXPECT_EQ(ReadBytes(game.Source()), source);
  EXPECT_EQ(AsText(ReadBytes(game.GtaDat())), StockGtaDat);
}

// A second split into the same archive registers it once, and the game then
// streams the entry it moved last; the one it moved before stays in the
// archive, last, with its data (no entry's data is lost).
TEST(Split, ASecondRunWithTheSameNameRegistersOnceAndKeepsWhatItHeld) {
  TTempDir dir;
  const TGame game = MakeGame(dir, "game", {{"a.txd", 1}, {"b.dff", 1}});
  TNullFeedback quiet;
  RunSplit(Request(game), quiet);
  const auto first = EntriesOf(game.Target())[0];
  // The game's archive gains a new a.txd (e.g. a mod installed), and the split runs again.
  WriteBytes(game.Source(), BuildImage({{"A.TXD", 2}, {"b.dff", 1}}, 900));
  const auto fresh = EntriesOf(game.Source())[0];
  const TSplitResult second = RunSplit(Request(game), quiet);
  ASSERT_EQ(second.Outcome, TSplitOutcome::Done);
  EXPECT_EQ(AsText(ReadBytes(game.GtaDat())), std::string("IMG MODELS\\GTA3_2.IMG\r\n") + StockGtaDat);
  const auto target = EntriesOf(game.Target());
  ASSERT_EQ(NamesOf(target), (std::vector<std::string>{"a.txd", "a.txd"}));
  EXPECT_EQ(target[0].Data, fresh.Data);
  EXPECT_EQ(target[1].Data, first.Data);
  EXPECT_EQ(GameLoad(game.Path).Keyed.at("TXD A"), fresh.Data);
  EXPECT_EQ(NamesOf(EntriesOf(game.Source())), std::vector<std::string>{"b.dff"});
}

// ---------------------------------------------------------------------------
// Names and folders.

// A name outside ASCII is a file of that name, and gta.dat's line holds it
// in the code page the game opens its archives in: the system's on Windows,
// where a code page that cannot hold it refuses it; elsewhere (Wine, Proton)
// the code page cannot be known, and only ASCII is taken.
struct TNamedCase {
  const char* Name;      // UTF-8 as typed
  unsigned CodePage;     // the one that holds it
  const char* LineBytes; // its line in that code page, ASCII upper-cased only
};

class NonAsciiNameTest : public ::testing::TestWithParam<TNamedCase> {};

TEST_P(NonAsciiNameTest, IsAFileOfThatNameAndALineInTheGamesCodePage) {
  const TNamedCase& c = GetParam();
  TTempDir dir;
  const TGame game = MakeGame(dir, "game", {{"a.txd", 1}});
  const TGameCodePage cp = GameCodePage();
  TRecordingFeedback feedback;
  if (!cp.Known || cp.Number != c.CodePage) {
    AgeTree(game.Path);
    const auto before = TreeState(game.Path);
    EXPECT_EQ(RunErrorOf([&] { RunSplit(Request(game, {TFileKind::Txd}, c.Name), feedback); }),
              cp.Known ? RunErrorOf(TRunErrorKind::NameNotInCodePage, std::to_string(cp.Number))
                       : RunErrorOf(TRunErrorKind::NameNotAscii, ""));
    EXPECT_EQ(TreeState(game.Path), before);
    return;
  }
  const TSplitResult result = RunSplit(Request(game, {TFileKind::Txd}, c.Name), feedback);
  ASSERT_EQ(result.Outcome, TSplitOutcome::Done);
  EXPECT_EQ(FolderNames(game.Models()), (std::set<std::string>{"gta3.img", c.Name}));
  EXPECT_EQ(GtaDatLines(AsText(ReadBytes(game.GtaDat())))[0], c.LineBytes);
  EXPECT_EQ(feedback.Phases.front(), std::string("Moving ") + c.Name);
}

INSTANTIATE_TEST_SUITE_P(Split, NonAsciiNameTest,
                         ::testing::Values(TNamedCase{"Архив.img", 1251, "IMG MODELS\\\xC0\xF0\xF5\xE8\xE2.IMG"},
                                           TNamedCase{"Café.img", 1252, "IMG MODELS\\CAF\xE9.IMG"}),
                         [](const ::testing::TestParamInfo<TNamedCase>& param) {
                           return "CodePage" + std::to_string(param.param.CodePage);
                         });

TEST(Split, FindsTheGameFilesIgnoringLetterCase) {
  TTempDir dir;
  const TGame stock = MakeGame(dir, "game", {{"a.txd", 1}, {"b.dff", 1}});
  const std::string g = stock.Path;
  std::filesystem::rename(std::filesystem::path(g + "/models/gta3.img"), std::filesystem::path(g + "/models/GTA3.IMG"));
  std::filesystem::rename(std::filesystem::path(g + "/data/gta.dat"), std::filesystem::path(g + "/data/GTA.DAT"));
  std::filesystem::rename(std::filesystem::path(g + "/models"), std::filesystem::path(g + "/Models"));
  std::filesystem::rename(std::filesystem::path(g + "/data"), std::filesystem::path(g + "/DATA"));
  TNullFeedback quiet;
  const TSplitResult result = RunSplit(TSplitRequest{g, "", Ticked({TFileKind::Txd})}, quiet);
  ASSERT_EQ(result.Outcome, TSplitOutcome::Done);
  EXPECT_EQ(AsFoundSpelling(FileNamePart(result.SourcePath)), AsFoundSpelling("GTA3.IMG"));
  std::set<std::string> names;
  for (const auto& n : FolderNames(g + "/Models")) names.insert(AsFoundSpelling(n));
  EXPECT_EQ(names, (std::set<std::string>{AsFoundSpelling("GTA3.IMG"), "gta3_2.img"}));
  EXPECT_EQ(NamesOf(EntriesOf(g + "/Models/GTA3.IMG")), std::vector<std::string>{"b.dff"});
  EXPECT_EQ(NamesOf(EntriesOf(g + "/Models/gta3_2.img")), std::vector<std::string>{"a.txd"});
  EXPECT_EQ(AsText(ReadBytes(g + "/DATA/GTA.DAT")), std::string("IMG MODELS\\GTA3_2.IMG\r\n") + StockGtaDat);
}

TEST(Split, AnEntryNamedLikeAFileBesideTheArchiveDoesNotTouchThatFile) {
  TTempDir dir;
  const TGame game = MakeGame(dir, "game", {{"readme.txd", 1}, {"b.dff", 1}});
  const TBytes mine = AsBytes("the user's own file");
  WriteBytes(game.Models() + "/readme.txd", mine);
  TNullFeedback quiet;
  RunSplit(Request(game), quiet);
  EXPECT_EQ(ReadBytes(game.Models() + "/readme.txd"), mine);
  EXPECT_EQ(FolderNames(game.Models()), (std::set<std::string>{"gta3.img", "gta3_2.img", "readme.txd"}));
}

}  // namespace
}  // namespace brisvane::test
