// Fuzz target: any bytes as an IMG archive. Opening either refuses them with
// a TIMGError and leaves the file as it was, or gives an archive whose
// entries survive removals, a copy into a new archive by the layout writer
// and a rebuild byte for byte.

#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>
#include <vector>

#include "archive/imgcompaction.h"
#include "archive/imglayoutwriter.h"
#include "archive/imgwriter.h"
#include "common/images.h"
#include "fuzz_util.h"

using namespace brisvane;
using namespace brisvane::test;
using brisvane::fuzz::Expect;

namespace {

// The live entries of an archive file in directory order, as (name, content).
std::vector<std::pair<std::string, TBytes>> Live(const std::string& path) {
  std::vector<std::pair<std::string, TBytes>> live;
  for (const TStoredEntry& e : EntriesOf(path)) {
    if (e.Offset == 0) continue;
    TBytes content = e.Data;
    while (!content.empty() && content.back() == 0) content.pop_back();
    live.emplace_back(LowerAscii(e.Name), content);
  }
  return live;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::filesystem::path folder = brisvane::fuzz::FreshScratchFolder();
  const std::string path = (folder / "a.img").string();
  const TBytes input(data, data + size);
  WriteBytes(path, input);

  std::vector<std::pair<std::string, TBytes>> kept;
  try {
    TIMGWriter archive(path);
    // Remove every third entry, then copy the rest into a new archive, and
    // rebuild the original.
    for (std::int32_t i = 0; i < archive.EntryCount(); i += 3) archive.RemoveEntry(i);
    TNullFeedback none;
    TWrittenArchive copy = TLayoutWriter((folder / "b.img").string())
                               .Write(TCompaction::LiveOrder(archive), none, TPhase::Moving, "b.img");
    copy.CommitNew();
    TCompaction(archive).Rebuild(none);
    archive.Close();
  } catch (const TIMGError&) {
    // Refused or failed: the file must be as it was.
    Expect(ReadBytes(path) == input, "a refused archive was changed");
    return 0;
  }

  // What stayed live before the rebuild is what both files hold now.
  std::vector<std::pair<std::string, TBytes>> expected;
  const std::vector<TStoredEntry> before = EntriesOfImage(input);
  for (std::size_t i = 0; i < before.size(); ++i) {
    if (before[i].Offset == 0 || i % 3 == 0) continue;
    TBytes content = before[i].Data;
    while (!content.empty() && content.back() == 0) content.pop_back();
    expected.emplace_back(LowerAscii(before[i].Name), content);
  }
  Expect(Live(path) == expected, "the rebuild lost or changed an entry");
  Expect(Live((folder / "b.img").string()) == expected, "the copy lost or changed an entry");
  for (const char* name : {"a.img", "b.img"}) {
    try {
      TIMGReader reopened((folder / name).string());
    } catch (const TIMGError&) {
      Expect(false, "an archive the library wrote is not valid");
    }
  }
  return 0;
}
