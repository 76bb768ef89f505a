#pragma once
// The tests' own reference of what the game loads, written from the game's
// code (CStreaming::LoadCdDirectory, CStreaming::RequestModelStream of the PC
// game as publicly reverse-engineered) and apart from the product's model:
// it decodes the directories from the files' bytes itself. Per archive in
// slot order, per entry in directory order:
// - the name field with its 24th byte zeroed; the kind from the three bytes
//   after the first dot (letter case aside); no dot, a dot past byte 20 or
//   another kind: skipped, and the chain starts anew;
// - DFF TXD IPL IFP: keyed by the name before the first dot, letter case
//   aside; DAT by the number read from the field's sixth byte on; COL RRR
//   SCM: a new slot each;
// - a key that holds a size already: skipped, the chain runs past it; else
//   the entry takes the key's place (an entry of size 0 takes it without
//   holding it) and is linked from the entry registered before it;
// - the size streamed: the second 16-bit field when not 0, else the first.
// A link is broken when its successor does not start where its predecessor
// ends in the same archive: a batched read hands it other bytes.
// Only the list of archives in slot order comes from the product
// (GameArchives): which files are loaded is not what this checks.

#include <algorithm>
#include <cstdio>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "common/bytes.h"
#include "game/loader.h"

namespace brisvane::test {

struct TGameLoad {
  // Keyed kinds, "TXD ABC" or "DAT 12": the sectors the game streams for the
  // key; empty for a key only entries of size 0 registered.
  std::map<std::string, TBytes> Keyed;
  // Keys whose bytes come from a removed slot (offset 0): the game would read
  // the archive's own first sectors for them.
  std::set<std::string> FromRemovedSlot;
  // Keyed kinds: the file of the archive the key is registered from.
  std::map<std::string, std::string> KeyedFrom;
  // COL, RRR and SCM: every entry's bytes, per kind, in slot order (removed
  // slots left out).
  std::map<std::string, std::vector<TBytes>> NewSlots;
  // SCM by name (capitals): the first registered, the one the game runs.
  std::map<std::string, TBytes> FirstScript;
  // Per archive of the list: its file (empty when none), its broken links,
  // and those of them that run through an entry of size 0 registered again
  // later (no layout of one archive avoids those).
  std::vector<std::string> Paths;
  std::vector<std::int64_t> BrokenLinks;
  std::vector<std::int64_t> BrokenThroughSizeZero;

