// brisvane-gen: lays out a game folder for benchmarks. models/gta3.img gets
// exactly the layout of a table (offset in sectors, file size in bytes and
// name of each entry), filled with pseudo-random bytes, data/gta.dat a few
// lines of the usual kinds, and the IDE files it names an objs line for each
// DFF of the archive, as many as the game has model ids for (the rest are
// models without a definition, as in a game modded past them). The same
// table, seed and scale always give the same bytes.
//
// --scale below 1 keeps the first part of the table; above 1 it repeats the
// table under new names, as a modded archive holds tens of thousands more
// entries. Either way the entries are packed anew behind the smallest
// directory. An archive that would pass --max-bytes (1.9 GiB, below the
// format's 2 GiB) is packed anew with every entry shrunk in proportion.
// --damage N then replaces every Nth entry as IMG editors replace one: its
// data appended at the end of the archive, its old sectors left as a gap
// (the damage tidy mends).

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <numeric>
#include <sstream>
#include <stdexcept>
#include <string>
#include <unordered_set>
#include <vector>

#include "archive/imgformat.h"

namespace {

using namespace brisvane;

constexpr std::size_t BufferSize = 1 << 20;
constexpr std::size_t MaxNameLength = NameSize - 1;  // the name field keeps its terminating zero
constexpr std::int64_t DefaultMaxBytes = (std::int64_t{19} << 30) / 10;  // 1.9 GiB

struct TRow {
  std::int64_t Offset = 0;  // sectors
  std::int64_t Bytes = 0;   // the file's own length
  std::string Name;
};

std::vector<TRow> ReadLayout(const std::string& path) {
  std::ifstream in(path);
  if (!in) throw std::runtime_error("cannot read " + path + ": " + std::strerror(errno));
  std::vector<TRow> rows;
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#' || line.rfind("offset_sectors", 0) == 0) continue;
    std::istringstream fields(line);
    TRow row;
    std::string offset, bytes;
    if (!std::getline(fields, offset, '\t') || !std::getline(fields, bytes, '\t') || !std::getline(fields, row.Name)) {
      throw std::runtime_error(path + ":" + std::to_string(number) + ": expected three tab-separated fields");
    }
    row.Offset = std::stoll(offset);
    row.Bytes = std::stoll(bytes);
    if (row.Offset <= 0 || row.Bytes < 0 || row.Name.empty()) {
      throw std::runtime_error(path + ":" + std::to_string(number) + ": bad entry");
    }
    rows.push_back(std::move(row));
  }
  if (rows.empty()) throw std::runtime_error(path + ": no entries");
  return rows;
}

std::int64_t DirectorySectors(std::size_t count) {
  return SectorsFor(DirectoryEnd(static_cast<std::int64_t>(count)));
}

// Packs the entries one after another in table order behind the smallest
// directory area.
void Repack(std::vector<TRow>& rows) {
  std::int64_t next = DirectorySectors(rows.size());
  for (TRow& r : rows) {
    r.Offset = next;
    next += SectorsFor(r.Bytes);
  }
}

// Every Nth entry replaced as IMG editors replace one: its new data appended
// at the end of the archive, its old sectors left behind, unused.
void AppendReplaced(std::vector<TRow>& rows, std::size_t every) {
  std::int64_t end = 0;
  for (const TRow& r : rows) end = std::max(end, r.Offset + SectorsFor(r.Bytes));
  for (std::size_t i = every - 1; i < rows.size(); i += every) {
    rows[i].Offset = end;
    end += SectorsFor(rows[i].Bytes);
  }
}

std::string Base36(std::size_t n) {
  std::string digits;
  do {
    digits.insert(digits.begin(), "0123456789abcdefghijklmnopqrstuvwxyz"[n % 36]);
    n /= 36;
  } while (n > 0);
  return digits;
}

// The name of the entry at place `serial` of a repeated table: the original's
// name with "~" and the serial in base 36 before its extension, the stem cut
// short where the name would not fit. Two serials never give the same name.
std::string RepeatedName(const std::string& name, std::size_t serial) {
  const std::size_t dot = name.rfind('.');
  const std::string extension = dot == std::string::npos ? std::string() : name.substr(dot);
  const std::string mark = "~" + Base36(serial);
  std::string stem = name.substr(0, name.size() - extension.size());
  const std::size_t room = MaxNameLength - std::min(MaxNameLength, mark.size() + extension.size());
  if (stem.size() > room) stem.resize(room);
  return stem + mark + extension;
}

