// Writes the seed inputs of the fuzz targets: small archives such as other
// tools leave them (removed slots, names held twice, entries of Size 0,
// 24-byte names), alone for the archive target and paired with a
// gta_int.img for the split target, and with gta.dat texts of every line end
// for the round-trip target; for the tidy target also as IMG editors damage
// them (entries appended out of order, held twice, replaced at the end, gaps).
// Usage: brisvane-fuzz-seeds OUTPUT_FOLDER  (makes archive/, split/, roundtrip/ and tidy/ in it)

#include <cstdio>
#include <filesystem>
#include <cstdint>
#include <string>
#include <vector>

#include "common/damaged.h"
#include "common/images.h"

using namespace brisvane::test;

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: brisvane-fuzz-seeds OUTPUT_FOLDER\n", stderr);
    return 2;
  }
  const std::filesystem::path out(argv[1]);
  std::filesystem::create_directories(out / "archive");
  std::filesystem::create_directories(out / "split");
  std::filesystem::create_directories(out / "roundtrip");
  std::filesystem::create_directories(out / "tidy");
  const std::vector<std::string> gtaDats = {
      "IMG MODELS\\GTA_INT.IMG\r\nIDE DATA\\MAPS\\GENERIC.IDE\r\n",
      "IMG MODELS\\GTA_INT.IMG\nIDE DATA\\MAPS\\GENERIC.IDE",  // LF only, no end after the last line
      "# comment\rIMG MODELS\\GTA3_2.IMG\rIPL DATA\\X.IPL\r",    // lone CRs, the archive named already
  };

  const std::vector<std::vector<TFixtureEntry>> archives = {
      {},
      {{"a.txd", 1}},
      {{"car.txd", 2}, {"car.dff", 1}, {"gone.txd", 3, true}, {"CAR.TXD", 1}, {"empty.col", 0}},
      {{"abcdefghijklmnopqrstuvwx", 1}, {"map.ipl", 1}, {"x.ifp", 1}, {"x.dat", 1, true}, {"shared.txd", 1}},
  };
  const std::vector<std::vector<TFixtureEntry>> interiors = {{}, {{"shared.txd", 1}, {"CAR.txd", 1}}};

  int n = 0;
  for (const auto& entries : archives) {
    const TBytes image = BuildImage(entries, 7);
    WriteBytes((out / "archive" / ("seed" + std::to_string(n))).string(), image);
    for (const auto& interior : interiors) {
      for (const std::uint8_t kinds : {std::uint8_t{0x01}, std::uint8_t{0x3F}}) {
        TBytes input{kinds};
        const auto length = static_cast<std::uint32_t>(image.size());
        for (int b = 0; b < 4; ++b) input.push_back(static_cast<std::uint8_t>(length >> (8 * b)));
        input.insert(input.end(), image.begin(), image.end());
        if (!interior.empty()) {
          const TBytes second = BuildImage(interior, 9);
          input.insert(input.end(), second.begin(), second.end());
        }
        WriteBytes((out / "split" / ("seed" + std::to_string(n) + "-" + std::to_string(input.size()))).string(), input);
        for (std::size_t d = 0; d < gtaDats.size(); ++d) {
          // [kinds][gta3.img length][gta.dat length][gta3.img][gta.dat][gta_int.img]
          TBytes trip{kinds};
          for (int b = 0; b < 4; ++b) trip.push_back(static_cast<std::uint8_t>(length >> (8 * b)));
          const auto datLength = static_cast<std::uint16_t>(gtaDats[d].size());
          trip.push_back(static_cast<std::uint8_t>(datLength & 0xFF));
          trip.push_back(static_cast<std::uint8_t>(datLength >> 8));
          trip.insert(trip.end(), image.begin(), image.end());
          trip.insert(trip.end(), gtaDats[d].begin(), gtaDats[d].end());
          if (!interior.empty()) {
            const TBytes second = BuildImage(interior, 9);
            trip.insert(trip.end(), second.begin(), second.end());
          }
          WriteBytes((out / "roundtrip" /
                      ("seed" + std::to_string(n) + "-" + std::to_string(d) + "-" + std::to_string(trip.size())))
                         .string(),
                     trip);
        }
      }
    }
    ++n;
  }

  // The tidy: [gta3.img length][gta3.img][gta_int.img], gta3.img as built or as editors damage it.
  std::vector<TBytes> sources;
  for (const auto& entries : archives) sources.push_back(BuildImage(entries, 7));
  for (const TDamaged& damaged : EditorDamage()) sources.push_back(DamagedImage(damaged));
  int t = 0;
  for (const TBytes& image : sources) {
    for (const auto& interior : interiors) {
      TBytes input;
      const auto length = static_cast<std::uint32_t>(image.size());
      for (int b = 0; b < 4; ++b) input.push_back(static_cast<std::uint8_t>(length >> (8 * b)));
      input.insert(input.end(), image.begin(), image.end());
      if (!interior.empty()) {
        const TBytes second = BuildImage(interior, 9);
        input.insert(input.end(), second.begin(), second.end());
      }
      WriteBytes((out / "tidy" / ("seed" + std::to_string(t++) + "-" + std::to_string(input.size()))).string(), input);
    }
  }
  return 0;
}
