#pragma once
// On-disk records of an IMG archive of version 2 and their sector arithmetic.
// All fields are little-endian 32-bit integers, decoded explicitly.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace brisvane {

inline constexpr std::int32_t SectorSize = 2048;
// Open modes of TAPIFileStream and TIMGArchive.
inline constexpr std::uint16_t ModeRead = 0;          // an existing file, read only, shared with other readers
inline constexpr std::uint16_t ModeOpen = 2;          // an existing file, read and write, exclusively
inline constexpr std::uint16_t ModeCreate = 0xFFFF;   // created or emptied, read and write, exclusively
inline constexpr std::uint16_t ModeCreateNew = 0xFFFE;  // created; fails when the name exists (temporary files)

// "VER2" read as a little-endian word.
inline constexpr std::uint32_t IMGMagic = 0x32524556u;
inline constexpr std::int32_t HeaderSize = 8;
inline constexpr std::int32_t DirEntrySize = 32;
inline constexpr std::int32_t NameSize = 24;
// Archives stay below 2 GiB: 1,048,576 sectors.
inline constexpr std::int64_t MaxArchiveSectors = 1048576;

struct TIMGHeader {
  std::uint32_t Magic = 0;
  std::int32_t Count = 0;
};

struct TDirEntry {
  std::int32_t Offset = 0;  // first sector
  std::int32_t Size = 0;    // length in sectors
  std::array<char, NameSize> Name{};
};

using THeaderBytes = std::array<std::uint8_t, HeaderSize>;
using TEntryBytes = std::array<std::uint8_t, DirEntrySize>;

std::uint32_t ReadLE32(const std::uint8_t* p) noexcept;
void WriteLE32(std::uint8_t* p, std::uint32_t value) noexcept;

THeaderBytes EncodeHeader(const TIMGHeader& header) noexcept;
TIMGHeader DecodeHeader(const std::uint8_t* bytes) noexcept;
TEntryBytes EncodeEntry(const TDirEntry& entry) noexcept;
TDirEntry DecodeEntry(const std::uint8_t* bytes) noexcept;

// The name held in a Name field: its bytes up to the first zero byte, or all 24.
std::string EntryName(const TDirEntry& entry);
// The same without a copy: a view into the entry's Name field.
std::string_view EntryNameView(const TDirEntry& entry) noexcept;
// Orders two names as the game compares them, ASCII letter case aside:
// negative, 0 or positive.
int CompareNames(std::string_view a, std::string_view b) noexcept;
// A Name field: 24 zero bytes with the first min(length, 24) bytes of Name over its start.
std::array<char, NameSize> MakeEntryName(std::string_view Name) noexcept;
// Maps the ASCII letters A..Z to a..z; no other byte changes.
std::string LowerAscii(std::string_view text);
// Maps a..z to A..Z; no other byte changes.
std::string UpperAscii(std::string_view text);

// Zero bytes that complete a block of Length bytes to whole sectors, at least
// one sector for an empty block: 0 -> 2048, 1 -> 2047, 2048 -> 0, 5000 -> 1144.
std::int32_t PaddingFor(std::int64_t Length) noexcept;
// Whole sectors that hold Length bytes (at least one).
std::int64_t SectorsFor(std::int64_t Length) noexcept;

// The validity rules of an archive file, shared by every reader. Each raises
// TIMGError (operation Validate) naming File when the rule is broken.
// A file of Length bytes is at least a header long and below 2 GiB.
void CheckArchiveLength(std::int64_t Length, const std::string& File);
// Magic "VER2", Count not negative, the directory inside the file.
void CheckArchiveHeader(const TIMGHeader& Header, std::int64_t Length, const std::string& File);
// Every live entry's data inside the file (a length that is not whole sectors
// counts as padded with zeros), and the directory clear of the lowest live
// entry that holds data.
void CheckArchiveDirectory(const TIMGHeader& Header, const std::vector<TDirEntry>& Entries, std::int64_t Length,
                           const std::string& File);
// "entry 3 'name' at sector 5, 2 sectors", for messages.
std::string DescribeEntry(std::size_t Index, const TDirEntry& Entry);

// The file-name part of a path: the text after its last path separator
// ("/" on POSIX; "\", "/" and ":" on Windows).
std::string FileNamePart(std::string_view path);
// The folder part of a path with its trailing separator ("" when there is none).
std::string FolderPart(std::string_view path);
// The platform's path separator as a string ("/" or "\").
const char* PathSeparator() noexcept;

}  // namespace brisvane
