#pragma once
// The game-folder preamble of a split, its preview and the way back: the
// second archive's name checked (or the default one), the models folder and
// that archive found, gta.dat read once, and the archives the game loads.

#include <string>
#include <vector>

#include "split/gameview.h"

namespace brisvane {

struct TGameSetup {
  std::string Name;        // UTF-8, as typed or the default
  std::string NameCp1251;  // as gta.dat spells it
  std::string SourcePath;  // models/gta3.img as found
  std::string ModelsPath;
  std::string TargetPath;  // the second archive: the file found, or where it goes
  bool TargetExists = false;
  std::string GtaDatPath;
  std::string GtaDatContent;
  std::vector<TGameArchive> Archives;  // as the game loads them today
};

enum class TSetupPurpose {
  Split,    // the archive may exist; gta.dat must be writable
  Preview,  // the same, with gta.dat only read (shared with other readers)
  Merge,    // the archive must exist; gta.dat must be writable
};

// Checks, in this order, and raises TRunError (or TIMGError for a file that
// cannot be read) when one fails: the name (CheckArchiveName), the models
// folder, the archive (Merge: it exists), the archive not being the source
// itself, gta.dat (ReadGtaDat). Nothing is written.
TGameSetup ReadGameSetup(const std::string& GamePath, const std::string& ArchiveName, const std::string& SourcePath,
                         TSetupPurpose Purpose);

}  // namespace brisvane
