#pragma once
// On-disk records of an IMG archive of version 2 and their sector arithmetic.
// All fields are little-endian integers, decoded explicitly.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "archive/imgerror.h"

namespace brisvane {

inline constexpr std::int32_t SectorSize = 2048;

// "VER2" read as a little-endian word.
inline constexpr std::uint32_t IMGMagic = 0x32524556u;
// "VERF": fastman92's enhanced archive format (its entries possibly compressed), not read here.
inline constexpr std::uint32_t EnhancedIMGMagic = 0x46524556u;
inline constexpr std::int32_t HeaderSize = 8;
inline constexpr std::int32_t DirEntrySize = 32;
inline constexpr std::int32_t NameSize = 24;
// Archives stay below 2 GiB: 1,048,576 sectors.
inline constexpr std::int64_t MaxArchiveSectors = 1048576;
// An entry's size is one 16-bit field: at most 65,535 sectors (128 MiB less one sector).
inline constexpr std::int32_t MaxEntrySectors = 65535;

// Where a directory of Count entries ends: the header and Count entries of
// DirEntrySize bytes. Slot Count of a directory starts there too.
constexpr std::int64_t DirectoryEnd(std::int64_t Count) noexcept { return HeaderSize + std::int64_t{DirEntrySize} * Count; }

struct TIMGHeader {
  std::uint32_t Magic = 0;
  std::int32_t Count = 0;
};

// A directory entry: Offset (32 bits), two 16-bit sizes, the name. The game
// streams the second size when it is not 0, else the first; Size is that
// size. The two fields as the file holds them are kept for reports (an entry
// made in memory has 0 in both); writing ignores them and stores Size in the
// first field and 0 in the second.
struct TDirEntry {
  std::int32_t Offset = 0;  // first sector
  std::int32_t Size = 0;    // length in sectors, as the game streams it
  std::array<char, NameSize> Name{};
  std::uint16_t StreamingSize = 0;  // the first size field as read (bytes 4-5)
  std::uint16_t SizeInArchive = 0;  // the second size field as read (bytes 6-7)
};

// A slot with Offset 0 holds no entry: it was removed (its name may stay).
// The game and the compaction skip it.
constexpr bool IsRemoved(const TDirEntry& Entry) noexcept { return Entry.Offset == 0; }

using THeaderBytes = std::array<std::uint8_t, HeaderSize>;
using TEntryBytes = std::array<std::uint8_t, DirEntrySize>;

std::uint32_t ReadLE32(const std::uint8_t* Bytes) noexcept;
void WriteLE32(std::uint8_t* Bytes, std::uint32_t Value) noexcept;
std::uint16_t ReadLE16(const std::uint8_t* Bytes) noexcept;
void WriteLE16(std::uint8_t* Bytes, std::uint16_t Value) noexcept;

THeaderBytes EncodeHeader(const TIMGHeader& Header) noexcept;
TIMGHeader DecodeHeader(const std::uint8_t* Bytes) noexcept;
// Size in the first size field, 0 in the second. A Size outside 0..65535
// cannot be stored and raises std::out_of_range: writers refuse such an entry
// first (CheckEntrySize), with a message for the user.
TEntryBytes EncodeEntry(const TDirEntry& Entry);
TDirEntry DecodeEntry(const std::uint8_t* Bytes) noexcept;
// Raises TIMGError TooLarge (Operation, naming File and the entry) for an
// entry whose Size does not fit its 16-bit field.
void CheckEntrySize(std::size_t Index, const TDirEntry& Entry, const std::string& File, TIMGOperation Operation);

// The name held in a Name field: its bytes up to the first zero byte, or all 24.
std::string EntryName(const TDirEntry& Entry);
// The same without a copy: a view into the entry's Name field.
std::string_view EntryNameView(const TDirEntry& Entry) noexcept;
// Orders two names as the game compares them, ASCII letter case aside:
// negative, 0 or positive. Every case-blind comparison of names goes through it.
int CompareNames(std::string_view A, std::string_view B) noexcept;
// A hash of a name that agrees with CompareNames: names it finds equal hash alike.
std::size_t HashName(std::string_view Name) noexcept;
// CompareNames as function objects for ordered and hashed containers keyed by
// names (transparent: a std::string_view finds a std::string key).
struct TNameLess {
  using is_transparent = void;
  bool operator()(std::string_view A, std::string_view B) const noexcept { return CompareNames(A, B) < 0; }
};
struct TNameHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view Name) const noexcept { return HashName(Name); }
};
struct TNameEqual {
  using is_transparent = void;
  bool operator()(std::string_view A, std::string_view B) const noexcept { return CompareNames(A, B) == 0; }
};
// A Name field: 24 zero bytes with the first min(length, 24) bytes of Name over its start.
std::array<char, NameSize> MakeEntryName(std::string_view Name) noexcept;
// Maps the ASCII letters A..Z to a..z; no other byte changes.
std::string LowerAscii(std::string_view Text);
// Maps a..z to A..Z; no other byte changes.
std::string UpperAscii(std::string_view Text);

// Zero bytes that complete a block of Length bytes to whole sectors, at least
// one sector for an empty block: 0 -> 2048, 1 -> 2047, 2048 -> 0, 5000 -> 1144.
std::int32_t PaddingFor(std::int64_t Length) noexcept;
// Whole sectors that hold Length bytes (at least one).
std::int64_t SectorsFor(std::int64_t Length) noexcept;
// A byte count in sectors, rounded up (0 for 0): the sectors a file of
// Bytes covers.
constexpr std::int64_t SectorsCovering(std::int64_t Bytes) noexcept { return (Bytes + SectorSize - 1) / SectorSize; }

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

}  // namespace brisvane
