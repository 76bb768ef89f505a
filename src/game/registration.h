#pragma once
// How the game registers the entries of the archives it loads, and which
// bytes it then streams for them (CStreaming::LoadCdDirectory and
// CStreaming::RequestModelStream of the PC game):
// - per archive in slot order, per entry in directory order, it reads the
//   name field with its 24th byte set to zero, takes the kind from the three
//   bytes after the FIRST dot (ASCII letter case aside, as a prefix: a.dffx
//   is a DFF) and skips the entry, starting its chain anew, when there is no
//   dot, the dot lies past byte 20, or those bytes are none of DFF TXD COL
//   IPL DAT IFP RRR SCM;
// - DFF, TXD, IPL and IFP register under the name before the first dot
//   (letter case aside), DAT under the number read from the name's sixth
//   byte on (nodes12.dat: 12; the first five bytes are not looked at); every
//   DFF counts as one a model definition knows (Brisvane reads no IDE file),
//   which asks more of a layout, never less;
// - COL, RRR and SCM take a new slot for every entry: all are loaded;
// - an entry whose key holds a size already (from an earlier entry or an
//   archive loaded before) is skipped as held already, and the chain runs
//   past it; an entry of size 0 is registered but holds nothing, so a later
//   entry of its key registers again over it;
// - each registered entry is linked to the one registered before it in the
//   same archive; asked for an entry, the game reads it and up to 15 linked
//   successors in one read from its offset, each at the running sum of the
//   sizes before it. A link whose successor does not start in the sector
//   where its predecessor ends hands the successor other bytes;
// - the size streamed is the second 16-bit size field when it is not 0,
//   else the first; the streaming buffer is sized from the largest first
//   field of all entries.
// A removed slot (offset 0) is not skipped either: the game registers it
// like any entry and would read the archive's own first sectors for it. The
// runs drop such slots from every archive they write.

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "archive/imgformat.h"
#include "game/filekinds.h"

namespace brisvane {

// The kinds the game streams, in the order it tries their extensions.
enum class TGameKind : std::uint8_t { Dff, Txd, Col, Ipl, Dat, Ifp, Rrr, Scm };
inline constexpr int GameKindCount = 8;

// "DFF", "TXD", ...
std::string_view GameKindName(TGameKind Kind) noexcept;
// COL, RRR and SCM: the game looks no name up, every entry takes a new slot.
constexpr bool TakesNewSlot(TGameKind Kind) noexcept {
  return Kind == TGameKind::Col || Kind == TGameKind::Rrr || Kind == TGameKind::Scm;
}
// The kind a file kind of Brisvane's names, and back (RRR and SCM: none).
TGameKind GameKindOf(TFileKind Kind) noexcept;
std::optional<TFileKind> FileKindOf(TGameKind Kind) noexcept;

// The sectors the game streams for an entry, and the two size fields as the
// file holds them.
std::int32_t StreamedSectors(const TDirEntry& Entry) noexcept;
std::uint16_t FirstSizeField(const TDirEntry& Entry) noexcept;
std::uint16_t SecondSizeField(const TDirEntry& Entry) noexcept;

// Why the game skips an entry for its name.
enum class TNameSkip : std::uint8_t { None, NoDot, DotPastByte20, UnknownKind };

// How the game reads a name field.
struct TNameReading {
  TNameSkip Skip = TNameSkip::None;
  TGameKind Kind = TGameKind::Dff;  // when not skipped
  std::string Read;          // what the game reads: the field up to its first zero, at most 23 bytes
  bool FillsField = false;   // the field holds no zero byte: the game drops its 24th
  bool LastByteMatters = false;  // and with it the game would read another kind, or one where it reads none
  std::size_t Dot = std::string::npos;  // the first dot in Read
  std::string Stem;          // Read before the first dot (all of it without a dot)
  std::string KindBytes;     // the (up to) three bytes after the dot the game compares
  // DAT: the number the game reads from the sixth byte of the field on
  // (with the dot and the 24th byte set to zero); none when none reads.
  std::optional<std::int64_t> Number;
};
TNameReading ReadEntryName(const TDirEntry& Entry);

// The key a keyed kind registers under: its kind and the stem in capitals
// (DAT: the number in decimal, "?" when none reads). COL, RRR and SCM
// have none.
struct TGameKey {
  TGameKind Kind = TGameKind::Dff;
  std::string Name;
  auto operator<=>(const TGameKey&) const = default;
};
std::optional<TGameKey> KeyOf(const TNameReading& Reading);
// A hash of a key that agrees with its equality, for hashed containers of keys.
std::size_t HashKey(TGameKind Kind, std::string_view Name) noexcept;
struct TGameKeyHash {
  std::size_t operator()(const TGameKey& Key) const noexcept { return HashKey(Key.Kind, Key.Name); }
};

// Ways the game reads a name otherwise than it looks.
enum class TNameNote : std::uint8_t {
  LastByteDropped,  // it fills all 24 bytes, and without the 24th the game reads another kind or none
  FirstDot,         // it has more than one dot: the kind comes from the first (abc.dff.bak is model abc)
  KindPrefix,       // more than three letters after its only dot: the game reads three (abc.dffx is model abc)
  DatNumber,        // a DAT not named nodesN: the game reads its number from the sixth byte on
  DatNoNumber,      // a DAT from whose sixth byte on no number reads: the game's id for it is undefined
  DatOutOfRange,    // a DAT whose number is not 0..63: it lands on another kind's id
};
std::vector<TNameNote> NameNotes(const TNameReading& Reading);

// What the game does with one entry.
enum class TFate : std::uint8_t {
  Skipped,      // for its name (Reading.Skip); the chain starts anew after it
  Registered,   // takes its key's place in the streaming (or, of size 0, sets it without holding it)
  HeldAlready,  // its key holds a size already: skipped, the chain runs past it
};

// An entry of the list of archives: archive (slot order as given) and directory slot.
struct TEntryRef {
  std::int32_t Archive = -1;
  std::int32_t Index = -1;
  bool operator==(const TEntryRef&) const = default;
  explicit operator bool() const noexcept { return Archive >= 0; }
};

struct TEntryFate {
  TFate Fate = TFate::Skipped;
  TNameSkip Skip = TNameSkip::None;
  TGameKind Kind = TGameKind::Dff;
  std::int32_t Id = -1;  // the game's streaming id (Registered, HeldAlready); -1 when skipped
  std::int32_t Sectors = 0;  // streamed
};

// One id of the game's streaming: the key it stands for, where it ends up.
struct TStreamId {
  std::string Key;   // TGameKey's Name; COL, RRR, SCM: the stem in capitals
  TEntryRef At;      // the entry whose place it holds: the last one registered under it
  std::int32_t Offset = 0;
  std::int32_t Sectors = 0;
  std::int32_t Next = -1;  // the id the game reads after it in one batch; -1: none
  TGameKind Kind = TGameKind::Dff;  // last with the flag: an id takes 56 bytes, not 64
  bool Superseded = false;  // an entry of size 0 registered it first, a later entry again
};

// What a link hands its successor when both are read in one batch.
enum class TLinkFault : std::uint8_t {
  None,          // the successor starts where its predecessor ends
  Gap,           // it starts further on
  Overlap,       // it starts inside its predecessor's sectors
  Behind,        // it starts before its predecessor
  OtherArchive,  // it lies in another archive (through an entry of size 0 registered again)
};

struct TLink {
  TEntryRef From;
  TEntryRef To;
  TLinkFault Fault = TLinkFault::None;
  // Entries held already that lie between the two in directory order (same archive only).
  std::vector<std::int32_t> HeldBetween;
};

class TGameRegistration {
 public:
  // The directories of the archives the game reads, in slot order; null for
  // an archive whose directory it does not read (missing, or past its slots).
  explicit TGameRegistration(const std::vector<const std::vector<TDirEntry>*>& Directories);