// Repeats the table until it has `count` entries, each copy under new names
// and with the sizes of the original.
void Repeat(std::vector<TRow>& rows, std::size_t count) {
  const std::size_t original = rows.size();
  rows.reserve(count);
  for (std::size_t i = original; i < count; ++i) {
    TRow copy = rows[i % original];
    copy.Name = RepeatedName(copy.Name, i);
    rows.push_back(std::move(copy));
  }
}

void CheckNamesUnique(const std::vector<TRow>& rows) {
  std::unordered_set<std::string> seen;
  for (const TRow& r : rows) {
    std::string key = r.Name;
    for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (!seen.insert(std::move(key)).second) throw std::runtime_error("the name " + r.Name + " occurs twice");
  }
}

std::int64_t PackedBytes(const std::vector<TRow>& rows, double factor) {
  std::int64_t sectors = DirectorySectors(rows.size());
  for (const TRow& r : rows) {
    const auto bytes = static_cast<std::int64_t>(static_cast<double>(r.Bytes) * factor);
    sectors += SectorsFor(r.Bytes > 0 ? std::max<std::int64_t>(1, bytes) : 0);
  }
  return sectors * SectorSize;
}

// Shrinks every entry by the largest common factor that packs the archive
// into maxBytes (each entry keeps at least one byte); returns the factor.
double FitInto(std::vector<TRow>& rows, std::int64_t maxBytes) {
  if (PackedBytes(rows, 0.0) > maxBytes) {
    throw std::runtime_error(std::to_string(rows.size()) + " entries do not fit in " + std::to_string(maxBytes) +
                             " bytes even at one sector each");
  }
  double fits = 0.0;
  double tooLarge = 1.0;
  for (int step = 0; step < 60; ++step) {
    const double middle = (fits + tooLarge) / 2;
    (PackedBytes(rows, middle) <= maxBytes ? fits : tooLarge) = middle;
  }
  for (TRow& r : rows) {
    if (r.Bytes > 0) r.Bytes = std::max<std::int64_t>(1, static_cast<std::int64_t>(static_cast<double>(r.Bytes) * fits));
  }
  return fits;
}

// Refuses a table whose directory would run into data or whose data overlaps.
void CheckLayout(const std::vector<TRow>& rows, const std::vector<std::size_t>& dataOrder) {
  const std::int64_t directoryEnd = DirectoryEnd(static_cast<std::int64_t>(rows.size()));
  std::int64_t end = SectorsFor(directoryEnd);
  if (directoryEnd > rows[dataOrder.front()].Offset * SectorSize) {
    throw std::runtime_error("the directory runs into the data of " + rows[dataOrder.front()].Name);
  }
  for (std::size_t i : dataOrder) {
    if (rows[i].Offset < end) throw std::runtime_error("the data of " + rows[i].Name + " overlaps the entry before");
    end = rows[i].Offset + SectorsFor(rows[i].Bytes);
  }
  if (end >= MaxArchiveSectors) throw std::runtime_error("the archive would reach 2 GiB");
}

