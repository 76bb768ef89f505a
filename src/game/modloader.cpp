#include "game/modloader.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "archive/imgformat.h"
#include "archive/paths.h"
#include "game/filekinds.h"
#include "game/folder.h"

namespace brisvane {

namespace {

namespace fs = std::filesystem;

bool SameAscii(std::string_view a, std::string_view b) { return CompareNames(a, b) == 0; }

std::string FromPath(const fs::path& path) {
  const std::u8string text = path.generic_u8string();
  return std::string(text.begin(), text.end());
}

// The last part of a path, either separator.
std::string_view FileNameOf(std::string_view path) { return LastPathPart(path, "/\\"); }

// A path's parts, either separator.
std::vector<std::string_view> PartsOf(std::string_view path) {
  std::vector<std::string_view> parts;
  while (!path.empty()) {
    const std::size_t cut = path.find_first_of("/\\");
    const std::string_view part = path.substr(0, cut);
    if (!part.empty()) parts.push_back(part);
    if (cut == std::string_view::npos) break;
    path.remove_prefix(cut + 1);
  }
  return parts;
}

// Whether Path's last parts are those of Ending.
bool EndsWithParts(std::string_view path, std::string_view ending) {
  const std::vector<std::string_view> have = PartsOf(path);
  const std::vector<std::string_view> want = PartsOf(ending);
  if (want.empty() || want.size() > have.size()) return false;
  return std::equal(want.rbegin(), want.rend(), have.rbegin(), SameAscii);
}

// A readme's text as Mod Loader reads it: a UTF-16 text (by its byte order
// mark) as its ASCII characters, a UTF-8 mark dropped.
std::string ReadmeText(std::string text) {
  const bool utf16 = text.size() >= 2 && ((text[0] == '\xFF' && text[1] == '\xFE') || (text[0] == '\xFE' && text[1] == '\xFF'));
  if (utf16) {
    text.erase(0, 2);
    std::erase(text, '\0');
  } else if (text.starts_with("\xEF\xBB\xBF")) {
    text.erase(0, 3);
  }
  return text;
}

bool IsWordChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// The path of a readme's line that Mod Loader takes for an IMG line of
// gta.dat, or nothing.
std::optional<std::string> ReadmeImgPath(std::string_view raw) {
  // A comment runs from "#" or ";"; commas and control characters read as blanks.
  std::string line(raw.substr(0, raw.find_first_of("#;")));
  for (char& c : line) {
    if (static_cast<unsigned char>(c) <= ' ' || c == ',') c = ' ';
  }
  while (!line.empty() && line.back() == ' ') line.pop_back();
  const std::size_t start = line.find_first_not_of(' ');
  if (start == std::string::npos) return std::nullopt;
  const std::string_view text = std::string_view(line).substr(start);
  if (text.size() < 4 || !SameAscii(text.substr(0, 4), "IMG ")) return std::nullopt;
  const std::string_view path = text.substr(4);
  std::size_t word = 0;
  while (word < path.size() && IsWordChar(path[word])) ++word;
  if (word == 0 || word == path.size() || (path[word] != '\\' && path[word] != '/')) return std::nullopt;
  const std::size_t dot = path.rfind('.');
  if (dot == std::string_view::npos || dot <= word) return std::nullopt;
  const std::string_view extension = path.substr(dot + 1);
  for (const char* known : {"ide", "ipl", "zon", "img", "col", "txd", "dff"}) {
    if (SameAscii(extension, known)) return std::string(path);
  }
  return std::nullopt;
}

// Mod Loader reads no readme larger than this.
constexpr std::uintmax_t MaxReadmeBytes = 60000;

}  // namespace

std::int64_t TModLoader::LooseFiles() const noexcept {
  std::int64_t total = 0;
  for (const std::int64_t n : Loose) total += n;
  return total;
}

TModLoaderOnBuild ModLoaderOn(TGameBuild Build) noexcept {
  switch (Build) {
    case TGameBuild::Us10Hoodlum:
    case TGameBuild::Us10Compact:
    case TGameBuild::Us10:
    case TGameBuild::Eu10: return TModLoaderOnBuild::Works;
    case TGameBuild::None:
    case TGameBuild::Unknown:
    case TGameBuild::Encrypted: return TModLoaderOnBuild::Unknown;
    case TGameBuild::Us101:
    case TGameBuild::Eu101:
    case TGameBuild::Steam30:
    case TGameBuild::NewSteamR1:
    case TGameBuild::NewSteamR2:
    case TGameBuild::NewSteamR2Lv:
    case TGameBuild::RockstarLauncher: break;
  }
  return TModLoaderOnBuild::DoesNotWork;
}

TModLoader ReadModLoader(const std::string& GamePath) {
  TModLoader modLoader;
  const std::optional<std::string> folder = FindGameFolder(GamePath, ModLoaderFolder);
  if (!folder) return modLoader;
  modLoader.Present = true;
  modLoader.Folder = *folder;
  const fs::path root(std::u8string(folder->begin(), folder->end()));
  std::error_code ec;
  fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied, ec);
  for (const fs::recursive_directory_iterator end; !ec && it != end; it.increment(ec)) {
    std::error_code kind;
    if (!it->is_regular_file(kind)) continue;
    const std::string relative = FromPath(it->path().lexically_relative(root));
    const std::string extension = EntryExtension(FileNameOf(relative));
    if (extension == ".img") {
      modLoader.Archives.push_back(relative);
    } else if (const int k = KindOfExtension(extension); k >= 0) {
      ++modLoader.Loose[static_cast<std::size_t>(k)];
    }
  }
  std::sort(modLoader.Archives.begin(), modLoader.Archives.end());
  return modLoader;
}

