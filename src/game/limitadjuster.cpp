#include "game/limitadjuster.h"

#include <algorithm>
#include <exception>
#include <map>
#include <set>

#include "archive/fileops.h"
#include "archive/imgformat.h"
#include "game/datlines.h"
#include "game/folder.h"

namespace brisvane {

namespace {

constexpr std::string_view Blanks = " \t";

std::string_view Trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(Blanks);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(Blanks) - first + 1);
}

bool SameAscii(std::string_view a, std::string_view b) { return CompareNames(a, b) == 0; }

// One line of an ini as the system's ini functions read it: a section, a
// key, or a key that never matches (a line that starts with "#" or ";", with
// its mark taken off, kept to say why a key is inactive).
struct TIniLine {
  enum class TKind { Other, Section, Key, InactiveKey } Kind = TKind::Other;
  std::string_view Name;   // the section's or the key's name
  std::string_view Value;  // a key's value
};

TIniLine ParseIniLine(std::string_view line) {
  TIniLine parsed;
  line = Trimmed(line);
  if (line.empty()) return parsed;
  if (line.front() == '[') {
    const std::size_t close = line.find(']');
    if (close == std::string_view::npos) return parsed;
    parsed.Kind = TIniLine::TKind::Section;
    parsed.Name = Trimmed(line.substr(1, close - 1));
    return parsed;
  }
  bool inactive = false;
  if (line.front() == '#' || line.front() == ';') {
    inactive = true;
    line = Trimmed(line.substr(1));
  }
  const std::size_t equals = line.find('=');
  if (equals == std::string_view::npos) return parsed;
  parsed.Kind = inactive ? TIniLine::TKind::InactiveKey : TIniLine::TKind::Key;
  parsed.Name = Trimmed(line.substr(0, equals));
  std::string_view value = Trimmed(line.substr(equals + 1));
  // The ini functions take off one pair of quotes around a value.
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
    value = value.substr(1, value.size() - 2);
  parsed.Value = value;
  return parsed;
}

// Calls Visit for each key line of Section in Text, in file order, until it returns false.
template <class TVisit>
void ForEachKey(std::string_view text, std::string_view section, TVisit visit) {
  // A byte-order mark before the first line is no part of it.
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  bool inSection = false;
  for (const std::string& line : GtaDatLines(text)) {
    const TIniLine parsed = ParseIniLine(line);
    if (parsed.Kind == TIniLine::TKind::Section) {
      inSection = SameAscii(parsed.Name, section);
    } else if (inSection && parsed.Kind != TIniLine::TKind::Other) {
      if (!visit(parsed)) return;
    }
  }
}

// The number at the start of a value, as the C library's atoi reads it (0 when none).
long AtoI(std::string_view value) {
  std::size_t i = value.find_first_not_of(" \t");
  if (i == std::string_view::npos) return 0;
  bool negative = false;
  if (value[i] == '+' || value[i] == '-') negative = value[i++] == '-';
  long number = 0;
  for (; i < value.size() && value[i] >= '0' && value[i] <= '9'; ++i) {
    number = std::min(number * 10 + (value[i] - '0'), 1L << 30);
  }
  return negative ? -number : number;
}

// The value of the first active Key of Section: what the ini functions return for it.
std::optional<std::string> IniValue(std::string_view text, std::string_view section, std::string_view key) {
  std::optional<std::string> value;
  ForEachKey(text, section, [&](const TIniLine& line) {
    if (line.Kind != TIniLine::TKind::Key || !SameAscii(line.Name, key)) return true;
    value = std::string(line.Value);
    return false;
  });
  return value;
}

