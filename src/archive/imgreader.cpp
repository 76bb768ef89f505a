#include "archive/imgreader.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace brisvane {

namespace {

constexpr std::int64_t Sector = SectorSize;
// The directory is read in pieces of at most this many bytes (one piece for
// any real archive).
constexpr std::int64_t DirectoryChunk = 4 * 1024 * 1024;

TOpenMode ModeOf(THold Hold) { return Hold == THold::Exclusive ? TOpenMode::ReadExclusive : TOpenMode::Read; }

}  // namespace

TIMGReader::TIMGReader(const std::string& FileName, THold Hold) : TIMGReader(FileName, ModeOf(Hold)) {}

TIMGReader::TIMGReader(const std::string& FileName, TOpenMode Mode) : FFileName(FileName), FMode(Mode) {
  if (Mode != TOpenMode::Read && Mode != TOpenMode::ReadExclusive && Mode != TOpenMode::Open)
    throw std::invalid_argument("TIMGReader: unknown mode");
  FStream = std::make_unique<TAPIFileStream>(FFileName, Mode);
  Load();
}

TIMGReader::~TIMGReader() = default;  // the stream closes quietly

void TIMGReader::Close() {
  if (FStream) FStream->Close();
}

TAPIFileStream& TIMGReader::Stream() const {
  if (!FStream || !FStream->IsOpen()) throw std::logic_error("TIMGReader: '" + FFileName + "' is not open");
  return *FStream;
}

void TIMGReader::CloseStream() {
  if (FStream) FStream->Close();
}

std::int32_t TIMGReader::IndexOf(std::string_view Key) const noexcept {
  // The last slot of a name wins; removed slots keep their names. No stored
  // name is longer than 24 bytes or holds a zero byte, so such a key never matches.
  if (Key.size() > static_cast<std::size_t>(NameSize) || Key.find('\0') != std::string_view::npos) return -1;
  for (std::size_t i = FEntries.size(); i-- > 0;) {
    if (CompareNames(EntryNameView(FEntries[i]), Key) == 0) return static_cast<std::int32_t>(i);
  }
  return -1;
}

std::int64_t TIMGReader::SizeInBytes() { return Stream().GetSize(); }

std::int32_t TIMGReader::SizeInSectors() { return static_cast<std::int32_t>(SizeInBytes() / Sector); }

std::vector<char> TIMGReader::ReadData(const TDirEntry& Entry) {
  std::vector<char> data(static_cast<std::size_t>(std::max(Entry.Size, 0)) * SectorSize);
  if (data.empty()) return data;
  TAPIFileStream& s = Stream();
  s.Seek(std::int64_t{Entry.Offset} * Sector);
  const std::uint32_t got = s.Read(data.data(), static_cast<std::uint32_t>(data.size()));
  std::fill(data.begin() + got, data.end(), '\0');  // a ragged last sector reads as zeros
  return data;
}

void TIMGReader::Load() {
  // An invalid archive is refused before anything could be written to it.
  TAPIFileStream& s = Stream();
  const std::int64_t length = s.GetSize();
  CheckArchiveLength(length, FFileName);
  THeaderBytes bytes{};
  s.Seek(0);
  s.ReadExact(bytes.data(), HeaderSize);
  const TIMGHeader header = DecodeHeader(bytes.data());
  CheckArchiveHeader(header, length, FFileName);
  FHeader = header;

  const auto count = static_cast<std::size_t>(std::max(FHeader.Count, 0));
  std::vector<TDirEntry> entries(count);
  const std::size_t perChunk = static_cast<std::size_t>(DirectoryChunk / DirEntrySize);
  std::vector<std::uint8_t> buffer(std::min(count, perChunk) * DirEntrySize);
  for (std::size_t first = 0; first < count; first += perChunk) {
    const std::size_t n = std::min(perChunk, count - first);
    s.ReadExact(buffer.data(), static_cast<std::uint32_t>(n * DirEntrySize));
    for (std::size_t k = 0; k < n; ++k) entries[first + k] = DecodeEntry(buffer.data() + k * DirEntrySize);
  }
  FEntries = std::move(entries);
  CheckArchiveDirectory(FHeader, FEntries, length, FFileName);
}

void TIMGReader::Reopen(std::vector<TDirEntry> Entries) {
  FStream.reset();
  FHeader = TIMGHeader{IMGMagic, static_cast<std::int32_t>(Entries.size())};
  FEntries = std::move(Entries);
  FStream = std::make_unique<TAPIFileStream>(FFileName, FMode);
}

}  // namespace brisvane
