#include "game/registration.h"

#include <algorithm>
#include <array>
#include <stdexcept>

namespace brisvane {

namespace {

constexpr std::array<std::string_view, GameKindCount> KindNames = {"DFF", "TXD", "COL", "IPL", "DAT", "IFP", "RRR", "SCM"};
// The game keeps a kind only with its dot at byte 20 at most (nameSize - 4).
constexpr std::size_t LastDot = 20;
// Path node files are numbered 0..63.
constexpr std::int64_t DatFiles = 64;

bool SameLetters(char a, char b) noexcept {
  const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  return lower(a) == lower(b);
}

bool IsSpace(char c) noexcept { return c == ' ' || (c >= '\t' && c <= '\r'); }

// What sscanf("%d") reads from Text (up to its first zero); none when no digit.
std::optional<std::int64_t> ScanNumber(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && IsSpace(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  if (i >= text.size() || text[i] < '0' || text[i] > '9') return std::nullopt;
  std::int64_t value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = std::min<std::int64_t>(value * 10 + (text[i] - '0'), std::int64_t{1} << 40);  // far out of range is enough
  }
  return negative ? -value : value;
}

// The reading of a name field: as the game reads it, with its 24th byte
// zeroed (DropLast), or whole, to tell what the dropped byte changes.
TNameReading ReadField(const std::array<char, NameSize>& field, bool dropLast) {
  std::array<char, NameSize + 1> name{};
  std::copy(field.begin(), field.end(), name.begin());
  if (dropLast) name[NameSize - 1] = '\0';
  TNameReading r;
  r.FillsField = std::find(field.begin(), field.end(), '\0') == field.end();
  r.Read.assign(name.data());
  r.Dot = r.Read.find('.');
  if (r.Dot == std::string::npos) {
    r.Skip = TNameSkip::NoDot;
    r.Stem = r.Read;
    return r;
  }
  r.Stem = r.Read.substr(0, r.Dot);
  if (r.Dot > LastDot) {
    r.Skip = TNameSkip::DotPastByte20;
    return r;
  }
  // Three bytes after the dot, compared whole: a zero among them matches no kind.
  const char* kindBytes = name.data() + r.Dot + 1;
  r.KindBytes.assign(kindBytes, std::find(kindBytes, kindBytes + 3, '\0'));
  r.Skip = TNameSkip::UnknownKind;
  for (int k = 0; k < GameKindCount; ++k) {
    const std::string_view kind = KindNames[static_cast<std::size_t>(k)];
    if (r.KindBytes.size() == 3 && std::equal(kind.begin(), kind.end(), r.KindBytes.begin(), SameLetters)) {
      r.Skip = TNameSkip::None;
      r.Kind = static_cast<TGameKind>(k);
      break;
    }
  }
  if (r.Skip == TNameSkip::None && r.Kind == TGameKind::Dat) {
    // The dot becomes a zero; the number is read from byte 5 on, whatever is there.
    name[r.Dot] = '\0';
    r.Number = ScanNumber(std::string_view(name.data() + 5));
  }
  return r;
}

}  // namespace

std::string_view GameKindName(TGameKind Kind) noexcept { return KindNames[static_cast<std::size_t>(Kind)]; }

TGameKind GameKindOf(TFileKind Kind) noexcept {
  switch (Kind) {
    case TFileKind::Txd: return TGameKind::Txd;
    case TFileKind::Dff: return TGameKind::Dff;
    case TFileKind::Dat: return TGameKind::Dat;
    case TFileKind::Ipl: return TGameKind::Ipl;
    case TFileKind::Col: return TGameKind::Col;
    case TFileKind::Ifp: return TGameKind::Ifp;
  }
  return TGameKind::Dff;
}

std::optional<TFileKind> FileKindOf(TGameKind Kind) noexcept {
  for (int k = 0; k < FileKindCount; ++k) {
    if (GameKindOf(static_cast<TFileKind>(k)) == Kind) return static_cast<TFileKind>(k);
  }
  return std::nullopt;
}

// An entry made in memory holds its size in Size alone, as it would be
// written (in the first field); one read from a file holds both fields too.
std::uint16_t FirstSizeField(const TDirEntry& Entry) noexcept {
  const bool asRead = Entry.StreamingSize != 0 || Entry.SizeInArchive != 0;
  return asRead ? Entry.StreamingSize : static_cast<std::uint16_t>(Entry.Size);
}

std::uint16_t SecondSizeField(const TDirEntry& Entry) noexcept { return Entry.SizeInArchive; }

std::int32_t StreamedSectors(const TDirEntry& Entry) noexcept { return Entry.Size; }

TNameReading ReadEntryName(const TDirEntry& Entry) {
  TNameReading reading = ReadField(Entry.Name, true);
  if (reading.FillsField) {
    // What the whole field would have given, had the game kept its 24th byte.
    const TNameReading whole = ReadField(Entry.Name, false);
    reading.LastByteMatters = whole.Skip != reading.Skip || whole.Kind != reading.Kind;
  }
  return reading;
}

std::optional<TGameKey> KeyOf(const TNameReading& Reading) {
  if (Reading.Skip != TNameSkip::None || TakesNewSlot(Reading.Kind)) return std::nullopt;
  if (Reading.Kind == TGameKind::Dat) {
    return TGameKey{TGameKind::Dat, Reading.Number ? std::to_string(*Reading.Number) : "?"};
  }
  return TGameKey{Reading.Kind, UpperAscii(Reading.Stem)};
}

std::vector<TNameNote> NameNotes(const TNameReading& Reading) {
  std::vector<TNameNote> notes;
  if (Reading.LastByteMatters) notes.push_back(TNameNote::LastByteDropped);
  const std::size_t last = Reading.Read.rfind('.');
  if (Reading.Dot != std::string::npos && last != Reading.Dot) {
    const std::string_view lastExtension = std::string_view(Reading.Read).substr(last + 1);
    const bool same = Reading.Skip == TNameSkip::None && lastExtension.size() == 3 &&
                      std::equal(lastExtension.begin(), lastExtension.end(), Reading.KindBytes.begin(), SameLetters);
    if (!same) notes.push_back(TNameNote::FirstDot);
  } else if (Reading.Skip == TNameSkip::None && Reading.Read.size() > Reading.Dot + 4) {
    notes.push_back(TNameNote::KindPrefix);
  }
  if (Reading.Skip == TNameSkip::None && Reading.Kind == TGameKind::Dat) {
    if (!Reading.Number) {
      notes.push_back(TNameNote::DatNoNumber);
    } else if (*Reading.Number < 0 || *Reading.Number >= DatFiles) {
      notes.push_back(TNameNote::DatOutOfRange);
    } else if (CompareNames(Reading.Stem, "nodes" + std::to_string(*Reading.Number)) != 0) {
      notes.push_back(TNameNote::DatNumber);
    }
  }
  return notes;
}

std::size_t HashKey(TGameKind Kind, std::string_view Name) noexcept {
  return std::hash<std::string_view>()(Name) * 31 + static_cast<std::size_t>(Kind);
}

std::size_t TGameRegistration::TKeyHash::operator()(std::int32_t Id) const noexcept {
  const TStreamId& id = (*Ids)[static_cast<std::size_t>(Id)];
  return HashKey(id.Kind, id.Key);
}
std::size_t TGameRegistration::TKeyHash::operator()(const TGameKey& Key) const noexcept {
  return HashKey(Key.Kind, Key.Name);
}
bool TGameRegistration::TKeyEqual::operator()(std::int32_t A, std::int32_t B) const noexcept {
  const TStreamId& a = (*Ids)[static_cast<std::size_t>(A)];
  const TStreamId& b = (*Ids)[static_cast<std::size_t>(B)];
  return a.Kind == b.Kind && a.Key == b.Key;
}
bool TGameRegistration::TKeyEqual::operator()(const TGameKey& A, std::int32_t B) const noexcept {
  const TStreamId& b = (*Ids)[static_cast<std::size_t>(B)];
  return A.Kind == b.Kind && A.Name == b.Key;
}
bool TGameRegistration::TKeyEqual::operator()(std::int32_t A, const TGameKey& B) const noexcept { return (*this)(B, A); }

TGameRegistration::TGameRegistration(const std::vector<const std::vector<TDirEntry>*>& Directories)
    : FDirectories(Directories), FFates(Directories.size()) {
  std::size_t total = 0;
  for (const std::vector<TDirEntry>* entries : Directories) total += entries ? entries->size() : 0;
  FIds->reserve(total);
  FKeyed.reserve(total);
  for (std::size_t a = 0; a < Directories.size(); ++a) {
    const std::vector<TDirEntry>* entries = Directories[a];
    if (entries == nullptr) continue;
    std::vector<TEntryFate>& fates = FFates[a];
    fates.resize(entries->size());
    std::int32_t previous = -1;  // the chain starts anew in every archive
    for (std::size_t i = 0; i < entries->size(); ++i) {
      const TDirEntry& entry = (*entries)[i];
      TEntryFate& fate = fates[i];
      FBufferSectors = std::max<std::int32_t>(FBufferSectors, FirstSizeField(entry));
      fate.Sectors = StreamedSectors(entry);
      const TNameReading reading = ReadEntryName(entry);
      fate.Skip = reading.Skip;
      if (reading.Skip != TNameSkip::None) {
        previous = -1;
        continue;
      }
      fate.Kind = reading.Kind;
      std::int32_t id = -1;
      const std::optional<TGameKey> key = KeyOf(reading);
      if (key) {
        const auto found = FKeyed.find(*key);
        if (found != FKeyed.end()) id = *found;
      }
      if (id < 0) {
        id = static_cast<std::int32_t>(FIds->size());
        TStreamId added;
        added.Kind = reading.Kind;
        added.Key = key ? key->Name : UpperAscii(reading.Stem);
        FIds->push_back(std::move(added));
        if (key) FKeyed.insert(id);
      }
      fate.Id = id;
      TStreamId& info = (*FIds)[static_cast<std::size_t>(id)];
      if (info.At && info.Sectors != 0) {
        fate.Fate = TFate::HeldAlready;  // the chain runs past it
        continue;
      }
      fate.Fate = TFate::Registered;
      if (info.At) info.Superseded = true;
      info.At = {static_cast<std::int32_t>(a), static_cast<std::int32_t>(i)};
      info.Offset = entry.Offset;
      info.Sectors = fate.Sectors;
      if (previous >= 0) (*FIds)[static_cast<std::size_t>(previous)].Next = id;
      previous = id;
    }
  }
}

const TEntryFate& TGameRegistration::Fate(TEntryRef Entry) const {
  return FFates.at(static_cast<std::size_t>(Entry.Archive)).at(static_cast<std::size_t>(Entry.Index));
}

std::int32_t TGameRegistration::IdOf(const TGameKey& Key) const {
  const auto found = FKeyed.find(Key);
  return found == FKeyed.end() ? -1 : *found;
}

std::optional<TEntryRef> TGameRegistration::Holder(const TGameKey& Key) const {
  const std::int32_t id = IdOf(Key);
  if (id < 0) return std::nullopt;
  const TStreamId& info = (*FIds)[static_cast<std::size_t>(id)];
  if (!info.At || info.Sectors == 0) return std::nullopt;
  return info.At;
}

std::optional<TEntryRef> TGameRegistration::HeldBy(TEntryRef Entry) const {
  const TEntryFate& fate = Fate(Entry);
  if (fate.Id < 0) return std::nullopt;
  const TStreamId& info = (*FIds)[static_cast<std::size_t>(fate.Id)];
  if (info.At == Entry) return std::nullopt;
  return info.At;
}

std::vector<TLink> TGameRegistration::Links(std::size_t A) const {
  std::vector<TLink> links;
  for (const TStreamId& info : *FIds) {
    if (info.Next < 0 || info.At.Archive != static_cast<std::int32_t>(A)) continue;
    const TStreamId& next = (*FIds)[static_cast<std::size_t>(info.Next)];
    // A batch never takes the model it began with again: a link to itself reads nothing.
    if (&next == &info) continue;
    TLink link{info.At, next.At, TLinkFault::None, {}};
    const std::int64_t end = std::int64_t{info.Offset} + info.Sectors;
    if (next.At.Archive != info.At.Archive) {
      link.Fault = TLinkFault::OtherArchive;
    } else if (next.Offset == end) {
      link.Fault = TLinkFault::None;
    } else if (next.Offset > end) {
      link.Fault = TLinkFault::Gap;
    } else if (next.Offset >= info.Offset) {
      link.Fault = TLinkFault::Overlap;
    } else {
      link.Fault = TLinkFault::Behind;
    }
    if (next.At.Archive == info.At.Archive) {
      const std::vector<TEntryFate>& fates = FFates[A];
      const auto [low, high] = std::minmax(info.At.Index, next.At.Index);
      for (std::int32_t i = low + 1; i < high; ++i) {
        if (fates[static_cast<std::size_t>(i)].Fate == TFate::HeldAlready) link.HeldBetween.push_back(i);
      }
    }
    links.push_back(std::move(link));
  }
  std::sort(links.begin(), links.end(), [](const TLink& x, const TLink& y) { return x.From.Index < y.From.Index; });
  return links;
}

std::int64_t TGameRegistration::BrokenLinks(std::size_t A) const {
  std::int64_t broken = 0;
  for (const TLink& link : Links(A)) broken += link.Fault != TLinkFault::None ? 1 : 0;
  return broken;
}

}  // namespace brisvane