  std::int64_t BrokenIn(const std::string& path) const {
    for (std::size_t i = 0; i < Paths.size(); ++i) {
      if (Paths[i] == path) return BrokenLinks[i] - BrokenThroughSizeZero[i];
    }
    return 0;
  }
};

namespace reference {

inline std::uint32_t Le(const TBytes& b, std::size_t at, int n) {
  std::uint32_t v = 0;
  for (int k = n - 1; k >= 0; --k) v = (v << 8) | (at + static_cast<std::size_t>(k) < b.size() ? b[at + static_cast<std::size_t>(k)] : 0u);
  return v;
}

inline char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

struct TInfo {
  std::size_t Archive = 0;
  std::uint32_t Offset = 0;
  std::uint32_t Sectors = 0;
  bool Set = false;
  bool Again = false;  // registered a second time (after an entry of size 0)
  std::int64_t Next = -1;
  std::string Kind;
  std::string Key;
};

}  // namespace reference

// What the game loads from these archive files, in slot order (none: an
// archive without a file).
inline TGameLoad LoadArchives(const std::vector<std::optional<std::string>>& paths) {
  using namespace reference;
  TGameLoad load;
  std::vector<TInfo> ids;
  std::map<std::string, std::size_t> keyed;
  std::vector<TBytes> files(paths.size());
  static const char* const Kinds[] = {"DFF", "TXD", "COL", "IPL", "DAT", "IFP", "RRR", "SCM"};
  const auto bytesOf = [&](std::size_t a, std::uint32_t offset, std::uint32_t sectors) {
    TBytes data(std::size_t{sectors} * 2048, 0);
    const std::size_t from = std::size_t{offset} * 2048;
    for (std::size_t k = 0; k < data.size() && from + k < files[a].size(); ++k) data[k] = files[a][from + k];
    return data;
  };
  for (std::size_t a = 0; a < paths.size(); ++a) {
    load.Paths.push_back(paths[a] ? *paths[a] : std::string());
    if (!paths[a]) continue;
    files[a] = ReadBytes(*paths[a]);
    const TBytes& f = files[a];
    const std::uint32_t count = Le(f, 4, 4);
    std::int64_t previous = -1;
    for (std::uint32_t i = 0; i < count && 8 + 32 * std::size_t{i} + 32 <= f.size(); ++i) {
      const std::size_t at = 8 + 32 * std::size_t{i};
      const std::uint32_t offset = Le(f, at, 4);
      const std::uint32_t first = Le(f, at + 4, 2);
      const std::uint32_t second = Le(f, at + 6, 2);
      const std::uint32_t sectors = second != 0 ? second : first;
      char name[24];
      for (int k = 0; k < 24; ++k) name[k] = static_cast<char>(f[at + 8 + static_cast<std::size_t>(k)]);
      name[23] = 0;
      char* dot = std::find(name, name + 24, '.');
      const auto length = static_cast<std::size_t>(std::find(name, name + 24, '\0') - name);
      if (dot >= name + length || dot - name > 20) {
        previous = -1;
        continue;
      }
      std::string kind;
      for (const char* k : Kinds) {
        if (Upper(dot[1]) == k[0] && Upper(dot[2]) == k[1] && Upper(dot[3]) == k[2]) kind = k;
      }
      if (kind.empty()) {
        previous = -1;
        continue;
      }
      *dot = 0;
      std::string stem;
      for (const char* c = name; *c != 0; ++c) stem += Upper(*c);
      std::string key;
      if (kind == "DAT") {
        int number = 0;
        // The first five bytes are not looked at.
        key = std::sscanf(name + 5, "%d", &number) == 1 ? "DAT " + std::to_string(number) : "DAT ?";
      } else if (kind != "COL" && kind != "RRR" && kind != "SCM") {
        key = kind + " " + stem;
      }
      std::size_t id;
      if (!key.empty() && keyed.count(key) != 0) {
        id = keyed[key];
      } else {
        id = ids.size();
        ids.push_back({});
        ids[id].Kind = kind;
        ids[id].Key = key.empty() ? stem : key;
        if (!key.empty()) keyed[key] = id;
      }
      TInfo& info = ids[id];
      if (info.Set && info.Sectors != 0) continue;  // held already: the chain runs past it
      if (info.Set) info.Again = true;
      info.Set = true;
      info.Archive = a;
      info.Offset = offset;
      info.Sectors = sectors;
      if (previous >= 0) ids[static_cast<std::size_t>(previous)].Next = static_cast<std::int64_t>(id);
      previous = static_cast<std::int64_t>(id);
      // A removed slot's "bytes" are the archive's first sectors: the runs drop such slots.
      if ((kind == "COL" || kind == "RRR" || kind == "SCM") && !(offset == 0 && sectors != 0)) {
        load.NewSlots[kind].push_back(bytesOf(a, offset, sectors));
        if (kind == "SCM" && load.FirstScript.count(stem) == 0) load.FirstScript[stem] = bytesOf(a, offset, sectors);
      }
    }
  }
  load.BrokenLinks.assign(paths.size(), 0);
  load.BrokenThroughSizeZero.assign(paths.size(), 0);
  for (std::size_t id = 0; id < ids.size(); ++id) {
    const TInfo& info = ids[id];
    if (!info.Kind.empty() && info.Kind != "COL" && info.Kind != "RRR" && info.Kind != "SCM") {
      load.Keyed[info.Key] = bytesOf(info.Archive, info.Offset, info.Sectors);
      load.KeyedFrom[info.Key] = load.Paths[info.Archive];
      if (info.Offset == 0 && info.Sectors != 0) load.FromRemovedSlot.insert(info.Key);
    }
    if (info.Next < 0 || static_cast<std::size_t>(info.Next) == id) continue;  // a batch never takes its first again
    const TInfo& next = ids[static_cast<std::size_t>(info.Next)];
    if (next.Archive == info.Archive && next.Offset == info.Offset + info.Sectors) continue;
    ++load.BrokenLinks[info.Archive];
    if (info.Again || next.Again) ++load.BrokenThroughSizeZero[info.Archive];
  }
  return load;
}

// What the game loads from a game folder: its archives as GameArchives lists
// them (player.img aside, whose directory the clothes have to themselves).
inline TGameLoad GameLoad(const std::string& gamePath) {
  std::vector<std::optional<std::string>> paths;
  for (const TGameArchive& archive : GameArchives(gamePath)) {
    if (archive.Loaded && archive.Registers) paths.push_back(archive.Path);
  }
  return LoadArchives(paths);
}

// What a comparison of two loads lets pass.
struct TLoadLeeway {
  // A COL, RRR or SCM entry loaded twice with the same bytes counts as the
  // same (a run killed between its two file replacements leaves them so).
  bool Duplicates = false;
  // Keys, and COL RRR SCM entries, After registers that Before did not (a
  // split registering an archive that exists already shows its entries).
  bool Shown = false;
};

// What changed for the game from Before to After: empty when nothing did.
// Keys Before read from a removed slot may change (the runs drop such
// slots, and the game then finds the real entry).
inline std::string LoadDifference(const TGameLoad& before, const TGameLoad& after, TLoadLeeway leeway = {}) {
  for (const auto& [key, bytes] : before.Keyed) {
    if (before.FromRemovedSlot.count(key) != 0) continue;
    const auto found = after.Keyed.find(key);
    if (found == after.Keyed.end()) return key + " is no longer registered";
    if (found->second != bytes) return key + " is streamed with other bytes";
  }
  for (const auto& [key, bytes] : after.Keyed) {
    if (!leeway.Shown && before.Keyed.count(key) == 0) return key + " is registered, and was not";
  }
  std::set<std::string> kinds;
  for (const auto& [kind, all] : before.NewSlots) kinds.insert(kind);
  for (const auto& [kind, all] : after.NewSlots) kinds.insert(kind);
  for (const std::string& kind : kinds) {
    std::vector<TBytes> b = before.NewSlots.count(kind) ? before.NewSlots.at(kind) : std::vector<TBytes>();
    std::vector<TBytes> a = after.NewSlots.count(kind) ? after.NewSlots.at(kind) : std::vector<TBytes>();
    // Compared byte by byte: GCC 12 misjudges the memcmp that std::vector's
    // own order inlines in an optimised build (-Wstringop-overread).
    const auto less = [](const TBytes& x, const TBytes& y) {
      return std::lexicographical_compare(x.begin(), x.end(), y.begin(), y.end(),
                                          [](std::uint8_t p, std::uint8_t q) { return p < q; });
    };
    std::sort(b.begin(), b.end(), less);
    std::sort(a.begin(), a.end(), less);
    if (leeway.Duplicates) {
      b.erase(std::unique(b.begin(), b.end()), b.end());
      a.erase(std::unique(a.begin(), a.end()), a.end());
    }
    const bool same = leeway.Shown ? std::includes(a.begin(), a.end(), b.begin(), b.end(), less) : a == b;
    if (!same) {
      return kind + " entries are loaded otherwise (" + std::to_string(b.size()) + " before, " +
             std::to_string(a.size()) + " after)";
    }
  }
  for (const auto& [name, bytes] : before.FirstScript) {
    const auto found = after.FirstScript.find(name);
    if (found == after.FirstScript.end() || found->second != bytes) return "SCM " + name + " is another entry now";
  }
  if (!leeway.Shown && after.FirstScript.size() != before.FirstScript.size()) return "another SCM name is loaded";
  return {};
}

// What changed in the links from Before to After: empty when every archive
// in Written has no broken link and every other archive the game loads has
// as many as before (a run leaves them as they were). An archive a run did
// not write may link otherwise where it now registers a key that Before read
// from a removed slot of another archive: the runs drop such slots, and the
// game then finds that archive's own entry in its place in the chain.
inline std::string LinksDifference(const TGameLoad& before, const TGameLoad& after,
                                   const std::vector<std::string>& written) {
  const auto takesARemovedSlotsKey = [&](const std::string& path) {
    for (const std::string& key : before.FromRemovedSlot) {
      const auto from = after.KeyedFrom.find(key);
      if (from != after.KeyedFrom.end() && from->second == path && before.KeyedFrom.at(key) != path) return true;
    }
    return false;
  };
  for (const std::string& path : after.Paths) {
    if (path.empty()) continue;
    const std::int64_t broken = after.BrokenIn(path);
    if (std::find(written.begin(), written.end(), path) != written.end()) {
      if (broken != 0) return path + " has " + std::to_string(broken) + " broken links";
    } else if (broken != before.BrokenIn(path) && !takesARemovedSlotsKey(path)) {
      return path + " has " + std::to_string(broken) + " broken links, and had " +
             std::to_string(before.BrokenIn(path));
    }
  }
  return {};
}

}  // namespace brisvane::test
