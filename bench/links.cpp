// brisvane-links: the broken links of every archive a game folder's game
// loads (or of archive files, each read alone), counted by the tests' own
// reference of the game (tests/common/gamereference.h), which decodes the
// files itself, apart from the product's model. For the figures of
// docs/benchmarks.md: run it before and after a split or a merge.
//   brisvane-links GAME_DIR
//   brisvane-links ARCHIVE.img ...

#include <cstdio>
#include <exception>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "common/gamereference.h"

namespace {

using namespace brisvane::test;

void Print(const TGameLoad& load) {
  for (std::size_t i = 0; i < load.Paths.size(); ++i) {
    if (load.Paths[i].empty()) continue;
    std::printf("%s: %lld broken links (%lld of them through an entry of size 0 registered again)\n",
                load.Paths[i].c_str(), static_cast<long long>(load.BrokenLinks[i]),
                static_cast<long long>(load.BrokenThroughSizeZero[i]));
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fputs("usage: brisvane-links GAME_DIR | ARCHIVE.img ...\n", stderr);
    return 2;
  }
  try {
    if (argc == 2 && std::filesystem::is_directory(argv[1])) {
      Print(GameLoad(argv[1]));
      return 0;
    }
    for (int i = 1; i < argc; ++i) Print(LoadArchives({std::optional<std::string>(argv[i])}));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "brisvane-links: %s\n", e.what());
    return 1;
  }
  return 0;
}