std::optional<std::string> ReadText(const std::string& path) {
  try {
    return ReadWholeFile(path, TOpenMode::Read);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

// The file an ini path names: relative to Folder (either separator, letter
// case aside), or an absolute path as it is.
std::optional<std::string> FindIniFile(const std::string& folder, const std::string& written) {
  std::string path = written;
  std::replace(path.begin(), path.end(), '\\', '/');
  const bool absolute = path.starts_with('/') || (path.size() > 1 && path[1] == ':');
  if (absolute) return FileExists(written) ? std::optional<std::string>(written) : std::nullopt;
  return FindGameFile(folder, path);
}

// Each folder's names, read once for all the look-ups of a reading.
class TListings {
 public:
  const TFolderNames& Of(const std::string& folder) {
    auto it = FFolders.find(folder);
    if (it == FFolders.end()) it = FFolders.emplace(folder, TFolderNames(folder)).first;
    return it->second;
  }

 private:
  std::map<std::string, TFolderNames> FFolders;
};

// The ini the adjuster in Folder reads first: its own copy under AutoID3000\fla\, else the one beside it.
std::optional<std::string> FindLimitIni(TListings& listings, const std::string& folder) {
  const TFolderNames& names = listings.Of(folder);
  if (const auto autoId = names.Folder("AutoID3000")) {
    if (const auto fla = listings.Of(*autoId).Folder("fla")) {
      if (auto copy = listings.Of(*fla).File(LimitAdjusterIni)) return copy;
    }
  }
  return names.File(LimitAdjusterIni);
}

// The folder a file lies in, without a trailing separator.
std::string FolderOf(const std::string& path) {
  std::string part = FolderPart(path);
  if (part.size() > 1) part.pop_back();
  return part.empty() ? std::string(".") : part;
}

// What the adjuster at Plugin reads from its ini.
struct TCopyLimit {
  std::string Plugin;
  std::string Ini;
  std::string Redirect;
  TIniLimit Set;
};

TCopyLimit ReadCopy(TListings& listings, const std::string& plugin) {
  TCopyLimit copy;
  copy.Plugin = plugin;
  const std::string folder = FolderOf(plugin);
  const std::optional<std::string> ini = FindLimitIni(listings, folder);
  if (!ini) {
    copy.Set.Note = TLimitNote::NoIni;
    return copy;
  }
  copy.Ini = *ini;
  std::optional<std::string> text = ReadText(*ini);
  std::set<std::string> seen = {*ini};
  while (text) {
    const std::optional<std::string> redirect = IniRedirect(*text);
    if (!redirect) break;
    copy.Redirect = *redirect;
    const std::optional<std::string> other = FindIniFile(folder, *redirect);
    if (!other) {
      copy.Set.Note = TLimitNote::RedirectMissing;
      return copy;
    }
    const bool again = std::any_of(seen.begin(), seen.end(), [&](const std::string& s) { return SameFile(s, *other); });
    if (again) {
      copy.Set.Note = TLimitNote::RedirectLoop;
      return copy;
    }
    seen.insert(*other);
    copy.Ini = *other;
    text = ReadText(*other);
  }
  if (text) copy.Set = IniSlotLimit(*text);
  return copy;
}

// The ASI loader's settings files, in the order it reads them (later ones
// override): the loader's own ini beside it (a DLL of the game folder with an
// ini of its name), then global.ini in the game folder, scripts\, plugins\ and update\.
std::vector<std::string> LoaderSettingsFiles(TListings& listings, const std::string& gamePath) {
  std::vector<std::string> files;
  const TFolderNames& root = listings.Of(gamePath);
  for (const std::string& name : root.Names()) {
    const std::string lower = LowerAscii(name);
    if (!lower.ends_with(".ini") || lower == "global.ini") continue;
    if (root.File(name.substr(0, name.size() - 4) + ".dll")) {
      if (auto ini = root.File(name)) files.push_back(*ini);
    }
  }
  if (auto global = root.File("global.ini")) files.push_back(*global);
  for (const char* sub : {"scripts", "plugins", "update"}) {
    if (const auto folder = root.Folder(sub)) {
      if (auto global = listings.Of(*folder).File("global.ini")) files.push_back(*global);
    }
  }
  return files;
}

// The direct sub-folders of Folder, in name order.
std::vector<std::string> SubFolders(TListings& listings, const std::string& folder) {
  std::vector<std::string> folders;
  const TFolderNames& names = listings.Of(folder);
  for (const std::string& name : names.Names()) {
    if (auto sub = names.Folder(name)) folders.push_back(*sub);
  }
  return folders;
}

// The adjuster's copies in Folders, in load order.
std::vector<std::string> AdjusterCopies(TListings& listings, const std::vector<std::string>& folders) {
  std::vector<std::string> copies;
  for (const std::string& folder : folders) {
    if (auto plugin = listings.Of(folder).File(LimitAdjusterPlugin)) copies.push_back(*plugin);
  }
  return copies;
}

// The folders an ASI loader loads from with Recursively (or, with All, every
// one it could load from whatever its settings), the game folder's first unless Root is false.
std::vector<std::string> LoaderFolders(TListings& listings, const std::string& gamePath, bool root, bool recursively) {
  std::vector<std::string> folders;
  if (root) folders.push_back(gamePath);
  for (const char* name : {"scripts", "plugins"}) {
    if (const auto folder = listings.Of(gamePath).Folder(name)) {
      if (recursively) {
        for (const std::string& sub : SubFolders(listings, *folder)) folders.push_back(sub);
      }
      folders.push_back(*folder);
    }
  }
  return folders;
}

// The folders a loader loads from by its settings.
TPluginFolders ReadPluginFolders(TListings& listings, const std::string& gamePath) {
  TPluginFolders result;
  long loadPlugins = 1, scriptsOnly = 0, recursively = 0;
  for (const std::string& file : LoaderSettingsFiles(listings, gamePath)) {
    const std::optional<std::string> text = ReadText(file);
    if (!text) continue;
    // A key that is there counts, as the ini functions' number; one that is not keeps the value before.
    if (auto v = IniValue(*text, "GlobalSets", "LoadPlugins")) loadPlugins = AtoI(*v);
    if (auto v = IniValue(*text, "GlobalSets", "LoadFromScriptsOnly")) scriptsOnly = AtoI(*v);
    if (auto v = IniValue(*text, "GlobalSets", "LoadRecursively")) recursively = AtoI(*v);
  }
  if (loadPlugins == 0) {
    result.Disabled = true;
    return result;
  }
  result.RootSkipped = scriptsOnly != 0;
  result.Folders = LoaderFolders(listings, gamePath, !result.RootSkipped, recursively != 0);
  return result;
}

}  // namespace

TIniLimit IniSlotLimit(std::string_view Text) {
  TIniLimit limit;
  bool found = false;
  ForEachKey(Text, "IMG LIMITS", [&](const TIniLine& line) {
    // Only the first active key of a name counts.
    if (found || !SameAscii(line.Name, "Max number of IMG archives")) return true;
    if (line.Kind == TIniLine::TKind::InactiveKey) {
      limit.Note = TLimitNote::KeyInactive;
      return true;
    }
    found = true;
    // The adjuster takes the value only when there is one, and reads the number at its start.
    const long value = AtoI(line.Value);
    if (line.Value.empty()) {
      limit.Note = TLimitNote::KeyMissing;
    } else if (value <= 0) {
      limit.Note = TLimitNote::BadValue;
    } else {
      limit.Slots = static_cast<std::size_t>(value);
      limit.Note = TLimitNote::None;
    }
    return true;
  });
  if (const auto imgList = IniValue(Text, "IMG LIMITS", "Enable handling of IMGLIST keyword"))
    limit.ImgList = AtoI(*imgList) != 0;
  return limit;
}

std::optional<std::string> IniRedirect(std::string_view Text) {
  std::optional<std::string> redirect = IniValue(Text, "MAIN", "Use a different INI");
  if (redirect && redirect->empty()) return std::nullopt;
  return redirect;
}

TIniPoolLimits IniPoolLimits(std::string_view Text) {
  TIniPoolLimits limits;
  const auto value = [&](std::string_view section, std::string_view key) -> std::optional<std::int64_t> {
    const std::optional<std::string> text = IniValue(Text, section, key);
    if (!text || text->empty()) return std::nullopt;
    const long number = AtoI(*text);
    return number > 0 ? std::optional<std::int64_t>(number) : std::nullopt;
  };
  limits.ExtraObjects = value(AdjusterDirectorySection, AdjusterExtraObjectsKey);
  limits.Clothes = value(AdjusterDirectorySection, AdjusterClothesKey);
  if (const auto patch = IniValue(Text, AdjusterIdSection, AdjusterIdPatchKey)) limits.IdLimitPatch = AtoI(*patch) != 0;
  limits.Txd = value(AdjusterIdSection, AdjusterTxdKey);
  limits.Col = value(AdjusterIdSection, AdjusterColKey);
  limits.Ipl = value(AdjusterIdSection, AdjusterIplKey);
  limits.Ifp = value(AdjusterIdSection, AdjusterIfpKey);
  limits.Rrr = value(AdjusterIdSection, AdjusterRrrKey);
  limits.Scm = value(AdjusterIdSection, AdjusterScmKey);
  return limits;
}

TIniPoolLimits ReadPoolLimits(const TSlotLimit& Limit) {
  const bool loaded = Limit.Source != TLimitSource::Game && Limit.Source != TLimitSource::IniOnly &&
                      Limit.Source != TLimitSource::NotLoaded && Limit.Source != TLimitSource::OtherPlugin;
  if (!loaded || Limit.Ini.empty()) return {};
  const std::optional<std::string> text = ReadText(Limit.Ini);
  return text ? IniPoolLimits(*text) : TIniPoolLimits{};
}

TPluginFolders ReadPluginFolders(const std::string& GamePath) {
  TListings listings;
  return ReadPluginFolders(listings, GamePath);
}

TAdjusterOnBuild AdjusterOn(const std::vector<TExecutable>& Executables) {
  if (Executables.empty()) return TAdjusterOnBuild::Unknown;
  std::optional<TAdjusterOnBuild> common;
  for (const TExecutable& e : Executables) {
    TAdjusterOnBuild on = TAdjusterOnBuild::StopsGame;
    if (e.Size == 14383616 || e.Size == 5189632) {
      const bool us10 = e.Build == TGameBuild::Us10Hoodlum || e.Build == TGameBuild::Us10Compact || e.Build == TGameBuild::Us10;
      on = us10 ? TAdjusterOnBuild::Acts : TAdjusterOnBuild::NotOurBuild;
    } else if (e.Size == 15806464) {
      on = TAdjusterOnBuild::KeepsSlots;
    }
    if (common && *common != on) return TAdjusterOnBuild::Unknown;
    common = on;
  }
  return *common;
}

TSlotLimit ReadSlotLimit(const std::string& GamePath) {
  TSlotLimit limit;
  TListings listings;
  limit.Executables = FindGameExecutables(listings.Of(GamePath));
  limit.Build = CommonBuild(limit.Executables);
  limit.OnBuild = AdjusterOn(limit.Executables);
  if (ModLoaderCounts(limit.Build)) limit.ModLoaderLines = ReadModLoaderLines(GamePath);
  const TPluginFolders folders = ReadPluginFolders(listings, GamePath);
  for (const std::string& folder : folders.Folders) {
    for (const char* name : OtherImgLimitPlugins) {
      if (auto plugin = listings.Of(folder).File(name)) limit.OtherPlugins.push_back(*plugin);
    }
  }
  const std::vector<std::string> copies = AdjusterCopies(listings, folders.Folders);
  if (copies.empty()) {
    const std::vector<std::string> everywhere = LoaderFolders(listings, GamePath, true, true);
    const std::vector<std::string> unloaded = AdjusterCopies(listings, everywhere);
    if (!unloaded.empty()) {
      limit.Source = TLimitSource::NotLoaded;
      limit.Plugin = unloaded.front();
    } else if (!limit.OtherPlugins.empty()) {
      limit.Source = TLimitSource::OtherPlugin;
    } else {
      for (const std::string& folder : everywhere) {
        if (auto ini = FindLimitIni(listings, folder)) {
          // A leftover ini: no program reads it.
          limit.Source = TLimitSource::IniOnly;
          limit.Ini = *ini;
          break;
        }
      }
    }
    return limit;
  }
  // Two copies load twice: the smaller limit is the one that can be relied on.
  TCopyLimit chosen = ReadCopy(listings, copies.front());
  for (std::size_t i = 1; i < copies.size(); ++i) {
    TCopyLimit other = ReadCopy(listings, copies[i]);
    if (other.Set.Slots.value_or(GameArchiveSlots) < chosen.Set.Slots.value_or(GameArchiveSlots)) chosen = std::move(other);
  }
  limit.Plugin = chosen.Plugin;
  limit.Ini = chosen.Ini;
  limit.Redirect = chosen.Redirect;
  limit.Note = chosen.Set.Note;
  limit.IniSlots = chosen.Set.Slots;
  limit.ImgListIni = chosen.Set.ImgList;
  switch (limit.OnBuild) {
    case TAdjusterOnBuild::Acts:
      limit.ImgList = limit.ImgListIni;
      if (limit.IniSlots) {
        limit.Slots = *limit.IniSlots;
        limit.Source = TLimitSource::Plugin;
      } else {
        limit.Source = TLimitSource::PluginKept;
      }
      break;
    case TAdjusterOnBuild::KeepsSlots: limit.Source = TLimitSource::BuildKeeps; break;
    case TAdjusterOnBuild::StopsGame:
      // An executable of no known build: what it is cannot be said, only that the game's own 8 count.
      limit.Source = limit.Build == TGameBuild::Unknown || limit.Build == TGameBuild::Encrypted ? TLimitSource::BuildUnknown
                                                                                              : TLimitSource::BuildStops;
      break;
    case TAdjusterOnBuild::Unknown:
    case TAdjusterOnBuild::NotOurBuild: limit.Source = TLimitSource::BuildUnknown; break;
  }
  return limit;
}

}  // namespace brisvane
