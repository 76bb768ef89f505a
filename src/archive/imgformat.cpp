#include "archive/imgformat.h"

#include <algorithm>
#include <cstring>

#include "archive/imgerror.h"

namespace brisvane {

namespace {

[[noreturn]] void Invalid(TIMGErrorKind kind, const std::string& file, std::string detail) {
  throw TIMGError(kind, TIMGOperation::Validate, file, 0, std::move(detail));
}

}  // namespace

std::string DescribeEntry(std::size_t Index, const TDirEntry& Entry) {
  return "entry " + std::to_string(Index) + " '" + EntryName(Entry) + "' at sector " + std::to_string(Entry.Offset) +
         ", " + std::to_string(Entry.Size) + " sectors";
}

void CheckArchiveLength(std::int64_t Length, const std::string& File) {
  if (Length < HeaderSize) {
    Invalid(TIMGErrorKind::ShortRead, File,
            "the file is " + std::to_string(Length) + " bytes long, shorter than its header");
  }
  if (Length >= MaxArchiveSectors * SectorSize) Invalid(TIMGErrorKind::FileTooLarge, File, std::to_string(Length) + " bytes");
}

void CheckArchiveHeader(const TIMGHeader& Header, std::int64_t Length, const std::string& File) {
  if (Header.Magic != IMGMagic) Invalid(TIMGErrorKind::BadMagic, File, {});
  if (Header.Count < 0) Invalid(TIMGErrorKind::BadCount, File, "count " + std::to_string(Header.Count));
  if (HeaderSize + std::int64_t{DirEntrySize} * Header.Count > Length) {
    Invalid(TIMGErrorKind::DirectoryPastEnd, File,
            std::to_string(Header.Count) + " entries, file of " + std::to_string(Length) + " bytes");
  }
}

void CheckArchiveDirectory(const TIMGHeader& Header, const std::vector<TDirEntry>& Entries, std::int64_t Length,
                           const std::string& File) {
  const std::int64_t sectors = (Length + SectorSize - 1) / SectorSize;  // a ragged tail counts as padded
  const TDirEntry* lowest = nullptr;
  std::size_t lowestIndex = 0;
  for (std::size_t i = 0; i < Entries.size(); ++i) {
    const TDirEntry& e = Entries[i];
    if (e.Offset == 0) continue;  // removed
    if (e.Offset < 0 || e.Size < 0 || std::int64_t{e.Offset} + e.Size > sectors) {
      Invalid(TIMGErrorKind::DataPastEnd, File, DescribeEntry(i, e) + ", file of " + std::to_string(sectors) + " sectors");
    }
    // An entry without data has nothing the directory could overwrite.
    if (e.Size > 0 && (!lowest || e.Offset < lowest->Offset)) {
      lowest = &e;
      lowestIndex = i;
    }
  }
  if (lowest && HeaderSize + std::int64_t{DirEntrySize} * Header.Count > std::int64_t{lowest->Offset} * SectorSize) {
    Invalid(TIMGErrorKind::DirectoryOverlapsData, File, DescribeEntry(lowestIndex, *lowest));
  }
}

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

std::string EntryName(const TDirEntry& entry) { return std::string(EntryNameView(entry)); }

std::string_view EntryNameView(const TDirEntry& entry) noexcept {
  const char* name = entry.Name.data();
  return {name, static_cast<std::size_t>(std::find(name, name + NameSize, '\0') - name)};
}

int CompareNames(std::string_view a, std::string_view b) noexcept {
  const auto lower = [](char c) -> unsigned {
    const unsigned u = static_cast<unsigned char>(c);
    return u >= 'A' && u <= 'Z' ? u + unsigned{'a' - 'A'} : u;
  };
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    const unsigned x = lower(a[i]);
    const unsigned y = lower(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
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
