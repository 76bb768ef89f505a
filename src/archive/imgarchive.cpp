#include "archive/imgarchive.h"

#include <algorithm>
#include <exception>
#include <stdexcept>
#include <utility>

namespace brisvane {

namespace {

constexpr std::int64_t Sector = SectorSize;
// Buffer for moving data inside the archive file.
constexpr std::int64_t MoveBufferSize = 1024 * 1024;
// The directory is read in pieces of at most this many bytes (one piece for
// any real archive).
constexpr std::int64_t DirectoryChunk = 4 * 1024 * 1024;
constexpr const char* RebuildFilePrefix = "IMGRebuild-";
// A run of adjacent entries copied in one call is cut at this size, so that
// the progress shown stays close to the bytes copied.
constexpr std::int64_t RebuildRunLimit = 16 * 1024 * 1024;

// Index of the live entry with data placed lowest (first of equals); entries
// with Offset 0 (removed) or Size 0 (no data) have nothing the directory
// could overwrite and are skipped. -1 when there is none.
std::int32_t LowestDataIndex(const std::vector<TDirEntry>& entries) noexcept {
  std::int32_t best = -1;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const TDirEntry& e = entries[i];
    if (e.Offset == 0 || e.Size <= 0) continue;
    if (best < 0 || e.Offset < entries[static_cast<std::size_t>(best)].Offset) best = static_cast<std::int32_t>(i);
  }
  return best;
}

// Free slots before sector lowestOffset for a directory of count entries,
// truncated toward zero.
std::int64_t FreeSlotsBefore(std::int64_t lowestOffset, std::int64_t count) noexcept {
  return (lowestOffset * Sector - HeaderSize - DirEntrySize * count) / DirEntrySize;
}

// Length in sectors that the archive reaches when the directory of entries
// and the new slot added (its data already at the end) grows by relocating
// from an end of endSectors, as AppendEntry does. The entries are not
// copied (a modded archive has tens of thousands): the few that move are
// kept aside. Stops early once the limit is reached.
std::int64_t EndAfterGrowth(const std::vector<TDirEntry>& entries, const TDirEntry& added, std::int64_t endSectors) {
  const std::size_t count = entries.size() + 1;
  std::vector<std::pair<std::size_t, std::int32_t>> moved;  // slot, its new offset
  const auto entryAt = [&](std::size_t i) {
    TDirEntry e = i < entries.size() ? entries[i] : added;
    for (const auto& [slot, offset] : moved) {
      if (slot == i) e.Offset = offset;
    }
    return e;
  };
  while (endSectors < MaxArchiveSectors) {
    // The lowest data as the directory then lists it (first of equals).
    std::size_t lowest = count;
    std::int32_t lowestOffset = 0;
    for (std::size_t i = 0; i < count; ++i) {
      const TDirEntry e = entryAt(i);
      if (e.Offset == 0 || e.Size <= 0) continue;
      if (lowest == count || e.Offset < lowestOffset) {
        lowest = i;
        lowestOffset = e.Offset;
      }
    }
    const std::int64_t limit = lowest == count ? std::max<std::int64_t>(endSectors, 1) : lowestOffset;
    if (FreeSlotsBefore(limit, static_cast<std::int64_t>(count)) > 0 || lowest == count) break;
    moved.emplace_back(lowest, static_cast<std::int32_t>(endSectors));
    endSectors += entryAt(lowest).Size;
  }
  return endSectors;
}

TAPIFileStream& StreamOf(TIMGArchive& a) {
  if (!a.Data.Stream || !a.Data.Stream->IsOpen()) {
    throw TIMGError(TIMGErrorKind::System, TIMGOperation::Open, a.FileName, 0, "the archive is not open");
  }
  return *a.Data.Stream;
}

// Reads and checks header and directory of a just opened file; an invalid
// archive is refused before anything is written to it.
void Load(TIMGArchive& a) {
  TAPIFileStream& s = StreamOf(a);
  const std::int64_t length = s.GetSize();
  CheckArchiveLength(length, a.FileName);
  TIMGHeader header;
  a.ReadHeader(header);
  CheckArchiveHeader(header, length, a.FileName);
  a.Header = header;
  a.ReadDirectory();
  CheckArchiveDirectory(a.Header, a.Data.Entries, length, a.FileName);
}

// Pads a file of length bytes that is not whole sectors long with zeros;
// returns its length in sectors, the place of the next data.
std::int64_t PadToWholeSectors(TIMGArchive& a, std::int64_t length) {
  TAPIFileStream& s = StreamOf(a);
  const std::int64_t rest = length % Sector;
  if (rest != 0) {
    s.Seek(length);
    s.WriteZeros(Sector - rest);
  }
  return (length + Sector - 1) / Sector;
}

std::int64_t PadToWholeSectors(TIMGArchive& a) { return PadToWholeSectors(a, StreamOf(a).GetSize()); }

// Refuses, before anything is written, an add of dataSectors (with a new
// slot, if newSlot, and the relocations that slot brings) that would make the
// archive reach 2 GiB. Returns the archive's length in bytes, for the add.
std::int64_t CheckRoom(TIMGArchive& a, const std::vector<TDirEntry>& onDisk, std::int32_t lowest,
                       std::int64_t dataSectors, bool newSlot, const std::string& what) {
  const std::int64_t archiveLength = StreamOf(a).GetSize();
  const std::int64_t end = (archiveLength + Sector - 1) / Sector;
  std::int64_t finalEnd = end + dataSectors;
  if (newSlot && finalEnd < MaxArchiveSectors) {
    const std::vector<TDirEntry>& entries = onDisk;
    std::int64_t limit = lowest >= 0 ? entries[static_cast<std::size_t>(lowest)].Offset : finalEnd;
    if (dataSectors > 0) limit = std::min(limit, end);
    limit = std::max<std::int64_t>(limit, 1);
    // The growth is only played through when the directory is full.
    if (FreeSlotsBefore(limit, static_cast<std::int64_t>(entries.size()) + 1) <= 0) {
      TDirEntry added;
      added.Offset = static_cast<std::int32_t>(end);
      added.Size = static_cast<std::int32_t>(dataSectors);
      finalEnd = EndAfterGrowth(entries, added, finalEnd);
    }
  }
  if (finalEnd >= MaxArchiveSectors) {
    throw TIMGError(TIMGErrorKind::TooLarge, TIMGOperation::Add, a.FileName, 0,
                    what + ": " + std::to_string(finalEnd) + " sectors");
  }
  return archiveLength;
}

// Appends Length bytes from Source's position as a data block (zero padded,
// at least one sector) at the end of the archive, archiveLength bytes long,
// and gives its entry.
TDirEntry AppendBlock(TIMGArchive& a, std::int64_t archiveLength, TAPIFileStream& Source, std::int64_t Length,
                      const std::string& Key) {
  TAPIFileStream& s = StreamOf(a);
  const std::int64_t end = PadToWholeSectors(a, archiveLength);
  const std::int32_t padding = PaddingFor(Length);
  TDirEntry entry;
  entry.Offset = static_cast<std::int32_t>(end);
  entry.Size = static_cast<std::int32_t>((Length + padding) / Sector);
  entry.Name = MakeEntryName(LowerAscii(Key));
  s.Seek(end * Sector);
  if (Length > 0) s.CopyFrom(Source, Length);
  s.WriteZeros(padding);
  return entry;
}

// Copies Length bytes inside the archive file, from byte From to byte To,
// through one large buffer; bytes past the end of the file read as zeros.
void MoveData(TIMGArchive& a, std::int64_t From, std::int64_t To, std::int64_t Length) {
  TAPIFileStream& s = StreamOf(a);
  if (Length <= 0) return;
  std::vector<char> buffer(static_cast<std::size_t>(std::min(Length, MoveBufferSize)));
  std::int64_t done = 0;
  while (done < Length) {
    const auto chunk = static_cast<std::uint32_t>(std::min<std::int64_t>(Length - done, MoveBufferSize));
    s.Seek(From + done);
    const std::uint32_t got = s.Read(buffer.data(), chunk);
    std::fill(buffer.begin() + got, buffer.begin() + chunk, '\0');
    s.Seek(To + done);
    s.Write(buffer.data(), chunk);
    done += chunk;
  }
}

}  // namespace

