#pragma once
// Small helpers shared by the GoogleTest suites: a fresh temporary folder per
// test, whole-file byte access (common/bytes.h) and a feedback sink that
// records every call.

#include <gtest/gtest.h>

#include <atomic>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "archive/feedback.h"
#include "common/bytes.h"

namespace brisvane::test {

// Text followed by a number ("f12"). Appended rather than written
// "f" + std::to_string(12), of which GCC 12 warns wrongly that the copies
// overlap (-Wrestrict).
template <class TNumber>
std::string Numbered(std::string_view Text, TNumber Number) {
  std::string text(Text);
  text += std::to_string(Number);
  return text;
}

// A folder of its own under the system's temporary folder, named after the
// running test; removed with everything in it when the object goes.
class TTempDir {
 public:
  TTempDir() : TTempDir(std::filesystem::temp_directory_path()) {}
  // Under Base instead (a file system in memory, say, for tests that write a lot).
  explicit TTempDir(const std::filesystem::path& Base) {
    static std::atomic<unsigned> counter{0};
    std::string name = "brisvane";
    if (const auto* info = ::testing::UnitTest::GetInstance()->current_test_info()) {
      name += std::string("-") + info->test_suite_name() + "-" + info->name();
    }
    for (char& c : name) {
      if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-') c = '_';
    }
    std::random_device rd;
    name += Numbered("-", rd()) + Numbered("-", counter++);
    FPath = Base / name;
    std::filesystem::create_directories(FPath);
  }
  ~TTempDir() {
    std::error_code ec;
    std::filesystem::remove_all(FPath, ec);
  }
  TTempDir(const TTempDir&) = delete;
  TTempDir& operator=(const TTempDir&) = delete;

  const std::filesystem::path& Path() const { return FPath; }
  // Full path of a file in the folder, as the library's string type.
  std::string File(const std::string& name) const { return (FPath / name).string(); }

 private:
  std::filesystem::path FPath;
};

// The name of a phase, for test messages.
inline const char* PhaseName(TPhase phase) {
  switch (phase) {
    case TPhase::Moving: return "Moving";
    case TPhase::Compacting: return "Compacting";
    case TPhase::Merging: return "Merging";
    case TPhase::Tidying: return "Tidying";
  }
  return "?";
}

// Records every feedback call in order, as text ("phase Compacting gta3.img
// 3", "done 1", "pump"), and can run an action on each PumpEvents.
class TRecordingFeedback : public IFeedback {
 public:
  std::vector<std::string> Calls;
  std::vector<std::int32_t> Done;
  std::vector<std::string> Phases;  // "Compacting gta3.img"
  std::int32_t Total = -1;          // of the last phase
  std::function<void(int pumpIndex)> OnPump;

  void BeginPhase(TPhase Phase, const std::string& Subject, std::int32_t PhaseTotal) override {
    Phases.push_back(std::string(PhaseName(Phase)) + " " + Subject);
    Total = PhaseTotal;
    Calls.push_back("phase " + Phases.back() + " " + std::to_string(PhaseTotal));
  }
  void SetDone(std::int32_t Count) override {
    Done.push_back(Count);
    Calls.push_back("done " + std::to_string(Count));
  }
  void PumpEvents() override {
    Calls.push_back("pump");
    if (OnPump) OnPump(FPumps);
    ++FPumps;
  }

 private:
  int FPumps = 0;
};

}  // namespace brisvane::test
