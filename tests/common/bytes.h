#pragma once
// Whole files and folders as bytes and names, for the test suites and the
// fuzz targets (no test framework needed).

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace brisvane::test {

using TBytes = std::vector<std::uint8_t>;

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

inline TBytes AsBytes(const std::string& text) { return TBytes(text.begin(), text.end()); }
inline std::string AsText(const TBytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

inline bool Exists(const std::string& path) { return std::filesystem::exists(std::filesystem::path(path)); }

// Every file of a folder tree, by path relative to the root, with its bytes
// and modification time: what "nothing changed" compares.
struct TFileState {
  TBytes Bytes;
  std::filesystem::file_time_type Modified;
  bool operator==(const TFileState&) const = default;
};

inline std::map<std::string, TFileState> TreeState(const std::filesystem::path& root) {
  std::map<std::string, TFileState> files;
  for (const auto& item : std::filesystem::recursive_directory_iterator(root)) {
    if (!item.is_regular_file()) continue;
    const std::u8string relative = std::filesystem::relative(item.path(), root).generic_u8string();
    files[std::string(relative.begin(), relative.end())] = {ReadBytes(item.path().string()),
                                                            std::filesystem::last_write_time(item.path())};
  }
  return files;
}
inline std::map<std::string, TFileState> TreeState(const std::string& root) {
  return TreeState(std::filesystem::path(root));
}

// Puts every file's modification time an hour back, so that a write shows.
inline void AgeTree(const std::string& root) {
  for (const auto& item : std::filesystem::recursive_directory_iterator(std::filesystem::path(root))) {
    if (item.is_regular_file())
      std::filesystem::last_write_time(item.path(), std::filesystem::last_write_time(item.path()) - std::chrono::hours(1));
  }
}

}  // namespace brisvane::test
