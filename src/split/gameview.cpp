#include "split/gameview.h"

#include <system_error>

#include "archive/fileops.h"
#include "archive/imgarchive.h"
#include "split/cp1251.h"
#include "split/gamefolder.h"
#include "split/gtadat.h"

namespace brisvane {

namespace {

// A line as the game reads it: control characters and commas become blanks,
// leading blanks are skipped.
std::string GameLine(std::string_view line) {
  std::string text(line);
  for (char& c : text) {
    if (static_cast<unsigned char>(c) < 0x20 || c == ',') c = ' ';
  }
  const std::size_t start = text.find_first_not_of(' ');
  return start == std::string::npos ? std::string() : text.substr(start);
}

bool IsKeyword(const std::string& line, std::string_view keyword) {
  return line.compare(0, keyword.size(), keyword) == 0 && (line.size() == keyword.size() || line[keyword.size()] == ' ');
}

// The text of a .dat file; a missing file names nothing.
std::string ReadDatFile(const std::optional<std::string>& path) { return path ? ReadWholeFile(*path, TOpenMode::Read) : std::string(); }

std::vector<TImgLine> ImgLines(std::string_view content, bool untilIpl) {
  std::vector<TImgLine> result;
  const std::vector<std::string> lines = GtaDatLines(content);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string line = GameLine(lines[i]);
    if (untilIpl && IsKeyword(line, "IPL")) break;
    if (!IsKeyword(line, "IMG")) continue;
    std::string path = line.substr(3);
    const std::size_t first = path.find_first_not_of(' ');
    if (first == std::string::npos) continue;
    path = path.substr(first, path.find_last_not_of(' ') - first + 1);
    result.push_back({path, i});
  }
  return result;
}

}  // namespace

std::vector<TImgLine> ReadImgLines(std::string_view content) { return ImgLines(content, true); }

std::vector<TImgLine> ReadAllImgLines(std::string_view content) { return ImgLines(content, false); }

std::string ImgPathKey(std::string_view path) {
  std::string key = LowerAscii(path);
  for (char& c : key) {
    if (c == '/') c = '\\';
  }
  return key;
}

std::optional<std::string> FindImgFile(const std::string& gamePath, std::string_view imgPath) {
  std::string relative(imgPath);
  for (char& c : relative) {
    if (c == '\\') c = '/';
  }
  if (relative.empty() || relative.find(':') != std::string::npos || relative.front() == '/') return std::nullopt;
  // Windows-1251 in the file, UTF-8 in the program's paths.
  return FindGameFile(gamePath, Cp1251ToUtf8(relative));
}

std::vector<TGameArchive> GameArchives(const std::string& gamePath) {
  const std::optional<std::string> gtaDat = FindGtaDat(gamePath);
  return GameArchives(gamePath, ReadDatFile(gtaDat));
}

std::vector<TGameArchive> GameArchives(const std::string& gamePath, std::string_view gtaDatContent) {
  std::vector<TGameArchive> archives;
  const auto add = [&](std::string name, TArchiveOrigin origin, std::size_t line) {
    TGameArchive archive;
    archive.Path = FindImgFile(gamePath, name);
    archive.Name = std::move(name);
    archive.Origin = origin;
    archive.Line = line;
    archive.Loaded = archives.size() < GameArchiveSlots;
    archives.push_back(std::move(archive));
  };
  add("MODELS\\GTA3.IMG", TArchiveOrigin::Fixed, 0);
  add("MODELS\\GTA_INT.IMG", TArchiveOrigin::Fixed, 0);
  const std::string defaultDat = ReadDatFile(FindGameFile(gamePath, "data/default.dat"));
  for (const TImgLine& line : ReadImgLines(defaultDat)) add(line.Path, TArchiveOrigin::DefaultDat, line.Line);
  for (const TImgLine& line : ReadImgLines(gtaDatContent)) add(line.Path, TArchiveOrigin::GtaDat, line.Line);
  add("MODELS\\PLAYER.IMG", TArchiveOrigin::Fixed, 0);
  return archives;
}

TGameNames ResolveGameNames(const std::vector<TGameArchive>& archives) {
  std::vector<std::vector<TDirEntry>> directories(archives.size());
  return ResolveNames(archives, [&](std::size_t i) -> const std::vector<TDirEntry>* {
    if (!archives[i].Path) return nullptr;
    TIMGArchive archive(*archives[i].Path, TOpenMode::Read);
    directories[i] = archive.Entries();
    archive.Close();
    return &directories[i];
  });
}

TGameNames ResolveNames(const std::vector<TGameArchive>& Archives, const TDirectoryOf& DirectoryOf) {
  TGameNames names;
  for (std::size_t a = 0; a < Archives.size(); ++a) {
    if (!Archives[a].Loaded) continue;
    const std::vector<TDirEntry>* entries = DirectoryOf(a);
    if (entries == nullptr) continue;
    for (std::size_t i = 0; i < entries->size(); ++i) {
      const TDirEntry& entry = (*entries)[i];
      if (!GameRegisters(entry)) continue;
      names.try_emplace(EntryName(entry), TResolvedEntry{a, static_cast<std::int32_t>(i), entry});
    }
  }
  return names;
}

bool GameRegisters(const TDirEntry& entry) noexcept { return entry.Offset != 0 && entry.Size != 0; }

}  // namespace brisvane