TIMGArchive::TIMGArchive(const std::string& FileName_, std::uint16_t Mode) : FileName(FileName_) {
  if (Mode != ModeOpen && Mode != ModeCreate && Mode != ModeRead) throw std::invalid_argument("TIMGArchive: unknown mode");
  FReadOnly = Mode == ModeRead;
  Data.Stream = std::make_unique<TAPIFileStream>(FileName, Mode);
  if (Mode == ModeCreate) {
    Header.Magic = IMGMagic;
    Header.Count = 0;
    Data.Entries.clear();
    FOnDisk.clear();
    ResetIndexes();
    Data.Stream->Seek(0);
    WriteZeros(*Data.Stream, SectorSize);
    WriteHeader(Header);
  } else {
    Load(*this);
  }
  FValid = true;
}

TIMGArchive::~TIMGArchive() {
  try {
    Close();
  } catch (...) {
    // Destruction reports nothing; callers who care call Close() first.
  }
}

void TIMGArchive::Close() {
  if (!Data.Stream || !Data.Stream->IsOpen()) return;
  Header.Magic = IMGMagic;
  if (FValid && !FReadOnly && (Header.Magic != FHeaderOnDisk.Magic || Header.Count != FHeaderOnDisk.Count)) {
    try {
      WriteHeader(Header);
    } catch (...) {
      Data.Stream.reset();
      throw;
    }
  }
  Data.Stream->Close();
}

