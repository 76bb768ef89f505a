// brisvane-gen: lays out a game folder for benchmarks. models/gta3.img gets
// exactly the layout of a table (offset in sectors, file size in bytes and
// name of each entry), filled with pseudo-random bytes, and data/gta.dat a
// few lines of the usual kinds. The same table, seed and scale always give
// the same bytes.

#include <CLI/CLI.hpp>

#include <algorithm>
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
#include <vector>

#include "archive/imgformat.h"

namespace {

using namespace brisvane;

constexpr std::size_t BufferSize = 1 << 20;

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

// Packs the entries one after another in table order behind the smallest
// directory area.
void Repack(std::vector<TRow>& rows) {
  std::int64_t next = SectorsFor(HeaderSize + std::int64_t{DirEntrySize} * static_cast<std::int64_t>(rows.size()));
  for (TRow& r : rows) {
    r.Offset = next;
    next += SectorsFor(r.Bytes);
  }
}

// Refuses a table whose directory would run into data or whose data overlaps.
void CheckLayout(const std::vector<TRow>& rows, const std::vector<std::size_t>& dataOrder) {
  const std::int64_t directoryEnd = HeaderSize + std::int64_t{DirEntrySize} * static_cast<std::int64_t>(rows.size());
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

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"Lays out a game folder (models/gta3.img, data/gta.dat) for benchmarks.", "brisvane-gen"};
  std::string layout;
  std::string outDir;
  std::uint64_t seed = 1;
  double scale = 1.0;
  app.add_option("LAYOUT", layout, "Table of the archive: offset_sectors, size_bytes, name per line (TSV)")
      ->required();
  app.add_option("OUT_DIR", outDir, "The game folder to create")->required();
  app.add_option("--seed", seed, "Seed of the pseudo-random content")->capture_default_str();
  app.add_option("--scale", scale, "Take only this fraction (0 < F <= 1) of the entries, packed anew")
      ->check(CLI::Range(0.0, 1.0))
      ->capture_default_str();
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    return app.exit(e) == 0 ? 0 : 2;
  }
  if (scale <= 0.0) {
    std::fputs("brisvane-gen: error: --scale must be above 0\n", stderr);
    return 2;
  }

  try {
    std::vector<TRow> rows = ReadLayout(layout);
    if (scale < 1.0) {
      const auto keep = std::max<std::size_t>(1, static_cast<std::size_t>(std::llround(scale * static_cast<double>(rows.size()))));
      rows.resize(std::min(keep, rows.size()));
      Repack(rows);
    }
    std::filesystem::create_directories(std::filesystem::path(outDir) / "models");
    std::filesystem::create_directories(std::filesystem::path(outDir) / "data");
    const std::string archive = (std::filesystem::path(outDir) / "models" / "gta3.img").string();
    const std::int64_t length = WriteArchive(archive, rows, seed);
    WriteGtaDat((std::filesystem::path(outDir) / "data" / "gta.dat").string());
    std::printf("%s: %zu entries, %lld bytes (%.1f MiB)\n", archive.c_str(), rows.size(),
                static_cast<long long>(length), static_cast<double>(length) / 1048576.0);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "brisvane-gen: error: %s\n", e.what());
    return 1;
  }
  return 0;
}
