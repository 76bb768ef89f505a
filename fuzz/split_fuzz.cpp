// Fuzz target: a split of any gta3.img beside any gta_int.img, with a fixed
// gta.dat. Either the split is refused with every file as it was, or the game
// streams every entry as before (the tests' reference), no entry's data is
// lost, both archives are valid, neither has a broken link and every other
// archive keeps its links as they were. The preview agrees with the run: it
// refuses with the same message, or it moves as many entries, keeps the same
// ones and gives both archives' sizes afterwards.
//
// Input: [kinds: 1 byte][length of gta3.img: 4 bytes LE][gta3.img][gta_int.img]
// (no gta_int.img file when nothing is left for it).

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <exception>
#include <filesystem>
#include <map>
#include <set>
#include <string>

#include "archive/imgwriter.h"
#include "common/gamereference.h"
#include "common/gameview.h"
#include "fuzz_util.h"
#include "game/loader.h"
#include "split/runerror.h"
#include "split/split.h"

using namespace brisvane;
using namespace brisvane::test;
using brisvane::fuzz::Expect;
using brisvane::fuzz::Files;
using brisvane::fuzz::PlanThenRun;

namespace {

constexpr const char* GtaDat = "IMG MODELS\\GTA_INT.IMG\r\nIDE DATA\\MAPS\\GENERIC.IDE\r\nIPL DATA\\MAPS\\X.IPL\r\n";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 5) return 0;
  const std::uint8_t kinds = data[0];
  std::uint32_t length = 0;
  std::memcpy(&length, data + 1, 4);  // little-endian machines only, as the fuzzing runs here
  data += 5;
  size -= 5;
  if (length > size) length = static_cast<std::uint32_t>(size);

  const std::filesystem::path game = brisvane::fuzz::FreshScratchFolder() / "game";
  std::filesystem::create_directories(game / "models");
  std::filesystem::create_directories(game / "data");
  const std::string source = (game / "models" / "gta3.img").string();
  const std::string target = (game / "models" / "gta3_2.img").string();
  WriteBytes(source, TBytes(data, data + length));
  if (size > length) WriteBytes((game / "models" / "gta_int.img").string(), TBytes(data + length, data + size));
  WriteBytes((game / "data" / "gta.dat").string(), AsBytes(GtaDat));

  const auto filesBefore = Files(game);
  const TGameLoad viewBefore = GameLoad(game.string());
  // Whether every archive the game loads is valid (a split refuses else).
  bool viewKnown = true;
  for (const TGameArchive& archive : GameArchives(game.string())) {
    if (!archive.Loaded || !archive.Registers || !archive.Path) continue;
    try {
      TIMGReader check(*archive.Path);
    } catch (const TIMGError&) {
      viewKnown = false;
    }
  }
  // The entries' data, where gta3.img is an archive at all.
  std::multiset<std::pair<std::string, TBytes>> dataBefore;
  try {
    TIMGReader check(source);
    check.Close();
    dataBefore = LiveContents({source});
  } catch (const TIMGError&) {
  }

  const TSplitRequest request{game.string(), "", [kinds](TFileKind k) { return (kinds >> static_cast<int>(k)) & 1; }};
  const auto ran = PlanThenRun(game, [&] { return PlanSplit(request); }, [&] {
    TNullFeedback none;
    return RunSplit(request, none);
  });
  if (!ran) return 0;
  const auto& [plan, result] = *ran;
  Expect(plan.Outcome == result.Outcome, "the preview and the run end differently");
  if (result.Outcome != TSplitOutcome::Done) {
    Expect(Files(game) == filesBefore, "a split that did nothing changed a file");
    return 0;
  }
  Expect(plan.Moved == result.Moved, "the preview moves another number of entries than the run");
  Expect(plan.Stayed.size() == result.Stayed.size(), "the preview keeps other entries than the run");
  for (std::size_t i = 0; i < plan.Stayed.size() && i < result.Stayed.size(); ++i) {
    Expect(plan.Stayed[i].Name == result.Stayed[i].Name && plan.Stayed[i].Reason == result.Stayed[i].Reason,
           "the preview keeps other entries than the run");
  }
  Expect(plan.SourceBytesAfter == static_cast<std::int64_t>(std::filesystem::file_size(source)),
         "the preview gives gta3.img another size than the run");
  Expect(plan.TargetBytesAfter == static_cast<std::int64_t>(std::filesystem::file_size(target)),
         "the preview gives the new archive another size than the run");
  Expect(viewKnown, "a split went ahead although an archive the game loads is not valid");
  const TGameLoad viewAfter = GameLoad(game.string());
  Expect(LoadDifference(viewBefore, viewAfter).empty(), "the game finds a name elsewhere or with other bytes");
  Expect(LinksDifference(viewBefore, viewAfter, {source, target}).empty(),
         "an archive the split wrote has a broken link, or another archive's links changed");
  Expect(Keeps(LiveContents({source, target}), dataBefore), "an entry's data was lost");
  for (const std::string& path : {source, target}) {
    try {
      TIMGReader reopened(path);
    } catch (const TIMGError&) {
      Expect(false, "an archive the split wrote is not valid");
    }
  }
  return 0;
}