TModLoaderLines ReadModLoaderLines(const std::string& GamePath) {
  TModLoaderLines lines;
  const std::optional<std::string> folder = FindGameFolder(GamePath, ModLoaderFolder);
  if (!folder) return lines;
  const fs::path root(std::u8string(folder->begin(), folder->end()));
  std::vector<std::string> gtaDats;
  std::error_code ec;
  for (fs::directory_iterator mod(root, ec), end; !ec && mod != end; mod.increment(ec)) {
    std::error_code kind;
    // Files beside the mods belong to none; ".data" holds Mod Loader's plugins and caches.
    if (!mod->is_directory(kind) || FromPath(mod->path().filename()).starts_with('.')) continue;
    fs::recursive_directory_iterator it(mod->path(), fs::directory_options::skip_permission_denied, kind);
    for (const fs::recursive_directory_iterator last; !kind && it != last; it.increment(kind)) {
      std::error_code file;
      if (!it->is_regular_file(file)) continue;
      TModDat dat;
      dat.File = FromPath(it->path().lexically_relative(root));
      const std::string_view name = FileNameOf(dat.File);
      const std::string path = FromPath(it->path());
      if (SameAscii(name, "gta.dat") || SameAscii(name, "default.dat")) {
        dat.Kind = SameAscii(name, "gta.dat") ? TModDatKind::GtaDat : TModDatKind::DefaultDat;
        if (dat.Kind == TModDatKind::GtaDat) gtaDats.push_back(dat.File);
        // Mod Loader reads every line of the file, those after EXIT too.
        dat.Lines = ReadAllImgLines(ReadFoundFile(path));
      } else if (EntryExtension(name) == ".txt" && it->file_size(file) <= MaxReadmeBytes && !file) {
        dat.Kind = TModDatKind::Readme;
        const std::vector<std::string> text = GtaDatLines(ReadmeText(ReadFoundFile(path)));
        for (std::size_t i = 0; i < text.size(); ++i) {
          if (std::optional<std::string> img = ReadmeImgPath(text[i])) {
            TImgLine line;
            line.Path = std::move(*img);
            line.Line = i;
            dat.Lines.push_back(std::move(line));
          }
        }
      }
      if (!dat.Lines.empty()) lines.Files.push_back(std::move(dat));
    }
  }
  std::sort(lines.Files.begin(), lines.Files.end(), [](const TModDat& a, const TModDat& b) { return a.File < b.File; });
  if (gtaDats.size() == 1) lines.GtaDatInPlace = gtaDats.front();
  return lines;
}

std::string ModLoaderPath(std::string_view File) {
  std::string path = std::string(ModLoaderFolder) + "\\" + std::string(File);
  std::replace(path.begin(), path.end(), '/', '\\');
  return path;
}

std::optional<std::size_t> ReplacedArchive(std::string_view Relative, const std::vector<std::string>& ImgPaths) {
  for (std::size_t i = 0; i < ImgPaths.size(); ++i) {
    if (EndsWithParts(Relative, ImgPaths[i])) return i;
  }
  for (std::size_t i = 0; i < ImgPaths.size(); ++i) {
    if (SameAscii(FileNameOf(Relative), FileNameOf(ImgPaths[i]))) return i;
  }
  return std::nullopt;
}

}  // namespace brisvane