void TIMGArchive::Sync() { StreamOf(*this).Sync(); }

std::int32_t TIMGArchive::EntryCount() const noexcept { return Header.Count; }

void TIMGArchive::GetEntry(std::int32_t Index, TDirEntry& Entry) const noexcept {
  if (Index < 0 || Index >= Header.Count || static_cast<std::size_t>(Index) >= Data.Entries.size()) return;
  Entry = Data.Entries[static_cast<std::size_t>(Index)];
}

void TIMGArchive::ExtractFile(std::int32_t Index, const std::string& Path) {
  if (Index < 0 || Index >= Header.Count) return;
  const TDirEntry entry = Data.Entries[static_cast<std::size_t>(Index)];
  TAPIFileStream& s = StreamOf(*this);
  auto target = std::make_unique<TAPIFileStream>(Path, ModeCreate);
  try {
    if (entry.Size > 0) {
      s.Seek(std::int64_t{entry.Offset} * Sector);
      target->CopyFrom(s, std::int64_t{entry.Size} * Sector);
    }
    target->Close();
  } catch (...) {
    // A half-written copy is worth nothing; it is closed, then removed.
    target.reset();
    try {
      RemoveFile(Path);
    } catch (...) {
    }
    throw;
  }
}

void TIMGArchive::RemoveEntry(std::int32_t Index) noexcept {
  if (Index >= 0 && Index < Header.Count) ClearEntry(Index);
}

std::int32_t TIMGArchive::SizeInSectors() { return static_cast<std::int32_t>(StreamOf(*this).GetSize() / Sector); }

std::int32_t TIMGArchive::IndexOf(std::string_view Key) const {
  // The last slot of a name wins; removed slots keep their names. No stored
  // name is longer than 24 bytes or holds a zero byte, so such a key never matches.
  if (Key.size() > static_cast<std::size_t>(NameSize) || Key.find('\0') != std::string_view::npos) return -1;
  const auto found = FNameIndex.find(Key);
  return found == FNameIndex.end() ? -1 : *found;
}

std::int32_t TIMGArchive::FirstFileIndex() const noexcept {
  std::size_t best = 0;
  for (std::size_t i = 1; i < Data.Entries.size(); ++i) {
    if (Data.Entries[i].Offset < Data.Entries[best].Offset) best = i;
  }
  return static_cast<std::int32_t>(best);
}

void TIMGArchive::ReadHeader(TIMGHeader& Into) {
  TAPIFileStream& s = StreamOf(*this);
  THeaderBytes bytes{};
  s.Seek(0);
  s.ReadExact(bytes.data(), HeaderSize);
  Into = DecodeHeader(bytes.data());
  FHeaderOnDisk = Into;
}