std::uint64_t SplitMix64(std::uint64_t& state) {
  std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// Sequential output through a 1 MiB buffer.
class TWriter {
 public:
  explicit TWriter(const std::string& path) : FPath(path), FBuffer(BufferSize) {
    FFile = std::fopen(path.c_str(), "wb");
    if (!FFile) throw std::runtime_error("cannot create " + path + ": " + std::strerror(errno));
  }
  ~TWriter() {
    if (FFile) std::fclose(FFile);
  }
  TWriter(const TWriter&) = delete;
  TWriter& operator=(const TWriter&) = delete;

  std::int64_t Position() const { return FWritten + static_cast<std::int64_t>(FUsed); }

  void Bytes(const void* data, std::size_t length) {
    const auto* p = static_cast<const std::uint8_t*>(data);
    while (length > 0) {
      const std::size_t n = std::min(length, FBuffer.size() - FUsed);
      std::memcpy(FBuffer.data() + FUsed, p, n);
      Advance(n);
      p += n;
      length -= n;
    }
  }

  void Zeros(std::int64_t length) {
    while (length > 0) {
      const std::size_t n = std::min(static_cast<std::size_t>(length), FBuffer.size() - FUsed);
      std::memset(FBuffer.data() + FUsed, 0, n);
      Advance(n);
      length -= static_cast<std::int64_t>(n);
    }
  }

  // Length bytes from the generator, eight at a time.
  void Random(std::int64_t length, std::uint64_t state) {
    while (length > 0) {
      const std::size_t n = std::min(static_cast<std::size_t>(length), FBuffer.size() - FUsed);
      std::uint8_t* out = FBuffer.data() + FUsed;
      std::size_t k = 0;
      for (; k + 8 <= n; k += 8) {
        const std::uint64_t word = SplitMix64(state);
        std::memcpy(out + k, &word, 8);
      }
      if (k < n) {
        const std::uint64_t word = SplitMix64(state);
        std::memcpy(out + k, &word, n - k);
      }
      Advance(n);
      length -= static_cast<std::int64_t>(n);
    }
  }

  void Close() {
    Flush();
    if (std::fclose(FFile) != 0) {
      FFile = nullptr;
      throw std::runtime_error("cannot close " + FPath + ": " + std::strerror(errno));
    }
    FFile = nullptr;
  }

 private:
  void Advance(std::size_t n) {
    FUsed += n;
    if (FUsed == FBuffer.size()) Flush();
  }
  void Flush() {
    if (FUsed > 0 && std::fwrite(FBuffer.data(), 1, FUsed, FFile) != FUsed) {
      throw std::runtime_error("cannot write " + FPath + ": " + std::strerror(errno));
    }
    FWritten += static_cast<std::int64_t>(FUsed);
    FUsed = 0;
  }

  std::string FPath;
  std::FILE* FFile = nullptr;
  std::vector<std::uint8_t> FBuffer;
  std::size_t FUsed = 0;
  std::int64_t FWritten = 0;
};

std::int64_t WriteArchive(const std::string& path, const std::vector<TRow>& rows, std::uint64_t seed) {
  // Data is written in file order, whatever order the directory lists it in.
  std::vector<std::size_t> dataOrder(rows.size());
  std::iota(dataOrder.begin(), dataOrder.end(), std::size_t{0});
  std::stable_sort(dataOrder.begin(), dataOrder.end(),
                   [&rows](std::size_t a, std::size_t b) { return rows[a].Offset < rows[b].Offset; });
  CheckLayout(rows, dataOrder);

  TWriter out(path);
  const THeaderBytes header = EncodeHeader({IMGMagic, static_cast<std::int32_t>(rows.size())});
  out.Bytes(header.data(), header.size());
  for (const TRow& r : rows) {
    TDirEntry e;
    e.Offset = static_cast<std::int32_t>(r.Offset);
    e.Size = static_cast<std::int32_t>(SectorsFor(r.Bytes));
    e.Name = MakeEntryName(r.Name);
    const TEntryBytes bytes = EncodeEntry(e);
    out.Bytes(bytes.data(), bytes.size());
  }
  for (std::size_t i : dataOrder) {
    const TRow& r = rows[i];
    out.Zeros(r.Offset * SectorSize - out.Position());  // the rest of the directory area, or a gap
    // Each entry's bytes depend on the seed and its place in the table only.
    out.Random(r.Bytes, seed ^ (0xD1B54A32D192ED03ull * (i + 1)));
    out.Zeros(PaddingFor(r.Bytes));
  }
  const std::int64_t length = out.Position();
  out.Close();
  return length;
}

void WriteGtaDat(const std::string& path) {
  static const char* const Lines[] = {
      "#",
      "# Load IDEs first, then the models and after that the IPLs",
      "#",
      "IMG MODELS\\GTA_INT.IMG",
      "",
      "# Object types",
      "IDE DATA\\MAPS\\GENERIC\\VEGEPART.IDE",
      "IDE DATA\\MAPS\\GENERIC\\BARRIERS.IDE",
      "IDE DATA\\MAPS\\GENERIC\\DYNAMIC.IDE",
      "IDE DATA\\MAPS\\LA\\LAN.IDE",
      "IDE DATA\\MAPS\\SF\\SFN.IDE",
      "IDE DATA\\MAPS\\VEGAS\\VEGASN.IDE",
      "",
      "# Collision files",
      "COLFILE 0 MODELS\\COLL\\WEAPONS.COL",
      "",
      "# Scene information",
      "IPL DATA\\MAPS\\LA\\LAN.IPL",
      "IPL DATA\\MAPS\\SF\\SFN.IPL",
      "IPL DATA\\MAPS\\VEGAS\\VEGASN.IPL",
      "",
  };
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  for (const char* line : Lines) out << line << "\r\n";
  out.close();
  if (!out) throw std::runtime_error("cannot write " + path);
}

// The IDE files gta.dat names, and the game's model ids (ids from 1).
const char* const IdeFiles[] = {"generic/vegepart.ide", "generic/barriers.ide", "generic/dynamic.ide",
                                "la/lan.ide",           "sf/sfn.ide",           "vegas/vegasn.ide"};
constexpr std::size_t ModelIds = 20000;

std::string Stem(const std::string& name) { return name.substr(0, name.find('.')); }

bool HasKind(const std::string& name, const char* kind) {
  const std::size_t dot = name.find('.');
  if (dot == std::string::npos || name.size() < dot + 4) return false;
  for (int i = 0; i < 3; ++i) {
    if (std::tolower(static_cast<unsigned char>(name[dot + 1 + static_cast<std::size_t>(i)])) != kind[i]) return false;
  }
  return true;
}

// One objs line per DFF of the archive, spread over the IDE files in turn,
// each model's texture dictionary one of the archive's TXDs in turn.
void WriteIdeFiles(const std::filesystem::path& data, const std::vector<TRow>& rows) {
  std::vector<std::string> txds;
  for (const TRow& r : rows) {
    if (HasKind(r.Name, "txd")) txds.push_back(Stem(r.Name));
  }
  if (txds.empty()) txds.emplace_back("generic");
  std::vector<std::ostringstream> texts(std::size(IdeFiles));
  for (std::ostringstream& text : texts) text << "objs\r\n";
  std::size_t id = 1;
  for (const TRow& r : rows) {
    if (!HasKind(r.Name, "dff") || id >= ModelIds) continue;
    texts[id % texts.size()] << id << ", " << Stem(r.Name) << ", " << txds[id % txds.size()] << ", 300, 0\r\n";
    ++id;
  }
  for (std::size_t f = 0; f < texts.size(); ++f) {
    const std::filesystem::path path = data / "maps" / IdeFiles[f];
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << texts[f].str() << "end\r\n";
    out.close();
    if (!out) throw std::runtime_error("cannot write " + path.string());
  }
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"Lays out a game folder (models/gta3.img, data/gta.dat and its IDE files) for benchmarks.",
               "brisvane-gen"};
  std::string layout;
  std::string outDir;
  std::uint64_t seed = 1;
  double scale = 1.0;
  std::int64_t maxBytes = DefaultMaxBytes;
  std::size_t damage = 0;
  app.add_option("LAYOUT", layout, "Table of the archive: offset_sectors, size_bytes, name per line (TSV)")
      ->required();
  app.add_option("OUT_DIR", outDir, "The game folder to create")->required();
  app.add_option("--seed", seed, "Seed of the pseudo-random content")->capture_default_str();
  app.add_option("--scale", scale,
                 "Entries as a multiple of the table's: below 1 its first part, above 1 the table repeated "
                 "under new names; packed anew")
      ->capture_default_str();
  app.add_option("--max-bytes", maxBytes,
                 "Largest archive to make: past it every entry shrinks in proportion (1.9 GiB by default)")
      ->check(CLI::Range(std::int64_t{SectorSize}, MaxArchiveSectors * SectorSize - 1))
      ->capture_default_str();
  app.add_option("--damage", damage,
                 "Replace every Nth entry as IMG editors do: its data appended at the end, its old sectors a gap "
                 "(after --max-bytes)")
      ->check(CLI::PositiveNumber);
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    return app.exit(e) == 0 ? 0 : 2;
  }
  if (!(scale > 0.0) || scale > 64.0) {
    std::fputs("brisvane-gen: error: --scale must be above 0 and at most 64\n", stderr);
    return 2;
  }

  try {
    std::vector<TRow> rows = ReadLayout(layout);
    if (scale != 1.0) {
      const auto count = std::max<std::size_t>(1, static_cast<std::size_t>(std::llround(scale * static_cast<double>(rows.size()))));
      if (count < rows.size()) rows.resize(count);
      if (count > rows.size()) Repeat(rows, count);
      Repack(rows);
    }
    CheckNamesUnique(rows);
    std::int64_t end = 0;
    for (const TRow& r : rows) end = std::max(end, (r.Offset + SectorsFor(r.Bytes)) * SectorSize);
    if (end > maxBytes) {
      const double factor = FitInto(rows, maxBytes);
      Repack(rows);
      std::printf("entries shrunk to %.4f of their size to stay within %lld bytes\n", factor,
                  static_cast<long long>(maxBytes));
    }
    if (damage > 0) AppendReplaced(rows, damage);
    std::filesystem::create_directories(std::filesystem::path(outDir) / "models");
    std::filesystem::create_directories(std::filesystem::path(outDir) / "data");
    const std::string archive = (std::filesystem::path(outDir) / "models" / "gta3.img").string();
    const std::int64_t length = WriteArchive(archive, rows, seed);
    WriteGtaDat((std::filesystem::path(outDir) / "data" / "gta.dat").string());
    WriteIdeFiles(std::filesystem::path(outDir) / "data", rows);
    std::printf("%s: %zu entries, %lld bytes (%.1f MiB)\n", archive.c_str(), rows.size(),
                static_cast<long long>(length), static_cast<double>(length) / 1048576.0);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "brisvane-gen: error: %s\n", e.what());
    return 1;
  }
  return 0;
}
