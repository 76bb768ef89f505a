#pragma once
// What the fuzz targets share: a scratch folder of their own (in memory where
// the system offers one), and a hard stop when a promise is broken.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <system_error>
#include <unistd.h>

#include "common/bytes.h"

namespace brisvane::fuzz {

// A folder for this process, emptied before each input.
inline const std::filesystem::path& ScratchFolder() {
  static const std::filesystem::path folder = [] {
    std::error_code ec;
    std::filesystem::path base = std::filesystem::is_directory("/dev/shm", ec) ? std::filesystem::path("/dev/shm")
                                                                               : std::filesystem::temp_directory_path();
    return base / ("brisvane-fuzz-" + std::to_string(::getpid()));
  }();
  return folder;
}

inline std::filesystem::path FreshScratchFolder() {
  std::error_code ec;
  std::filesystem::remove_all(ScratchFolder(), ec);
  std::filesystem::create_directories(ScratchFolder());
  return ScratchFolder();
}

// Every file under Root, by path, with its bytes.
inline std::map<std::string, brisvane::test::TBytes> Files(const std::filesystem::path& root) {
  std::map<std::string, brisvane::test::TBytes> files;
  for (const auto& item : std::filesystem::recursive_directory_iterator(root)) {
    if (item.is_regular_file()) files[item.path().string()] = brisvane::test::ReadBytes(item.path().string());
  }
  return files;
}

// Stops the run with a message: libFuzzer keeps the input that got here.
[[noreturn]] inline void Broken(const char* what) {
  std::fprintf(stderr, "broken promise: %s\n", what);
  std::abort();
}

inline void Expect(bool holds, const char* what) {
  if (!holds) Broken(what);
}

}  // namespace brisvane::fuzz