std::int32_t TIMGArchive::WriteHeader(const TIMGHeader& From) {
  RequireWritable();
  TAPIFileStream& s = StreamOf(*this);
  const THeaderBytes bytes = EncodeHeader(From);
  s.WriteAt(0, bytes.data(), HeaderSize);
  FHeaderOnDisk = From;
  return 0;
}

void TIMGArchive::RequireWritable() const {
  if (FReadOnly) throw std::logic_error("TIMGArchive: '" + FileName + "' was opened read only");
}

void TIMGArchive::ReadDirectory() {
  TAPIFileStream& s = StreamOf(*this);
  const auto count = static_cast<std::size_t>(std::max(Header.Count, 0));
  std::vector<TDirEntry> entries(count);
  const std::size_t perChunk = static_cast<std::size_t>(DirectoryChunk / DirEntrySize);
  std::vector<std::uint8_t> buffer(std::min(count, perChunk) * DirEntrySize);
  s.Seek(HeaderSize);
  for (std::size_t first = 0; first < count; first += perChunk) {
    const std::size_t n = std::min(perChunk, count - first);
    s.ReadExact(buffer.data(), static_cast<std::uint32_t>(n * DirEntrySize));
    for (std::size_t k = 0; k < n; ++k) entries[first + k] = DecodeEntry(buffer.data() + k * DirEntrySize);
  }
  Data.Entries = std::move(entries);
  FOnDisk.clear();
  ResetIndexes();
}

namespace {

unsigned char LowerByte(char c) noexcept {
  const auto u = static_cast<unsigned char>(c);
  return u >= 'A' && u <= 'Z' ? static_cast<unsigned char>(u + ('a' - 'A')) : u;
}

// FNV-1a over the name's bytes with A..Z read as a..z.
std::size_t HashName(std::string_view name) noexcept {
  std::uint64_t h = 14695981039346656037ull;
  for (const char c : name) h = (h ^ LowerByte(c)) * 1099511628211ull;
  return static_cast<std::size_t>(h);
}

bool SameName(std::string_view a, std::string_view b) noexcept { return CompareNames(a, b) == 0; }

}  // namespace

std::size_t TIMGArchive::TSlotNameHash::operator()(std::int32_t Slot) const noexcept {
  return HashName(EntryNameView((*Entries)[static_cast<std::size_t>(Slot)]));
}
std::size_t TIMGArchive::TSlotNameHash::operator()(std::string_view Name) const noexcept { return HashName(Name); }
bool TIMGArchive::TSlotNameEqual::operator()(std::int32_t A, std::int32_t B) const noexcept {
  return SameName(EntryNameView((*Entries)[static_cast<std::size_t>(A)]), EntryNameView((*Entries)[static_cast<std::size_t>(B)]));
}
bool TIMGArchive::TSlotNameEqual::operator()(std::string_view A, std::int32_t B) const noexcept {
  return SameName(A, EntryNameView((*Entries)[static_cast<std::size_t>(B)]));
}
bool TIMGArchive::TSlotNameEqual::operator()(std::int32_t A, std::string_view B) const noexcept {
  return SameName(EntryNameView((*Entries)[static_cast<std::size_t>(A)]), B);
}

void TIMGArchive::IndexSlot(std::int32_t Slot) {
  const auto [found, added] = FNameIndex.insert(Slot);
  if (added || *found >= Slot) return;
  FNameIndex.erase(found);
  FNameIndex.insert(Slot);
}

void TIMGArchive::ResetIndexes() {
  FNameIndex.clear();
  FNameIndex.reserve(Data.Entries.size());
  for (std::size_t i = 0; i < Data.Entries.size(); ++i) IndexSlot(static_cast<std::int32_t>(i));
  FLowestKnown = false;
}

std::int32_t TIMGArchive::LowestOnDisk() const {
  if (!FLowestKnown) {
    FLowest = LowestDataIndex(OnDisk());
    FLowestKnown = true;
  }
  return FLowest;
}

void TIMGArchive::NoteLowest(std::int32_t Index, const TDirEntry& New) {
  if (!FLowestKnown) return;
  if (Index == FLowest) {
    FLowestKnown = false;  // the lowest data moved: search again when asked
  } else if (New.Offset != 0 && New.Size > 0) {
    const TDirEntry* lowest = FLowest < 0 ? nullptr : &OnDisk()[static_cast<std::size_t>(FLowest)];
    if (!lowest || New.Offset < lowest->Offset || (New.Offset == lowest->Offset && Index < FLowest)) FLowest = Index;
  }
}

