#pragma once
// Fixture game folders for the split tests: a models/gta3.img built byte by
// byte (names in any letter case, entries of Size 0, 24-byte names), a
// data/gta.dat of given bytes, and readers that take archives apart again
// without the library.

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "archive/apifilestream.h"
#include "archive/imgformat.h"
#include "common/testutil.h"
#include "split/split.h"

namespace brisvane::test {

struct TFixtureEntry {
  std::string Name;         // raw bytes, at most 24
  std::int32_t Sectors = 1;  // 0 gives an entry of Size 0
  bool Removed = false;      // a removed slot as other tools leave it: Offset 0, Size Sectors, no data
};

// An archive image: the smallest directory area, then each entry's data in
// directory order, filled with Pattern(.., Seed + index).
inline TBytes BuildImage(const std::vector<TFixtureEntry>& entries, std::uint32_t seed = 1) {
  const std::int64_t dirBytes = HeaderSize + std::int64_t{DirEntrySize} * static_cast<std::int64_t>(entries.size());
  std::int64_t next = SectorsFor(dirBytes);
  std::int64_t total = next;
  for (const auto& e : entries) total += e.Removed ? 0 : e.Sectors;
  TBytes image(static_cast<std::size_t>(total * SectorSize), 0);
  const THeaderBytes h = EncodeHeader({IMGMagic, static_cast<std::int32_t>(entries.size())});
  std::copy(h.begin(), h.end(), image.begin());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    TDirEntry d;
    d.Offset = entries[i].Removed ? 0 : static_cast<std::int32_t>(next);
    d.Size = entries[i].Sectors;
    d.Name = MakeEntryName(entries[i].Name);
    const TEntryBytes eb = EncodeEntry(d);
    std::copy(eb.begin(), eb.end(), image.begin() + static_cast<std::ptrdiff_t>(HeaderSize + DirEntrySize * i));
    if (entries[i].Removed) continue;
    const TBytes data = Pattern(static_cast<std::size_t>(d.Size) * SectorSize, seed + static_cast<std::uint32_t>(i));
    std::copy(data.begin(), data.end(), image.begin() + static_cast<std::ptrdiff_t>(next * SectorSize));
    next += d.Size;
  }
  return image;
}

// One entry of an archive file as stored: its name field's text and its data.
struct TStoredEntry {
  std::string Name;
  std::int32_t Offset = 0;
  std::int32_t Size = 0;
  TBytes Data;
};

// Every slot of an archive image; a removed slot (Offset 0) comes with no data.
inline std::vector<TStoredEntry> EntriesOfImage(const TBytes& file) {
  std::vector<TStoredEntry> out;
  const TIMGHeader header = DecodeHeader(file.data());
  for (std::int32_t i = 0; i < header.Count; ++i) {
    const TDirEntry e = DecodeEntry(file.data() + HeaderSize + DirEntrySize * i);
    TStoredEntry s{EntryName(e), e.Offset, e.Size, {}};
    if (e.Offset == 0) {
      out.push_back(std::move(s));
      continue;
    }
    const auto from = static_cast<std::ptrdiff_t>(std::int64_t{e.Offset} * SectorSize);
    s.Data.assign(file.begin() + from, file.begin() + from + static_cast<std::ptrdiff_t>(e.Size) * SectorSize);
    out.push_back(std::move(s));
  }
  return out;
}

inline std::vector<TStoredEntry> EntriesOf(const std::string& path) { return EntriesOfImage(ReadBytes(path)); }

inline std::vector<std::string> NamesOf(const std::vector<TStoredEntry>& entries) {
  std::vector<std::string> names;
  for (const auto& e : entries) names.push_back(e.Name);
  return names;
}

inline TBytes AsBytes(const std::string& text) { return TBytes(text.begin(), text.end()); }
inline std::string AsText(const TBytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

inline bool Exists(const std::string& path) { return std::filesystem::exists(std::filesystem::path(path)); }

inline constexpr const char* StockGtaDat = "IMG MODELS\\GTA_INT.IMG\r\nIDE DATA\\MAPS\\GENERIC.IDE\r\n";

// A game folder: <root>/<name>/models/gta3.img and <root>/<name>/data/gta.dat.
struct TGame {
  std::string Path;
  std::string Models() const { return Path + "/models"; }
  std::string Source() const { return Path + "/models/gta3.img"; }
  std::string Target(const std::string& name = DefaultArchiveName) const { return Path + "/models/" + name; }
  std::string GtaDat() const { return Path + "/data/gta.dat"; }
};

inline TGame MakeGame(const TTempDir& dir, const std::string& name, const std::vector<TFixtureEntry>& entries,
                      const std::string& gtaDat = StockGtaDat, std::uint32_t seed = 1) {
  TGame game{(dir.Path() / name).string()};
  std::filesystem::create_directories(std::filesystem::path(game.Models()));
  std::filesystem::create_directories(std::filesystem::path(game.Path + "/data"));
  WriteBytes(game.Source(), BuildImage(entries, seed));
  WriteBytes(game.GtaDat(), AsBytes(gtaDat));
  return game;
}

inline std::function<bool(TFileKind)> Ticked(std::initializer_list<TFileKind> kinds) {
  std::set<TFileKind> set(kinds);
  return [set](TFileKind k) { return set.count(k) != 0; };
}

inline TSplitRequest Request(const TGame& game, std::initializer_list<TFileKind> kinds = {TFileKind::Txd},
                             const std::string& name = DefaultArchiveName) {
  return TSplitRequest{game.Path, name, Ticked(kinds)};
}

// A path found by a lookup that ignores ASCII case: on Windows the file system
// itself ignores case, so the exact spelling asked for is found first.
inline std::string AsFoundSpelling(const std::string& path) {
#ifdef _WIN32
  return LowerAscii(path);
#else
  return path;
#endif
}

// Names the cases of a parameterized test after their Label.
struct TLabelName {
  template <class TParam>
  std::string operator()(const ::testing::TestParamInfo<TParam>& info) const {
    return info.param.Label;
  }
};

// The system's code for a full disk, as the library reports it.
#ifdef _WIN32
inline constexpr int DiskFullCode = 112;  // ERROR_DISK_FULL
#else
inline constexpr int DiskFullCode = ENOSPC;
#endif

// Clears the library's fault hook when the test ends, however it ends.
struct TFaultHookGuard {
  ~TFaultHookGuard() { SetIOFaultHook(nullptr); }
};

}  // namespace brisvane::test
