#pragma once
// The number of archive slots the game has, and what sets it.
//
// Plugins (.asi) are loaded by an ASI loader from the game folder, then from
// scripts\ and plugins\ (each folder's direct sub-folders first with
// [GlobalSets] LoadRecursively=1; the game folder not at all with
// LoadFromScriptsOnly=1, nothing with LoadPlugins=0; the settings come from
// the loader's own ini beside it and from global.ini there and in
// scripts\, plugins\ and update\, each later file overriding).
//
// fastman92's limit adjuster ($fastman92limitAdjuster.asi) sets the number
// in "Max number of IMG archives" of [IMG LIMITS] of
// fastman92limitAdjuster_GTASA.ini, which it reads relative to its own
// folder (the loader makes that the current folder while it loads it): the
// copy in AutoID3000\fla\ there first, else the one beside it; [MAIN] "Use a
// different INI" sends it to another file, followed until a file has none.
// It reads the file as the system's ini functions do: section and key names
// ASCII letter case aside, the first key of a name counts, ";" starts a
// comment line, a line that starts with "#" names another key (so it is
// inactive), the value is the number at its start.
//
// The adjuster tells the game's build by the executable's size alone. It
// raises the limit, and reads IMGLIST lines ("Enable handling of IMGLIST
// keyword"), only on 1.0 US (the HOODLUM and Compact executables); on the
// 1.01 EU No-CD executable it runs and keeps the game's 8; any other
// executable it stops at start. Brisvane counts its limit only where the
// executable's bytes say 1.0 US too; where it cannot tell the build, it
// takes the game's own 8.
//
// Other plugins that raise the limit (ImgLimitAdjuster.asi,
// SimpleLimitAdjuster_IMGfiles.asi) keep their settings where Brisvane cannot
// read them: they are named, and the limit stays 8.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/gamebuild.h"
#include "game/limits.h"
#include "game/modloader.h"

