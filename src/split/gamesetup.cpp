#include "split/gamesetup.h"

#include <optional>

#include "archive/fileops.h"
#include "split/archivename.h"
#include "split/cp1251.h"
#include "split/gamefolder.h"
#include "split/gtadat.h"
#include "split/runerror.h"

namespace brisvane {

TGameSetup ReadGameSetup(const std::string& GamePath, const std::string& ArchiveName, const std::string& SourcePath,
                         TSetupPurpose Purpose) {
  TGameSetup setup;
  setup.Name = ArchiveNameOrDefault(ArchiveName);
  setup.SourcePath = SourcePath;
  CheckArchiveName(setup.Name);
  setup.NameCp1251 = *Utf8ToCp1251(setup.Name);
  const std::string sep = PathSeparator();
  const std::optional<std::string> models = FindGameFolder(GamePath, "models");
  if (!models) throw TRunError(TRunErrorKind::ModelsFolderMissing, GamePath + sep + "models");
  setup.ModelsPath = *models;
  // A file that differs only in ASCII case is the same archive to the game on Windows.
  const std::optional<std::string> existing = FindGameFile(*models, setup.Name);
  if (!existing && Purpose == TSetupPurpose::Merge) {
    throw TRunError(TRunErrorKind::ArchiveMissing, *models + sep + setup.Name);
  }
  if (existing && SameFile(*existing, SourcePath)) throw TRunError(TRunErrorKind::NameIsSource, setup.Name);
  setup.TargetExists = existing.has_value();
  setup.TargetPath = existing ? *existing : *models + sep + setup.Name;
  const std::optional<std::string> gtaDat = FindGtaDat(GamePath);
  if (!gtaDat) throw TRunError(TRunErrorKind::GtaDatMissing, GtaDatPath(GamePath));
  setup.GtaDatPath = *gtaDat;
  setup.GtaDatContent = ReadGtaDat(*gtaDat, Purpose != TSetupPurpose::Preview);
  setup.Archives = GameArchives(GamePath, setup.GtaDatContent);
  return setup;
}

}  // namespace brisvane
