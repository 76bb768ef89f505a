// The model of the game's registration, one row per rule of the game's code:
// what it does with each entry (skipped and why, registered under which key,
// held already by which entry) and the chain it builds, with its faults.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/gamefolder.h"
#include "game/registration.h"

namespace brisvane::test {
namespace {

// An entry as a directory holds it: name, offset and the raw size field (the
// second 16-bit field in the high half).
struct TRow {
  std::string Name;
  std::int32_t Offset;
  std::int32_t Size = 1;
};

std::vector<TDirEntry> Directory(const std::vector<TRow>& rows) {
  std::vector<TDirEntry> entries;
  for (const TRow& r : rows) {
    TEntryBytes bytes{};
    WriteLE32(bytes.data(), static_cast<std::uint32_t>(r.Offset));
    WriteLE32(bytes.data() + 4, static_cast<std::uint32_t>(r.Size));
    const auto name = MakeEntryName(r.Name);
    std::copy(name.begin(), name.end(), bytes.begin() + 8);
    entries.push_back(DecodeEntry(bytes.data()));  // as the archive library reads it
  }
  return entries;
}

std::string At(TEntryRef ref) { return std::to_string(ref.Archive) + ":" + std::to_string(ref.Index); }

// Each entry: "R TXD ABC 2" (registered: kind, key, sectors streamed), "H 0:1"
// (held already by that entry), "S why"; a registered entry of size 0 whose
// key a later entry registers again adds "over by A:I".
std::vector<std::string> Fates(const TGameRegistration& model, const std::vector<std::vector<TDirEntry>>& archives) {
  std::vector<std::string> out;
  for (std::size_t a = 0; a < archives.size(); ++a) {
    for (std::size_t i = 0; i < archives[a].size(); ++i) {
      const TEntryRef ref{static_cast<std::int32_t>(a), static_cast<std::int32_t>(i)};
      const TEntryFate& fate = model.Fate(ref);
      std::string text;
      switch (fate.Fate) {
        case TFate::Skipped: {
          const char* why[] = {"", "no dot", "dot past 20", "unknown kind"};
          text = std::string("S ") + why[static_cast<int>(fate.Skip)];
          break;
        }
        case TFate::HeldAlready: text = "H " + At(*model.HeldBy(ref)); break;
        case TFate::Registered: {
          const TStreamId& id = model.Ids()[static_cast<std::size_t>(fate.Id)];
          text = "R " + std::string(GameKindName(fate.Kind)) + " " + id.Key + " " + std::to_string(fate.Sectors);
          if (const auto by = model.HeldBy(ref)) text += " over by " + At(*by);
          break;
        }
      }
      out.push_back(text);
    }
  }
  return out;
}

// Every link of every archive: "0:1>0:2" and its fault, with the entries held
// already between the two.
std::vector<std::string> Links(const TGameRegistration& model) {
  std::vector<std::string> out;
  for (std::size_t a = 0; a < model.ArchiveCount(); ++a) {
    for (const TLink& link : model.Links(a)) {
      const char* fault[] = {"", " gap", " overlap", " behind", " other archive"};
      std::string text = At(link.From) + ">" + At(link.To) + fault[static_cast<int>(link.Fault)];
      for (const std::int32_t held : link.HeldBetween) text += " past " + std::to_string(held);
      out.push_back(text);
    }
  }
  return out;
}

struct TRuleCase {
  const char* Label;
  std::vector<std::vector<TRow>> Archives;
  std::vector<std::string> Fates;
  std::vector<std::string> Links;
};

class RegistrationTest : public ::testing::TestWithParam<TRuleCase> {};

TEST_P(RegistrationTest, FollowsTheGamesRule) {
  const TRuleCase& c = GetParam();
  std::vector<std::vector<TDirEntry>> archives;
  for (const auto& rows : c.Archives) archives.push_back(Directory(rows));
  std::vector<const std::vector<TDirEntry>*> directories;
  for (const auto& entries : archives) directories.push_back(&entries);
  const TGameRegistration model(directories);
  EXPECT_EQ(Fates(model, archives), c.Fates);
  EXPECT_EQ(Links(model), c.Links);
}

INSTANTIATE_TEST_SUITE_P(
    Registration, RegistrationTest,
    ::testing::Values(
        // The kind comes from the first dot: abc.dff.bak is model abc.
        TRuleCase{"FirstDot",
                  {{{"abc.dff.bak", 1}, {"x.y.txd", 2}, {"b.txd", 3}}},
                  {"R DFF ABC 1", "S unknown kind", "R TXD B 1"},
                  {}},
        // The 24th byte is zeroed: the dot at byte 20 leaves "df" and a zero.
        TRuleCase{"NameFillsAll24Bytes",
                  {{{"a.txd", 1}, {"hillhse_props_jetty9.dff", 2}, {"b.txd", 3}}},
                  {"R TXD A 1", "S unknown kind", "R TXD B 1"},
                  {}},
        TRuleCase{"DotPastByte20",
                  {{{"a.txd", 1}, {"abcdefghijklmnopqrstu.txd", 2}, {"abcdefghijklmnopqrs.txd", 3}}},
                  {"R TXD A 1", "S dot past 20", "R TXD ABCDEFGHIJKLMNOPQRS 1"},
                  {}},
        TRuleCase{"UnknownKindOrNoDotStartsTheChainAnew",
                  {{{"a.txd", 1}, {"readme.txt", 2}, {"b.txd", 3}, {"noext", 4}, {"c.txd", 5}, {"d.dffx", 6}}},
                  {"R TXD A 1", "S unknown kind", "R TXD B 1", "S no dot", "R TXD C 1", "R DFF D 1"},
                  {"0:4>0:5"}},
        TRuleCase{"KindLetterCaseAside",
                  {{{"A.TXD", 1}, {"b.Dff", 2}, {"c.iPl", 3}, {"d.IFP", 4}}},
                  {"R TXD A 1", "R DFF B 1", "R IPL C 1", "R IFP D 1"},
                  {"0:0>0:1", "0:1>0:2", "0:2>0:3"}},
        // Held already: skipped, the chain runs past it, its data sits between the two.
        TRuleCase{"HeldTwiceInOneArchive",
                  {{{"a.txd", 1}, {"b.dff", 2}, {"A.TXD", 3}, {"c.txd", 4}}},
                  {"R TXD A 1", "R DFF B 1", "H 0:0", "R TXD C 1"},
                  {"0:0>0:1", "0:1>0:3 gap past 2"}},
        TRuleCase{"HeldByAnArchiveLoadedBefore",
                  {{{"a.txd", 1}}, {{"a.txd", 1}, {"b.txd", 2}}},
                  {"R TXD A 1", "H 0:0", "R TXD B 1"},
                  {}},
        // Size 0: registered and linked, but a later entry of its key registers again.
        TRuleCase{"SizeZero",
                  {{{"a.txd", 1, 0}, {"b.txd", 1}, {"A.txd", 2, 2}, {"c.dff", 4, 0}, {"d.dff", 4}}},
                  {"R TXD A 0 over by 0:2", "R TXD B 1", "R TXD A 2", "R DFF C 0", "R DFF D 1"},
                  // a's id moved to A.txd, whose successor is then c.dff.
                  {"0:1>0:2", "0:2>0:3", "0:3>0:4"}},
        TRuleCase{"SizeZeroRegisteredAgainInALaterArchive",
                  {{{"a.txd", 1, 0}, {"b.txd", 1}}, {{"a.txd", 1, 1}}},
                  {"R TXD A 0 over by 1:0", "R TXD B 1", "R TXD A 1"},
                  {"1:0>0:1 other archive"}},
        // The second size field, when not 0, is the size streamed.
        TRuleCase{"SecondSizeField",
                  {{{"a.txd", 1, 1 | (3 << 16)}, {"b.txd", 4}, {"c.txd", 5, 2}}},
                  {"R TXD A 3", "R TXD B 1", "R TXD C 2"},
                  {"0:0>0:1", "0:1>0:2"}},
        // COL, RRR and SCM: a new slot for every entry, names held twice included.
        TRuleCase{"ColTakesANewSlotEachTime",
                  {{{"a.col", 1}, {"A.COL", 2}, {"b.txd", 3}}, {{"a.col", 1}}},
                  {"R COL A 1", "R COL A 1", "R TXD B 1", "R COL A 1"},
                  {"0:0>0:1", "0:1>0:2"}},
        TRuleCase{"RrrTakesANewSlotEachTime",
                  {{{"carrec1.rrr", 1}, {"CARREC1.RRR", 2}, {"carrec2.rrr", 3}}, {{"carrec1.rrr", 1}}},
                  {"R RRR CARREC1 1", "R RRR CARREC1 1", "R RRR CARREC2 1", "R RRR CARREC1 1"},
                  {"0:0>0:1", "0:1>0:2"}},
        TRuleCase{"ScmTakesANewSlotEachTime",
                  {{{"s.scm", 1}, {"S.scm", 2}, {"t.scm", 3}}, {{"s.scm", 1}}},
                  {"R SCM S 1", "R SCM S 1", "R SCM T 1", "R SCM S 1"},
                  {"0:0>0:1", "0:1>0:2"}},
        // DAT: the number from the sixth byte on; the first five are not looked at.
        TRuleCase{"NodesNN",
                  {{{"nodes12.dat", 1}, {"abcde12.dat", 2}, {"NODES7.DAT", 3}, {"nodes.dat", 4}, {"x.dat", 5}}},
                  {"R DAT 12 1", "H 0:0", "R DAT 7 1", "R DAT ? 1", "H 0:3"},
                  {"0:0>0:2 gap past 1", "0:2>0:3"}},
        // The game does not look at the offset: a removed slot is registered, and read from sector 0.
        TRuleCase{"RemovedSlot",
                  {{{"a.txd", 0, 2}, {"b.txd", 1}, {"A.txd", 3}}},
                  {"R TXD A 2", "R TXD B 1", "H 0:0"},
                  {"0:0>0:1 overlap"}},
        TRuleCase{"LinkFaults",
                  {{{"a.txd", 5, 2}, {"b.txd", 6}, {"c.txd", 2}, {"d.txd", 10}}},
                  {"R TXD A 2", "R TXD B 1", "R TXD C 1", "R TXD D 1"},
                  {"0:0>0:1 overlap", "0:1>0:2 behind", "0:2>0:3 gap"}}),
    TLabelName());

// Names the game reads otherwise than they look, and why.
TEST(NameNotes, SayWhereTheGameReadsANameOtherwise) {
  struct TCase {
    std::string Name;
    std::vector<TNameNote> Notes;
    std::string Read;
  };
  using N = TNameNote;
  for (const TCase& c : std::vector<TCase>{
           {"abc.dff", {}, "abc.dff"},
           {"abc.dff.bak", {N::FirstDot}, "abc.dff.bak"},
           {"abc.txd.TXD", {}, "abc.txd.TXD"},
           {"a.b.txd", {N::FirstDot}, "a.b.txd"},
           {"abc.dffx", {N::KindPrefix}, "abc.dffx"},
           {"hillhse_props_jetty9.dff", {N::LastByteDropped}, "hillhse_props_jetty9.df"},
           {"abcdefghijklmnopq.txdxxx", {N::KindPrefix}, "abcdefghijklmnopq.txdxx"},  // the 24th byte changes nothing
           {"nodes12.dat", {}, "nodes12.dat"},
           {"abcde12.dat", {N::DatNumber}, "abcde12.dat"},
           {"nodes.dat", {N::DatNoNumber}, "nodes.dat"},
           {"nodes64.dat", {N::DatOutOfRange}, "nodes64.dat"},
           {"nodes-1.dat", {N::DatOutOfRange}, "nodes-1.dat"},
       }) {
    SCOPED_TRACE(c.Name);
    TDirEntry e;
    e.Name = MakeEntryName(c.Name);
    const TNameReading reading = ReadEntryName(e);
    EXPECT_EQ(reading.Read, c.Read);
    EXPECT_EQ(NameNotes(reading), c.Notes);
  }
  // The number is read wherever the sixth byte lies, past the dot too.
  TDirEntry e;
  e.Name = MakeEntryName("n.dat12");
  EXPECT_EQ(ReadEntryName(e).Number, 12);
}

TEST(StreamingBuffer, IsSizedFromTheFirstSizeFieldOfEveryEntry) {
  const std::vector<TDirEntry> a = Directory({{"a.txd", 1, 7}, {"skipped", 9, 12}});
  const std::vector<TDirEntry> b = Directory({{"b.txd", 1, 2 | (40 << 16)}});
  const TGameRegistration model({&a, &b, nullptr});
  EXPECT_EQ(model.BufferSectors(), 12);
  EXPECT_EQ(model.Fates(2).size(), 0u);
  EXPECT_EQ(model.Fate({1, 0}).Sectors, 40);
}

}  // namespace
}  // namespace brisvane::test