  std::size_t ArchiveCount() const noexcept { return FFates.size(); }
  // Archive A's entries, slot i at i (empty for a null directory).
  const std::vector<TEntryFate>& Fates(std::size_t A) const { return FFates.at(A); }
  const TEntryFate& Fate(TEntryRef Entry) const;
  const std::vector<TStreamId>& Ids() const noexcept { return *FIds; }
  // The id registered under Key; -1 when none.
  std::int32_t IdOf(const TGameKey& Key) const;
  // The entry whose bytes the game streams for Key: the one holding it (with
  // a size); none when no entry holds it.
  std::optional<TEntryRef> Holder(const TGameKey& Key) const;
  // The entry that holds an entry's key when it is held already, or that
  // registered its key again over an entry of size 0; none otherwise.
  std::optional<TEntryRef> HeldBy(TEntryRef Entry) const;
  // The links whose predecessor lies in archive A, in its directory order.
  std::vector<TLink> Links(std::size_t A) const;
  std::int64_t BrokenLinks(std::size_t A) const;
  // The largest first size field of all entries (the streaming buffer's size
  // in sectors, before the game makes it even).
  std::int32_t BufferSectors() const noexcept { return FBufferSectors; }

 private:
  // The ids of the keys, hashed by the key each id holds: a set of numbers
  // rather than a map of copies of the keys (a modded archive registers
  // tens of thousands). The ids live on the heap, so that the set's view of
  // them survives a move of the model.
  struct TKeyHash {
    const std::vector<TStreamId>* Ids;
    using is_transparent = void;
    std::size_t operator()(std::int32_t Id) const noexcept;
    std::size_t operator()(const TGameKey& Key) const noexcept;
  };
  struct TKeyEqual {
    const std::vector<TStreamId>* Ids;
    using is_transparent = void;
    bool operator()(std::int32_t A, std::int32_t B) const noexcept;
    bool operator()(const TGameKey& A, std::int32_t B) const noexcept;
    bool operator()(std::int32_t A, const TGameKey& B) const noexcept;
  };

  std::vector<const std::vector<TDirEntry>*> FDirectories;
  std::vector<std::vector<TEntryFate>> FFates;
  std::unique_ptr<std::vector<TStreamId>> FIds = std::make_unique<std::vector<TStreamId>>();
  std::unordered_set<std::int32_t, TKeyHash, TKeyEqual> FKeyed{0, TKeyHash{FIds.get()}, TKeyEqual{FIds.get()}};
  std::int32_t FBufferSectors = 0;
};

}  // namespace brisvane
