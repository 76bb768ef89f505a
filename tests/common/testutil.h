#pragma once
// Small helpers shared by the GoogleTest suites: a fresh temporary folder per
// test, whole-file byte access and a feedback sink that records every call.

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
#include <vector>

#include "archive/feedback.h"

namespace brisvane::test {

using TBytes = std::vector<std::uint8_t>;

// A folder of its own under the system's temporary folder, named after the
// running test; removed with everything in it when the object goes.
class TTempDir {
 public:
  TTempDir() {
    static std::atomic<unsigned> counter{0};
    std::string name = "brisvane";
    if (const auto* info = ::testing::UnitTest::GetInstance()->current_test_info()) {
      name += std::string("-") + info->test_suite_name() + "-" + info->name();
    }
    for (char& c : name) {
      if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-') c = '_';
    }
    std::random_device rd;
    name += "-" + std::to_string(rd()) + "-" + std::to_string(counter++);
    FPath = std::filesystem::temp_directory_path() / name;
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

inline TBytes ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  return TBytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteBytes(const std::string& path, const TBytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
}

// The names in a folder, sorted.
inline std::set<std::string> FolderNames(const std::filesystem::path& folder) {
  std::set<std::string> names;
  for (const auto& item : std::filesystem::directory_iterator(folder)) {
    const std::u8string n = item.path().filename().u8string();
    names.insert(std::string(n.begin(), n.end()));
  }
  return names;
}
inline std::set<std::string> FolderNames(const std::string& folder) { return FolderNames(std::filesystem::path(folder)); }
inline std::set<std::string> FolderNames(const char* folder) { return FolderNames(std::filesystem::path(folder)); }

// Length bytes of a repeatable pattern that differs from seed to seed and
// contains no long runs of zeros.
inline TBytes Pattern(std::size_t length, std::uint32_t seed) {
  TBytes bytes(length);
  std::uint32_t x = seed * 2654435761u + 12345u;
  for (auto& b : bytes) {
    x = x * 1664525u + 1013904223u;
    b = static_cast<std::uint8_t>((x >> 24) | 1u);
  }
  return bytes;
}

// The name of a phase, for test messages.
inline const char* PhaseName(TPhase phase) {
  switch (phase) {
    case TPhase::Moving: return "Moving";
    case TPhase::Compacting: return "Compacting";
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
