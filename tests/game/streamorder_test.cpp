// The order every archive Brisvane writes lists its entries in: the game
// registers them as before, and once each entry's data follows the one
// before it, no link of the archive is broken.

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "common/gamefolder.h"
#include "game/registration.h"
#include "game/streamorder.h"

namespace brisvane::test {
namespace {

struct TItem {
  std::string Name;
  std::int32_t Sectors = 1;
  std::int32_t Group = 0;
};

std::vector<TDirEntry> Directory(const std::vector<TItem>& items) {
  std::vector<TDirEntry> entries;
  std::int32_t next = 1;
  for (const TItem& item : items) {
    TDirEntry e;
    e.Name = MakeEntryName(item.Name);
    e.Offset = next;
    e.Size = item.Sectors;
    next += item.Sectors;
    entries.push_back(e);
  }
  return entries;
}

// The directory in Order, each entry's data where the one before it ends.
std::vector<TDirEntry> LaidOut(const std::vector<TDirEntry>& entries, const std::vector<std::int32_t>& order) {
  std::vector<TDirEntry> out;
  std::int32_t next = 1;
  for (const std::int32_t i : order) {
    TDirEntry e = entries[static_cast<std::size_t>(i)];
    e.Offset = next;
    next += e.Size;
    out.push_back(e);
  }
  return out;
}

// Key by key, the name of the entry whose bytes the game streams, and every
// COL RRR SCM entry: what an order must keep.
std::vector<std::string> Streamed(const TGameRegistration& model, const std::vector<const std::vector<TDirEntry>*>& dirs) {
  std::vector<std::string> out;
  for (const TStreamId& id : model.Ids()) {
    if (!id.At) continue;
    const TDirEntry& e = (*dirs[static_cast<std::size_t>(id.At.Archive)])[static_cast<std::size_t>(id.At.Index)];
    out.push_back(std::string(GameKindName(id.Kind)) + " " + id.Key + ": " + std::to_string(id.At.Archive) + " " +
                  EntryName(e));
  }
  std::sort(out.begin(), out.end());
  return out;
}

struct TOrderCase {
  const char* Label;
  std::vector<std::vector<TItem>> Archives;
  std::size_t Ordered;  // the archive whose order is asked for
  std::vector<std::string> Names;  // its entries in the order given back
};

class StreamingOrderTest : public ::testing::TestWithParam<TOrderCase> {};

TEST_P(StreamingOrderTest, RegisteredFirstHeldAfterAndNoBrokenLink) {
  const TOrderCase& c = GetParam();
  std::vector<std::vector<TDirEntry>> archives;
  for (const auto& items : c.Archives) archives.push_back(Directory(items));
  std::vector<const std::vector<TDirEntry>*> dirs;
  for (const auto& a : archives) dirs.push_back(&a);
  const std::vector<std::string> streamed = Streamed(TGameRegistration(dirs), dirs);
  std::vector<std::int32_t> groups;
  for (const TItem& item : c.Archives[c.Ordered]) groups.push_back(item.Group);

  const std::vector<std::int32_t> order = StreamingOrder(dirs, c.Ordered, groups);
  std::vector<std::string> names;
  for (const std::int32_t i : order) names.push_back(c.Archives[c.Ordered][static_cast<std::size_t>(i)].Name);
  EXPECT_EQ(names, c.Names);

  archives[c.Ordered] = LaidOut(archives[c.Ordered], order);
  const TGameRegistration after(dirs);
  EXPECT_EQ(Streamed(after, dirs), streamed);
  EXPECT_EQ(after.BrokenLinks(c.Ordered), 0);
}

INSTANTIATE_TEST_SUITE_P(
    StreamingOrder, StreamingOrderTest,
    ::testing::Values(
        TOrderCase{"HeldTwiceGoesLast", {{{"a.txd"}, {"A.TXD"}, {"b.dff"}, {"a.txd.bak"}, {"c.col"}}}, 0,
                   {"a.txd", "b.dff", "c.col", "A.TXD", "a.txd.bak"}},
        TOrderCase{"GroupsInTheirOrder", {{{"x.txd", 1, 2}, {"y.dff", 1, 0}, {"z.col", 1, 1}, {"Y.DFF", 1, 0}}}, 0,
                   {"y.dff", "z.col", "x.txd", "Y.DFF"}},
        TOrderCase{"NamesTheGameSkipsKeepTheirPlace", {{{"a.txd"}, {"readme.txt"}, {"A.txd"}, {"b.txd"}}}, 0,
                   {"a.txd", "readme.txt", "b.txd", "A.txd"}},
        TOrderCase{"HeldByAnArchiveLoadedBefore", {{{"a.txd"}}, {{"A.TXD"}, {"b.txd"}, {"c.txd"}}}, 1,
                   {"b.txd", "c.txd", "A.TXD"}},
        // Size 0: registered without holding; right before the entry that registers its key again.
        TOrderCase{"SizeZeroBeforeTheEntryThatRegistersAgain",
                   {{{"a.txd", 0}, {"b.txd"}, {"c.txd"}, {"A.TXD", 2}, {"d.txd"}}}, 0,
                   {"b.txd", "c.txd", "a.txd", "A.TXD", "d.txd"}},
        TOrderCase{"SizeZeroFirstWhenALaterArchiveRegistersAgain", {{{"b.txd"}, {"a.txd", 0}, {"c.txd"}}, {{"a.txd"}}}, 0,
                   {"a.txd", "b.txd", "c.txd"}},
        TOrderCase{"ColRrrScmAreNeverHeld", {{{"a.col"}, {"a.col"}, {"s.scm"}, {"S.SCM"}, {"r.rrr"}, {"r.rrr"}}}, 0,
                   {"a.col", "a.col", "s.scm", "S.SCM", "r.rrr", "r.rrr"}}),
    TLabelName());

// Any archive, laid out in that order, streams as before with no broken link
// (but for those through an entry of size 0 a later archive registers again).
TEST(StreamingOrder, KeepsWhatTheGameStreamsAndBreaksNoLinkInAnyArchive) {
  const std::vector<std::string> pool = {"a.txd", "A.TXD", "b.dff", "b.dff.bak", "c.col", "nodes1.dat", "abcde1.dat",
                                         "s.scm", "r.rrr", "x.ipl", "readme", "y.ifp", "hillhse_props_jetty9.dff"};
  std::mt19937 random(7);
  for (int round = 0; round < 400; ++round) {
    SCOPED_TRACE(round);
    std::vector<std::vector<TDirEntry>> archives(1 + random() % 3);
    for (auto& archive : archives) {
      std::vector<TItem> items(random() % 9);
      for (TItem& item : items) {
        item.Name = pool[random() % pool.size()];
        item.Sectors = static_cast<std::int32_t>(random() % 4);  // a quarter of size 0
        item.Group = static_cast<std::int32_t>(random() % 3);
      }
      archive = Directory(items);
    }
    std::vector<const std::vector<TDirEntry>*> dirs;
    for (const auto& a : archives) dirs.push_back(&a);
    const std::size_t ordered = random() % archives.size();
    const std::vector<std::string> streamed = Streamed(TGameRegistration(dirs), dirs);
    const std::vector<std::int32_t> groups(archives[ordered].size(), 0);
    archives[ordered] = LaidOut(archives[ordered], StreamingOrder(dirs, ordered, groups));
    const TGameRegistration after(dirs);
    EXPECT_EQ(Streamed(after, dirs), streamed);
    std::int64_t broken = 0;
    for (const TLink& link : after.Links(ordered)) {
      const bool throughSizeZero = after.Ids()[static_cast<std::size_t>(after.Fate(link.From).Id)].Superseded ||
                                   after.Ids()[static_cast<std::size_t>(after.Fate(link.To).Id)].Superseded;
      if (link.Fault != TLinkFault::None && !(link.Fault == TLinkFault::OtherArchive || throughSizeZero)) ++broken;
    }
    EXPECT_EQ(broken, 0);
  }
}

}  // namespace
}  // namespace brisvane::test
