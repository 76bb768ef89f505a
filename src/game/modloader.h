#pragma once
// Mod Loader (a "modloader" folder in the game folder): an .img file anywhere
// below it takes the place of the game's archive of the same name (it adds
// none), and loose files override the entries of their name in every
// archive. Folder and file names are matched ASCII letter case aside, as on
// Windows. It hooks the game at the addresses of 1.0 US and 1.0 EU only: on
// any other build it replaces nothing.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/datlines.h"
#include "game/gamebuild.h"

namespace brisvane {

inline constexpr const char* ModLoaderFolder = "modloader";

// Mod Loader's folder and what it holds: the archives (.img) and the loose
// files of the six kinds, anywhere below it.
struct TModLoader {
  bool Present = false;
  std::string Folder;
  // The archives, relative to the folder with "/" between parts, in byte order.
  std::vector<std::string> Archives;
  // Loose files by kind, in the order of KindExtensions.
  std::array<std::int64_t, 6> Loose{};
  std::int64_t LooseFiles() const noexcept;
};

// Whether Mod Loader works on a build. Where Brisvane cannot tell the build
// (no executable, unknown bytes), it takes Mod Loader as working: its
// archives would hide what a run writes.
enum class TModLoaderOnBuild { Works, DoesNotWork, Unknown };
TModLoaderOnBuild ModLoaderOn(TGameBuild Build) noexcept;
// Whether Brisvane counts Mod Loader's archives and loose files for Build.
inline bool ModLoaderCounts(TGameBuild Build) noexcept { return ModLoaderOn(Build) != TModLoaderOnBuild::DoesNotWork; }

// A file of a mod (a folder in Mod Loader's folder) whose IMG lines Mod
// Loader puts in the level file the game reads: a gta.dat or default.dat of
// the mod (merged into the game's file of that name), or a readme (.txt) with
// gta.dat lines in it (merged into gta.dat). The merged file holds each path
// once, its IMG lines first: every path of them that the game's file does
// not name takes a slot, wherever its line stood.
enum class TModDatKind { GtaDat, DefaultDat, Readme };
struct TModDat {
  std::string File;  // relative to Mod Loader's folder, "/" between parts
  TModDatKind Kind = TModDatKind::GtaDat;
  std::vector<TImgLine> Lines;  // its IMG lines, as the game reads them
};

// What Mod Loader adds to the game's level files.
struct TModLoaderLines {
  std::vector<TModDat> Files;  // those with IMG lines, in byte order of File
  // The one gta.dat of all mods: Mod Loader hands it to the game in place of
  // data/gta.dat (it merges only two or more files), whose lines the game
  // then never reads. Readme lines would make it merge them after all;
  // Brisvane does not count on that.
  std::string GtaDatInPlace;
};

// The IMG lines Mod Loader adds in GamePath (below its folder, in the mods'
// folders; Mod Loader's own folder ".data" left out). Readmes: .txt files of
// at most 60,000 bytes (Mod Loader reads no larger one), each line as the
// game reads it, taken when it reads "IMG ", a name of letters, digits and
// "_", "\" or "/", and ends in ".img" (letter case aside). Only reads.
TModLoaderLines ReadModLoaderLines(const std::string& GamePath);

// A file below Mod Loader's folder (TModDat::File) as the game folder's
// modders name it: modloader\mod\gta.dat.
std::string ModLoaderPath(std::string_view File);

// Looks for Mod Loader in GamePath. Only reads; a folder that cannot be
// listed counts as holding nothing.
TModLoader ReadModLoader(const std::string& GamePath);

// The game archive that Mod Loader's archive Relative (below its folder, "/"
// between parts) takes the place of, as an index into ImgPaths (the game's
// paths of its archives: "MODELS\GTA3.IMG"): the first whose path the file's
// path ends with, part by part; else the first of its file name; ASCII
// letter case aside. Nothing when no archive has its name.
std::optional<std::size_t> ReplacedArchive(std::string_view Relative, const std::vector<std::string>& ImgPaths);

}  // namespace brisvane