namespace brisvane {

inline constexpr const char* LimitAdjusterPlugin = "$fastman92limitAdjuster.asi";
inline constexpr const char* LimitAdjusterIni = "fastman92limitAdjuster_GTASA.ini";
// Where the adjuster looks for its own copy of the ini first, under its folder.
inline constexpr const char* LimitAdjusterIniFolder = "AutoID3000/fla";
// Other plugins known to raise the archive limit.
inline constexpr const char* OtherImgLimitPlugins[] = {"ImgLimitAdjuster.asi", "SimpleLimitAdjuster_IMGfiles.asi"};

// The folders an ASI loader loads plugins from, in its order.
struct TPluginFolders {
  std::vector<std::string> Folders;
  bool RootSkipped = false;  // LoadFromScriptsOnly: the game folder's plugins are not loaded
  bool Disabled = false;     // LoadPlugins=0: no plugin is loaded
};
TPluginFolders ReadPluginFolders(const std::string& GamePath);

// What the limit adjuster does on the game's build.
enum class TAdjusterOnBuild {
  Acts,        // 1.0 US: it raises the limit (and reads IMGLIST lines)
  KeepsSlots,  // the 1.01 EU No-CD executable: it runs, the game keeps 8
  StopsGame,   // any other executable: the game does not start with it
  Unknown,     // no executable, or executables that disagree: Brisvane cannot tell
  NotOurBuild, // the size of a 1.0 US executable, but not its bytes
};
TAdjusterOnBuild AdjusterOn(const std::vector<TExecutable>& Executables);

// Where the archive slot limit comes from.
enum class TLimitSource {
  Game,         // no plugin that raises it: the game's own 8
  Plugin,       // the adjuster's ini sets it, on a build it raises it on
  PluginKept,   // the adjuster raises it on this build, but its ini sets no usable value: 8 (Note says why)
  IniOnly,      // an adjuster's ini without the adjuster, which nothing reads: 8
  NotLoaded,    // the adjuster lies where the ASI loader does not load it from: 8
  BuildKeeps,   // the adjuster runs on this build without raising the limit: 8
  BuildStops,   // the adjuster does not let this build start: 8 for the game without it
  BuildUnknown, // Brisvane cannot tell the build (AdjusterOn Unknown or NotOurBuild): 8
  OtherPlugin,  // only another IMG-limit plugin, whose limit Brisvane cannot read: 8
};

// Why the adjuster keeps the game's 8 where it raises the limit.
enum class TLimitNote {
  None,
  NoIni,            // no ini beside the plugin
  RedirectMissing,  // "Use a different INI" names a file that is not there
  RedirectLoop,     // "Use a different INI" leads back to a file it came from
  KeyMissing,       // no active "Max number of IMG archives" in [IMG LIMITS]
  KeyInactive,      // the key is there, but only on a line that starts with "#" or ";"
  BadValue,         // its value is not a whole number above 0
};

struct TSlotLimit {
  std::size_t Slots = GameArchiveSlots;
  TLimitSource Source = TLimitSource::Game;
  TLimitNote Note = TLimitNote::None;
  std::string Plugin;     // the adjuster's file, when there is one
  std::string Ini;        // the ini whose key counts (after redirects), or the leftover ini
  std::string Redirect;   // the last "Use a different INI" as written, when it sent the adjuster elsewhere
  std::optional<std::size_t> IniSlots;  // what the ini sets, whether or not it counts
  bool ImgListIni = false;  // the ini turns on "Enable handling of IMGLIST keyword"
  bool ImgList = false;     // ... and the adjuster acts on this build: IMGLIST lines load lists
  std::vector<std::string> OtherPlugins;  // other IMG-limit plugins the ASI loader loads
  std::vector<TExecutable> Executables;   // FindGameExecutables
  TGameBuild Build = TGameBuild::None;    // CommonBuild of them
  TAdjusterOnBuild OnBuild = TAdjusterOnBuild::Unknown;
  // The IMG lines Mod Loader adds to the level files, where it works on Build.
  TModLoaderLines ModLoaderLines;
};

// The archive slots the game has in GamePath. Only reads.
TSlotLimit ReadSlotLimit(const std::string& GamePath);

// An ini's text as the adjuster reads its [IMG LIMITS] keys: the value of
// the first "Max number of IMG archives", or a note why there is none, and
// whether "Enable handling of IMGLIST keyword" is on.
struct TIniLimit {
  std::optional<std::size_t> Slots;
  TLimitNote Note = TLimitNote::KeyMissing;
  bool ImgList = false;
};
TIniLimit IniSlotLimit(std::string_view Text);
// The value of [MAIN] "Use a different INI" of an ini's text; nothing when
// it is missing, inactive or blank.
std::optional<std::string> IniRedirect(std::string_view Text);

// The adjuster's settings of the game's pools that the archives' entries
// fill, as its ini holds them (its own dev ini lists them with the game's
// values as defaults): [DIRECTORY LIMITS] "Extra objects directory" and
// "Clothes directory", which it applies on 1.0 US
// (ConfigurationFuncArray_DIRECTORY_LIMITS of its LimitAdjuster.cpp), and
// [ID LIMITS] FILE_TYPE_TXD, FILE_TYPE_COL, FILE_TYPE_IPL, FILE_TYPE_IFP,
// FILE_TYPE_RRR and FILE_TYPE_SCM, which count only with "Apply ID limit
// patch" on and whose patches its source holds for the 1.0 US HOODLUM
// executable. Each value is the number at the start of the first active key,
// when above 0.
inline constexpr const char* AdjusterDirectorySection = "DIRECTORY LIMITS";
inline constexpr const char* AdjusterIdSection = "ID LIMITS";
inline constexpr const char* AdjusterExtraObjectsKey = "Extra objects directory";
inline constexpr const char* AdjusterClothesKey = "Clothes directory";
inline constexpr const char* AdjusterIdPatchKey = "Apply ID limit patch";
inline constexpr const char* AdjusterTxdKey = "FILE_TYPE_TXD";
inline constexpr const char* AdjusterColKey = "FILE_TYPE_COL";
inline constexpr const char* AdjusterIplKey = "FILE_TYPE_IPL";
inline constexpr const char* AdjusterIfpKey = "FILE_TYPE_IFP";
inline constexpr const char* AdjusterRrrKey = "FILE_TYPE_RRR";
inline constexpr const char* AdjusterScmKey = "FILE_TYPE_SCM";
struct TIniPoolLimits {
  std::optional<std::int64_t> ExtraObjects, Clothes;
  bool IdLimitPatch = false;
  std::optional<std::int64_t> Txd, Col, Ipl, Ifp, Rrr, Scm;
};
TIniPoolLimits IniPoolLimits(std::string_view Text);
// Those of the ini the adjuster reads in the game folder Limit describes
// (Limit.Ini, where the adjuster is loaded); none where there is none.
TIniPoolLimits ReadPoolLimits(const TSlotLimit& Limit);

}  // namespace brisvane
