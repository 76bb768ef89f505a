#pragma once
// What the fuzz targets share: a scratch folder of their own (in memory where
// the system offers one), a hard stop when a promise is broken, and the
// dry run played against the run.

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <system_error>
#include <unistd.h>
#include <utility>

#include "archive/imgerror.h"
#include "common/bytes.h"
#include "split/runerror.h"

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

// A failure a run may end with: the archive library's or a run's own.
inline bool IsRunFailure(const std::exception& e) {
  return dynamic_cast<const TIMGError*>(&e) != nullptr || dynamic_cast<const TRunError*>(&e) != nullptr;
}

// The dry run, then the run, over the files under Root: the dry run changes
// no file; a run refused or failed changes none either and refuses as the
// dry run did; the dry run refuses nothing the run makes. The plan and the
// result when the run went ahead, nothing when it was refused.
template <class TPlanOf, class TRunOf>
auto PlanThenRun(const std::filesystem::path& root, TPlanOf planOf, TRunOf runOf)
    -> std::optional<std::pair<decltype(planOf()), decltype(runOf())>> {
  const auto before = Files(root);
  decltype(planOf()) plan{};
  std::string planRefusal;
  try {
    plan = planOf();
  } catch (const std::exception& e) {
    planRefusal = e.what();
  }
  Expect(Files(root) == before, "the dry run changed a file");
  try {
    auto result = runOf();
    Expect(planRefusal.empty(), "the dry run refused a run that went ahead");
    return std::make_pair(std::move(plan), std::move(result));
  } catch (const std::exception& e) {
    Expect(IsRunFailure(e), "a run failed with an unexpected error");
    Expect(Files(root) == before, "a refused or failed run changed a file");
    Expect(planRefusal == e.what(), "the dry run and the run refuse differently");
    return std::nullopt;
  }
}

}  // namespace brisvane::fuzz
