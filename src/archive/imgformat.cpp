#include "archive/imgformat.h"

#include <algorithm>
#include <cstring>

namespace brisvane {

std::uint32_t ReadLE32(const std::uint8_t* p) noexcept {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

void WriteLE32(std::uint8_t* p, std::uint32_t value) noexcept {
  p[0] = static_cast<std::uint8_t>(value & 0xFFu);
  p[1] = static_cast<std::uint8_t>((value >> 8) & 0xFFu);
  p[2] = static_cast<std::uint8_t>((value >> 16) & 0xFFu);
  p[3] = static_cast<std::uint8_t>((value >> 24) & 0xFFu);
}

THeaderBytes EncodeHeader(const TIMGHeader& header) noexcept {
  THeaderBytes bytes{};
  WriteLE32(bytes.data(), header.Magic);
  WriteLE32(bytes.data() + 4, static_cast<std::uint32_t>(header.Count));
  return bytes;
}

TIMGHeader DecodeHeader(const std::uint8_t* bytes) noexcept {
  TIMGHeader header;
  header.Magic = ReadLE32(bytes);
  header.Count = static_cast<std::int32_t>(ReadLE32(bytes + 4));
  return header;
}

TEntryBytes EncodeEntry(const TDirEntry& entry) noexcept {
  TEntryBytes bytes{};
  WriteLE32(bytes.data(), static_cast<std::uint32_t>(entry.Offset));
  WriteLE32(bytes.data() + 4, static_cast<std::uint32_t>(entry.Size));
  std::memcpy(bytes.data() + 8, entry.Name.data(), NameSize);
  return bytes;
}

TDirEntry DecodeEntry(const std::uint8_t* bytes) noexcept {
  TDirEntry entry;
  entry.Offset = static_cast<std::int32_t>(ReadLE32(bytes));
  entry.Size = static_cast<std::int32_t>(ReadLE32(bytes + 4));
  std::memcpy(entry.Name.data(), bytes + 8, NameSize);
  return entry;
}

std::string EntryName(const TDirEntry& entry) {
  const auto end = std::find(entry.Name.begin(), entry.Name.end(), '\0');
  return std::string(entry.Name.begin(), end);
}

std::array<char, NameSize> MakeEntryName(std::string_view Name) noexcept {
  std::array<char, NameSize> field{};
  std::copy_n(Name.begin(), std::min<std::size_t>(Name.size(), NameSize), field.begin());
  return field;
}

std::string LowerAscii(std::string_view text) {
  std::string result(text);
  for (char& c : result) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return result;
}

std::string UpperAscii(std::string_view text) {
  std::string result(text);
  for (char& c : result) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return result;
}

std::int32_t PaddingFor(std::int64_t Length) noexcept {
  if (Length <= 0) return SectorSize;
  const std::int64_t rest = Length % SectorSize;
  return rest == 0 ? 0 : static_cast<std::int32_t>(SectorSize - rest);
}

std::int64_t SectorsFor(std::int64_t Length) noexcept {
  return (Length + PaddingFor(Length)) / SectorSize;
}

namespace {

bool IsSeparator(char c) noexcept {
#ifdef _WIN32
  return c == '\\' || c == '/' || c == ':';
#else
  return c == '/';
#endif
}

// Index just past the last separator (0 when there is none).
std::size_t NameStart(std::string_view path) noexcept {
  for (std::size_t i = path.size(); i > 0; --i) {
    if (IsSeparator(path[i - 1])) return i;
  }
  return 0;
}

}  // namespace

std::string FileNamePart(std::string_view path) { return std::string(path.substr(NameStart(path))); }

std::string FolderPart(std::string_view path) { return std::string(path.substr(0, NameStart(path))); }

const char* PathSeparator() noexcept {
#ifdef _WIN32
  return "\\";
#else
  return "/";
#endif
}

}  // namespace brisvane