std::int32_t TIMGArchive::ClearEntry(std::int32_t Index) noexcept {
  // From the first removal on, the file's view of the directory differs from memory's.
  if (FOnDisk.empty()) FOnDisk = Data.Entries;
  TDirEntry& e = Data.Entries[static_cast<std::size_t>(Index)];
  e.Offset = 0;
  e.Size = 0;
  return 0;
}

namespace {

// Appends the disk file at Path as a data block under Key, after refusing an
// add (with a new slot, if newSlot) that would reach 2 GiB.
TDirEntry AppendFileBlock(TIMGArchive& a, const std::vector<TDirEntry>& onDisk, std::int32_t lowest,
                          const std::string& Path, const std::string& Key, bool newSlot) {
  TAPIFileStream source(Path, ModeOpen);
  const std::int64_t length = source.GetSize();
  const std::int64_t archiveLength = CheckRoom(a, onDisk, lowest, SectorsFor(length), newSlot, "adding '" + Path + "'");
  source.Seek(0);
  const TDirEntry entry = AppendBlock(a, archiveLength, source, length, Key);
  source.Close();
  return entry;
}

// Puts an appended block's entry in the slot found for its key when
// replacing, else in a new slot.
void PlaceEntry(TIMGArchive& a, std::int32_t found, bool replacing, const TDirEntry& entry) {
  if (replacing) {
    a.WriteEntry(found, entry);
  } else {
    a.AppendEntry(entry);
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// Adding

TDirEntry TIMGArchive::AppendData(const std::string& Path, const std::string& Key) {
  RequireWritable();
  return AppendFileBlock(*this, OnDisk(), LowestOnDisk(), Path, Key, false);
}

void TIMGArchive::AddFile(const std::string& Path, const std::string& EntryName_, bool Replace) {
  RequireWritable();
  const std::string key = EntryName_.empty() ? FileNamePart(Path) : EntryName_;
  const std::int32_t found = IndexOf(key);
  const bool replacing = found >= 0 && Replace;
  PlaceEntry(*this, found, replacing, AppendFileBlock(*this, OnDisk(), LowestOnDisk(), Path, key, !replacing));
}

void TIMGArchive::AddFrom(TIMGArchive& Source, std::int32_t Index, bool Replace) {
  if (Index < 0 || Index >= Source.Header.Count) {
    throw std::out_of_range("TIMGArchive::AddFrom: no entry " + std::to_string(Index));
  }
  const std::int32_t found = IndexOf(EntryName(Source.Data.Entries[static_cast<std::size_t>(Index)]));
  PutFrom(Source, Index, Replace ? found : -1);
}

void TIMGArchive::PutFrom(TIMGArchive& Source, std::int32_t Index, std::int32_t Slot) {
  RequireWritable();
  if (Index < 0 || Index >= Source.Header.Count) {
    throw std::out_of_range("TIMGArchive::PutFrom: no entry " + std::to_string(Index));
  }
  if (Slot < -1 || Slot >= Header.Count) throw std::out_of_range("TIMGArchive::PutFrom: no slot " + std::to_string(Slot));
  const TDirEntry from = Source.Data.Entries[static_cast<std::size_t>(Index)];
  const std::string key = EntryName(from);
  const bool replacing = Slot >= 0;
  // An entry of Size 0 extracts to an empty file, which is stored as one zero sector.
  const std::int64_t length = std::int64_t{std::max(from.Size, 0)} * Sector;
  const std::int64_t archiveLength = CheckRoom(*this, OnDisk(), LowestOnDisk(), SectorsFor(length), !replacing,
                                              "adding entry '" + key + "' of '" + Source.FileName + "'");

  TDirEntry entry;
  if (&Source == this) {
    const std::int64_t end = PadToWholeSectors(*this, archiveLength);
    StreamOf(*this).Seek(end * Sector);
    MoveData(*this, std::int64_t{from.Offset} * Sector, end * Sector, length);
    StreamOf(*this).WriteZeros(PaddingFor(length));
    entry.Offset = static_cast<std::int32_t>(end);
    entry.Size = static_cast<std::int32_t>(SectorsFor(length));
    entry.Name = MakeEntryName(LowerAscii(key));
  } else {
    StreamOf(Source).Seek(std::int64_t{from.Offset} * Sector);
    entry = AppendBlock(*this, archiveLength, StreamOf(Source), length, key);
  }
  PlaceEntry(*this, Slot, replacing, entry);
}

void TIMGArchive::AppendEntry(const TDirEntry& Entry) {
  RequireWritable();
  const TIMGHeader before = Header;
  const bool separate = !FOnDisk.empty();  // the file's view is kept apart from memory's
  Data.Entries.push_back(Entry);
  // The new entry's data is in the file already; it takes part in the search
  // for the lowest data (and may itself be moved when it is the only data).
  if (separate) FOnDisk.push_back(Entry);
  Header.Count = static_cast<std::int32_t>(Data.Entries.size());
  const std::int32_t index = Header.Count - 1;
  NoteLowest(index, Entry);
  try {
    // One relocation frees at least a sector unless another entry shares the
    // moved sectors; then the next one moves too.
    while (FreeSlots() <= 0 && LowestOnDisk() >= 0) RelocateFirstFile();
    WriteEntry(index, OnDisk().back());
    WriteHeader(Header);
    // With no data at all the directory may have run past the file's end.
    if (LowestOnDisk() < 0) PadToWholeSectors(*this);
  } catch (...) {
    // The file's header still counts the old slots: so must memory.
    Data.Entries.pop_back();
    if (separate) FOnDisk.pop_back();
    Header = before;
    FLowestKnown = false;
    throw;
  }
  // The new slot is the last of its name.
  IndexSlot(index);
}

void TIMGArchive::WriteEntry(std::int32_t Index, const TDirEntry& Entry) {
  RequireWritable();
  if (Index < 0 || static_cast<std::size_t>(Index) >= Data.Entries.size()) {
    throw std::out_of_range("TIMGArchive::WriteEntry: no slot " + std::to_string(Index));
  }
  TAPIFileStream& s = StreamOf(*this);
  const TEntryBytes bytes = EncodeEntry(Entry);
  s.WriteAt(HeaderSize + std::int64_t{DirEntrySize} * Index, bytes.data(), DirEntrySize);
  const auto at = static_cast<std::size_t>(Index);
  const TDirEntry old = Data.Entries[at];
  const bool renamed = !SameName(EntryNameView(old), EntryNameView(Entry));
  // The index hashes a slot by the name it holds: out before the name changes.
  bool wasIndexed = false;
  if (renamed) {
    const auto found = FNameIndex.find(Index);
    wasIndexed = found != FNameIndex.end() && *found == Index;
    if (wasIndexed) FNameIndex.erase(found);
  }
  Data.Entries[at] = Entry;
  if (!FOnDisk.empty()) FOnDisk[at] = Entry;
  if (renamed) {
    // The old name's last slot is now the one before, if any.
    if (wasIndexed) {
      for (std::int32_t j = Index - 1; j >= 0; --j) {
        if (SameName(EntryNameView(Data.Entries[static_cast<std::size_t>(j)]), EntryNameView(old))) {
          IndexSlot(j);
          break;
        }
      }
    }
    IndexSlot(Index);
  }
  NoteLowest(Index, Entry);
}

std::int32_t TIMGArchive::FreeSlots() const {
  const std::int32_t lowest = LowestOnDisk();
  std::int64_t limit;
  if (lowest >= 0) {
    limit = OnDisk()[static_cast<std::size_t>(lowest)].Offset;
  } else {
    // No entry holds data: the directory may fill the file.
    limit = Data.Stream && Data.Stream->IsOpen() ? (Data.Stream->GetSize() + Sector - 1) / Sector : 1;
    limit = std::max<std::int64_t>(limit, 1);
  }
  const std::int64_t slots = FreeSlotsBefore(limit, Header.Count);
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(slots, INT32_MIN, INT32_MAX));
}

void TIMGArchive::RelocateFirstFile() {
  RequireWritable();
  // The lowest data the file lists, including that of slots removed only in
  // memory: the file still names it until a rebuild.
  const std::int32_t i = LowestOnDisk();
  if (i < 0) return;
  TDirEntry entry = OnDisk()[static_cast<std::size_t>(i)];
  const std::int64_t end = PadToWholeSectors(*this);
  if (end + entry.Size >= MaxArchiveSectors) {
    throw TIMGError(TIMGErrorKind::TooLarge, TIMGOperation::Add, FileName, 0,
                    "moving " + DescribeEntry(static_cast<std::size_t>(i), entry));
  }
  MoveData(*this, std::int64_t{entry.Offset} * Sector, end * Sector, std::int64_t{entry.Size} * Sector);
  entry.Offset = static_cast<std::int32_t>(end);
  const TDirEntry inMemory = Data.Entries[static_cast<std::size_t>(i)];
  WriteEntry(i, entry);
  if (inMemory.Offset == 0) Data.Entries[static_cast<std::size_t>(i)] = inMemory;  // stays removed
}

std::int32_t TIMGArchive::CopySector(std::int32_t From, std::int32_t To) {
  RequireWritable();
  TAPIFileStream& s = StreamOf(*this);
  std::array<char, SectorSize> buffer{};
  s.Seek(std::int64_t{From} * Sector);
  s.Read(buffer.data(), SectorSize);
  s.Seek(std::int64_t{To} * Sector);
  return static_cast<std::int32_t>(s.Write(buffer.data(), SectorSize));
}

// ---------------------------------------------------------------------------
// Rebuild

void TIMGArchive::Rebuild(IFeedback& Feedback) { RebuildFrom(nullptr, Feedback); }

void TIMGArchive::RebuildWith(TIMGArchive& Other, IFeedback& Feedback) {
  if (&Other == this) throw std::invalid_argument("TIMGArchive::RebuildWith: an archive cannot be merged with itself");
  StreamOf(Other);
  RebuildFrom(&Other, Feedback);
}

void TIMGArchive::RebuildFrom(TIMGArchive* Other, IFeedback& Feedback) {
  RequireWritable();
  // The slots to write, in order: this archive's, then Other's.
  struct TPart {
    TIMGArchive* Archive;
    std::int32_t Count;
  };
  std::vector<TPart> parts{{this, Header.Count}};
  if (Other != nullptr) parts.push_back({Other, Other->Header.Count});
  std::int32_t live = 0;
  std::int64_t dataSectors = 0;
  for (const TPart& part : parts) {
    for (std::int32_t i = 0; i < part.Count; ++i) {
      const TDirEntry& e = part.Archive->Data.Entries[static_cast<std::size_t>(i)];
      if (e.Offset == 0) continue;
      ++live;
      dataSectors += std::max(e.Size, 0);
    }
  }
  const std::int64_t directoryBytes = HeaderSize + std::int64_t{DirEntrySize} * live;
  const std::int64_t directorySectors = SectorsFor(directoryBytes);
  if (directorySectors + dataSectors >= MaxArchiveSectors) {
    throw TIMGError(TIMGErrorKind::TooLarge, TIMGOperation::Rebuild, FileName, 0,
                    std::to_string(directorySectors + dataSectors) + " sectors");
  }

  // The temporary file goes beside the file the archive's name leads to (the
  // current folder when the name has no folder part).
  TReplacement replacement(FileName, RebuildFilePrefix);
  {
    TAPIFileStream& temp = replacement.Stream();
    temp.WriteZeros(directorySectors * Sector);

    std::vector<std::uint8_t> directory(static_cast<std::size_t>(directoryBytes));
    TIMGHeader header{IMGMagic, live};
    const THeaderBytes headerBytes = EncodeHeader(header);
    std::copy(headerBytes.begin(), headerBytes.end(), directory.begin());

    if (Other == nullptr) {
      Feedback.BeginPhase(TPhase::Compacting, FileNamePart(FileName), live);
    } else {
      Feedback.BeginPhase(TPhase::Merging, FileNamePart(Other->FileName), live);
    }
    // Entries whose data lies back to back in an archive are copied in one
    // call: the temporary file receives the same bytes in the same order.
    TAPIFileStream* runSource = nullptr;
    std::int64_t runFrom = 0;
    std::int64_t runLength = 0;
    const auto copyRun = [&] {
      if (runLength == 0) return;
      runSource->Seek(runFrom);
      temp.CopyFrom(*runSource, runLength);
      runLength = 0;
    };
    std::int32_t k = 0;
    std::int64_t next = directorySectors;
    for (const TPart& part : parts) {
      TAPIFileStream& source = StreamOf(*part.Archive);
      for (std::int32_t i = 0; i < part.Count; ++i) {
        TDirEntry e = part.Archive->Data.Entries[static_cast<std::size_t>(i)];
        if (e.Offset != 0) {
          const std::int64_t size = std::max(e.Size, 0);
          if (size > 0) {
            const std::int64_t from = std::int64_t{e.Offset} * Sector;
            if (runLength == 0 || runSource != &source || from != runFrom + runLength ||
                runLength >= RebuildRunLimit) {
              copyRun();
              runSource = &source;
              runFrom = from;
            }
            runLength += size * Sector;
          }
          e.Offset = static_cast<std::int32_t>(next);
          next += size;
          const TEntryBytes bytes = EncodeEntry(e);
          std::copy(bytes.begin(), bytes.end(), directory.begin() + HeaderSize + std::ptrdiff_t{DirEntrySize} * k);
          ++k;
        }
        Feedback.SetDone(k);
        Feedback.PumpEvents();
      }
    }
    copyRun();
    temp.Seek(0);
    temp.Write(directory.data(), static_cast<std::uint32_t>(directory.size()));
    replacement.Finish();
  }

  // The stream is closed before the file is replaced (Windows cannot replace
  // an open file); the header needs no writing back, the file is read-only here.
  try {
    Data.Stream->Close();
    replacement.Commit();
  } catch (...) {
    const std::exception_ptr failure = std::current_exception();
    Data.Stream.reset();
    // When the new copy took the archive's place after all (only making that
    // durable failed) it is reloaded as it is.
    try {
      Data.Stream = std::make_unique<TAPIFileStream>(FileName, ModeOpen);
      if (replacement.Renamed()) {
        ReadHeader(Header);
        ReadDirectory();
      }
    } catch (...) {
      // The archive stays closed; the first failure is the one to report.
    }
    std::rethrow_exception(failure);
  }
  Data.Stream.reset();
  Data.Stream = std::make_unique<TAPIFileStream>(FileName, ModeOpen);
  ReadHeader(Header);
  ReadDirectory();
}

// ---------------------------------------------------------------------------
// Growth plan

TGrowthPlan::TGrowthPlan(std::vector<TDirEntry> OnDisk, std::int64_t LengthBytes)
    : FEntries(std::move(OnDisk)), FEnd((LengthBytes + Sector - 1) / Sector), FLowest(LowestDataIndex(FEntries)) {}

void TGrowthPlan::Add(std::int32_t Size, std::int32_t Slot) {
  // As AppendBlock: the data goes to the end, padded to whole sectors.
  TDirEntry entry;
  entry.Offset = static_cast<std::int32_t>(FEnd);
  entry.Size = static_cast<std::int32_t>(SectorsFor(std::int64_t{std::max(Size, 0)} * Sector));
  FEnd += entry.Size;
  if (Slot >= 0) {
    FEntries.at(static_cast<std::size_t>(Slot)) = entry;
    FLowest = LowestDataIndex(FEntries);
    return;
  }
  // As AppendEntry: the new slot, then relocations while the directory is full.
  FEntries.push_back(entry);
  if (FLowest < 0) FLowest = LowestDataIndex(FEntries);
  const auto count = static_cast<std::int64_t>(FEntries.size());
  while (FLowest >= 0 && FEnd < MaxArchiveSectors &&
         FreeSlotsBefore(FEntries[static_cast<std::size_t>(FLowest)].Offset, count) <= 0) {
    TDirEntry& moved = FEntries[static_cast<std::size_t>(FLowest)];
    moved.Offset = static_cast<std::int32_t>(FEnd);
    FEnd += moved.Size;
    FLowest = LowestDataIndex(FEntries);
  }
}

}  // namespace brisvane
