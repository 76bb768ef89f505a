#include "cli/archive_view.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "archive/imgerror.h"

namespace brisvane::cli {

std::filesystem::path PathOf(const std::string& utf8) {
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

TArchiveView ReadArchiveView(const std::string& path) {
  const std::filesystem::path fsPath = PathOf(path);
  std::error_code ec;
  if (std::filesystem::is_directory(fsPath, ec)) throw TIMGError(TIMGErrorKind::System, TIMGOperation::Open, path, EISDIR);
  errno = 0;
  std::ifstream in(fsPath, std::ios::binary);
  if (!in) throw TIMGError(TIMGErrorKind::System, TIMGOperation::Open, path, errno != 0 ? errno : EIO);

  TArchiveView view;
  in.seekg(0, std::ios::end);
  view.Length = static_cast<std::int64_t>(in.tellg());
  in.seekg(0);
  if (!in || view.Length < 0) throw TIMGError(TIMGErrorKind::System, TIMGOperation::Size, path, EIO);
  CheckArchiveLength(view.Length, path);

  std::uint8_t header[HeaderSize];
  if (!in.read(reinterpret_cast<char*>(header), HeaderSize)) {
    throw TIMGError(TIMGErrorKind::System, TIMGOperation::Read, path, EIO);
  }
  view.Header = DecodeHeader(header);
  CheckArchiveHeader(view.Header, view.Length, path);
  const std::int64_t directoryBytes = std::int64_t{DirEntrySize} * view.Header.Count;

  // The directory is below 2 GiB (checked above), read in one piece.
  std::vector<std::uint8_t> directory(static_cast<std::size_t>(directoryBytes));
  if (!in.read(reinterpret_cast<char*>(directory.data()), static_cast<std::streamsize>(directory.size()))) {
    throw TIMGError(TIMGErrorKind::ShortRead, TIMGOperation::Read, path);
  }
  view.Entries.reserve(static_cast<std::size_t>(view.Header.Count));
  for (std::size_t at = 0; at < directory.size(); at += DirEntrySize) view.Entries.push_back(DecodeEntry(&directory[at]));
  return view;
}

void ValidateEntries(const TArchiveView& view, const std::string& path) {
  CheckArchiveDirectory(view.Header, view.Entries, view.Length, path);
}

TArchiveSummary Summarize(const TArchiveView& view) {
  TArchiveSummary s;
  s.Entries = view.Header.Count;
  s.Bytes = view.Length;
  std::int64_t liveSectors = 0;
  for (const TDirEntry& e : view.Entries) {
    if (e.Offset == 0) continue;
    ++s.LiveEntries;
    liveSectors += std::max(e.Size, 0);
  }
  // A rebuild writes the smallest directory area for the live entries, then
  // their data back to back.
  const std::int64_t directorySectors = SectorsFor(HeaderSize + DirEntrySize * s.LiveEntries);
  const std::int64_t rebuiltSectors = directorySectors + liveSectors;
  s.Reclaimable = std::max<std::int64_t>(0, (view.Length / SectorSize - rebuiltSectors) * SectorSize);
  return s;
}

}  // namespace brisvane::cli
