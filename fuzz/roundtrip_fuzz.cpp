// Fuzz target: the way there and back. Any gta3.img, any gta.dat and any
// gta_int.img are split and then merged back. Each step is either refused
// (or fails) with every file as it was, or it goes through; after each the
// game finds every name it found before with the same bytes and no other
// name, every archive the step wrote has no broken link and every other keeps
// its links; after both gta.dat is back byte for byte (when the split added its line; when
// the game loaded the archive already, without the lines that named it), no
// entry's data is lost, and no file is left over (no new archive, no
// temporary file, no record).
//
// Input: [kinds: 1 byte][length of gta3.img: 4 bytes LE][length of gta.dat:
// 2 bytes LE][gta3.img][gta.dat][gta_int.img] (no gta_int.img file when
// nothing is left for it).

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <exception>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>

#include "archive/fileops.h"
#include "archive/imgwriter.h"
#include "common/gamereference.h"
#include "common/gameview.h"
#include "fuzz_util.h"
#include "game/gtadatedit.h"
#include "game/loader.h"
#include "split/merge.h"
#include "split/runerror.h"
#include "split/split.h"

using namespace brisvane;
using namespace brisvane::test;
using brisvane::fuzz::Expect;
using brisvane::fuzz::Files;
using brisvane::fuzz::IsRunFailure;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 7) return 0;
  const std::uint8_t kinds = data[0];
  std::uint32_t imgLength = 0;
  std::uint16_t datLength = 0;
  std::memcpy(&imgLength, data + 1, 4);  // little-endian machines only, as the fuzzing runs here
  std::memcpy(&datLength, data + 5, 2);
  data += 7;
  size -= 7;
  if (imgLength > size) imgLength = static_cast<std::uint32_t>(size);
  if (datLength > size - imgLength) datLength = static_cast<std::uint16_t>(size - imgLength);

  const std::filesystem::path game = brisvane::fuzz::FreshScratchFolder() / "game";
  std::filesystem::create_directories(game / "models");
  std::filesystem::create_directories(game / "data");
  const std::string source = (game / "models" / "gta3.img").string();
  const std::string gtaDat = (game / "data" / "gta.dat").string();
  WriteBytes(source, TBytes(data, data + imgLength));
  WriteBytes(gtaDat, TBytes(data + imgLength, data + imgLength + datLength));
  const std::size_t rest = imgLength + datLength;
  if (size > rest) WriteBytes((game / "models" / "gta_int.img").string(), TBytes(data + rest, data + size));

  const auto filesBefore = Files(game);
  const TGameLoad viewBefore = GameLoad(game.string());
  std::multiset<std::pair<std::string, TBytes>> dataBefore;
  try {
    dataBefore = LiveContents({source});
  } catch (...) {
  }

  TNullFeedback none;
  bool lineAdded = false;
  try {
    const TSplitResult split =
        RunSplit(TSplitRequest{game.string(), "", [kinds](TFileKind k) { return (kinds >> static_cast<int>(k)) & 1; }},
                 none);
    if (split.Outcome != TSplitOutcome::Done) {
      Expect(Files(game) == filesBefore, "a split that did nothing changed a file");
      return 0;
    }
    lineAdded = split.LineAdded;
    const TGameLoad afterSplit = GameLoad(game.string());
    Expect(LoadDifference(viewBefore, afterSplit).empty(), "after the split the game finds other names or other bytes");
    Expect(LinksDifference(viewBefore, afterSplit, {source, (game / "models" / "gta3_2.img").string()}).empty(),
           "an archive the split wrote has a broken link, or another archive's links changed");
  } catch (const std::exception& e) {
    Expect(IsRunFailure(e), "a split failed with an unexpected error");
    Expect(Files(game) == filesBefore, "a refused split changed a file");
    return 0;
  }

  // The line the split added goes again; a line that named the archive
  // before the split (the game loaded it already) is taken out with it.
  std::string datExpected = AsText(filesBefore.at(gtaDat));
  if (!lineAdded) {
    const std::string target = (game / "models" / "gta3_2.img").string();
    const auto names = [&](std::string_view path) {
      const std::optional<std::string> file = FindImgFile(game.string(), path);
      return ImgPathKey(path) == ImgPathKey("MODELS\\GTA3_2.IMG") || (file && SameFile(*file, target));
    };
    std::size_t removed = 0;
    datExpected = WithoutImgLines(datExpected, names, removed);
  }

  // The way back: a split this program made is always taken back.
  const auto filesSplit = Files(game);
  try {
    const TMergeResult merge = RunMerge(TMergeRequest{game.string(), ""}, none);
    Expect(merge.Outcome == TMergeOutcome::Done, "a merge after a split did not finish");
  } catch (const std::exception& e) {
    std::fprintf(stderr, "merge: %s\n", e.what());
    Expect(IsRunFailure(e), "a merge failed with an unexpected error");
    Expect(Files(game) == filesSplit, "a refused merge changed a file");
    Expect(false, "a merge refused to take back a split");
  }
  Expect(AsText(ReadBytes(gtaDat)) == datExpected, "gta.dat did not come back byte for byte");
  const TGameLoad viewAfter = GameLoad(game.string());
  Expect(LoadDifference(viewBefore, viewAfter).empty(), "after the way back the game finds other names or other bytes");
  Expect(LinksDifference(viewBefore, viewAfter, {source}).empty(),
         "gta3.img after the way back has a broken link, or another archive's links changed");
  Expect(Keeps(LiveContents({source}), dataBefore), "an entry's data was lost on the way back");
  std::set<std::string> names, namesBefore;
  for (const auto& file : Files(game)) names.insert(file.first);
  for (const auto& file : filesBefore) namesBefore.insert(file.first);
  Expect(names == namesBefore, "the way back left a file behind or took one away");
  return 0;
}
