// Fuzz target: a tidy of a game whose gta3.img and gta_int.img are any bytes,
// with a fixed gta.dat. Either the tidy is refused with every file as it was,
// or the game streams every entry as before (the tests' reference), no
// entry's data is lost, every archive it rewrote is valid and has no broken
// link, every other archive is as it was, and a second tidy finds nothing
// to do. The dry run agrees with the run: it refuses with the same message,
// or it rewrites the same archives and gives each its size afterwards.
//
// Input: [length of gta3.img: 4 bytes LE][gta3.img][gta_int.img]
// (no gta_int.img file when nothing is left for it).

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <exception>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "archive/imgerror.h"
#include "archive/imgreader.h"
#include "common/gamereference.h"
#include "common/gameview.h"
#include "fuzz_util.h"
#include "split/runerror.h"
#include "split/tidy.h"

using namespace brisvane;
using namespace brisvane::test;
using brisvane::fuzz::Expect;
using brisvane::fuzz::Files;
using brisvane::fuzz::PlanThenRun;

namespace {

constexpr const char* GtaDat = "IMG MODELS\\GTA_INT.IMG\r\nIDE DATA\\MAPS\\GENERIC.IDE\r\nIPL DATA\\MAPS\\X.IPL\r\n";

// Each archive's live entries' data, where it is an archive at all.
std::multiset<std::pair<std::string, TBytes>> DataOf(const std::vector<std::string>& paths) {
  std::vector<std::string> valid;
  for (const std::string& path : paths) {
    try {
      TIMGReader check(path);
      valid.push_back(path);
    } catch (const TIMGError&) {
    }
  }
  return LiveContents(valid);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 4) return 0;
  std::uint32_t length = 0;
  std::memcpy(&length, data, 4);  // little-endian machines only, as the fuzzing runs here
  data += 4;
  size -= 4;
  if (length > size) length = static_cast<std::uint32_t>(size);

  const std::filesystem::path game = brisvane::fuzz::FreshScratchFolder() / "game";
  std::filesystem::create_directories(game / "models");
  std::filesystem::create_directories(game / "data");
  const std::string source = (game / "models" / "gta3.img").string();
  const std::string interior = (game / "models" / "gta_int.img").string();
  WriteBytes(source, TBytes(data, data + length));
  if (size > length) WriteBytes(interior, TBytes(data + length, data + size));
  WriteBytes((game / "data" / "gta.dat").string(), AsBytes(GtaDat));

  const auto filesBefore = Files(game);
  const TGameLoad viewBefore = GameLoad(game.string());
  const auto dataBefore = DataOf({source, interior});
  const TTidyRequest request{game.string(), {}};

  const auto ran = PlanThenRun(game, [&] { return PlanTidy(request); }, [&] {
    TNullFeedback none;
    return RunTidy(request, none);
  });
  if (!ran) return 0;
  const auto& [plan, result] = *ran;
  Expect(plan.Archives.size() == result.Archives.size(), "the dry run and the run list other archives");
  std::vector<std::string> written;
  for (std::size_t i = 0; i < plan.Archives.size() && i < result.Archives.size(); ++i) {
    const TTidyArchive& a = result.Archives[i];
    Expect(plan.Archives[i].Rewritten == a.Rewritten, "the dry run rewrites other archives than the run");
    if (!a.Rewritten) continue;
    written.push_back(a.Path);
    Expect(plan.Archives[i].BytesAfter == static_cast<std::int64_t>(std::filesystem::file_size(a.Path)),
           "the dry run gives an archive another size than the run");
    try {
      TIMGReader reopened(a.Path);
    } catch (const TIMGError&) {
      Expect(false, "an archive the tidy wrote is not valid");
    }
  }
  const auto filesAfter = Files(game);
  for (const auto& [path, bytes] : filesBefore) {
    const bool rewritten = std::find(written.begin(), written.end(), path) != written.end();
    const auto now = filesAfter.find(path);
    Expect(now != filesAfter.end(), "a file of the game went");
    if (!rewritten && now != filesAfter.end()) Expect(now->second == bytes, "an archive the tidy left changed");
  }
  Expect(filesAfter.size() == filesBefore.size(), "the tidy left a file behind");
  const TGameLoad viewAfter = GameLoad(game.string());
  Expect(LoadDifference(viewBefore, viewAfter).empty(), "the game finds a name elsewhere or with other bytes");
  Expect(LinksDifference(viewBefore, viewAfter, written).empty(),
         "an archive the tidy wrote has a broken link, or another archive's links changed");
  Expect(Keeps(DataOf({source, interior}), dataBefore), "an entry's data was lost");

  TNullFeedback none;
  Expect(RunTidy(request, none).Rewritten() == 0, "a second tidy found something to do");
  Expect(Files(game) == filesAfter, "a second tidy changed a file");
  return 0;
}
