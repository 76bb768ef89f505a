#include "split/merge.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "archive/fileops.h"
#include "archive/imgarchive.h"
#include "split/cp1251.h"
#include "split/archivename.h"
#include "split/gamefolder.h"
#include "split/gamesetup.h"
#include "split/gameview.h"
#include "split/gtadat.h"
#include "split/runerror.h"

namespace brisvane {

namespace {

std::vector<TDirEntry> LiveEntries(const TIMGArchive& archive) {
  std::vector<TDirEntry> live;
  for (const TDirEntry& entry : archive.Entries()) {
    if (!IsRemoved(entry)) live.push_back(entry);
  }
  return live;
}

// Whether gta3.img ends with the archive's live entries already: the same
// names, sizes and bytes, in the same order. That is where a merge that
// stopped after writing gta3.img left them.
bool AlreadyMerged(TIMGArchive& source, TIMGArchive& archive) {
  const std::vector<TDirEntry> theirs = LiveEntries(archive);
  const std::vector<TDirEntry> ours = LiveEntries(source);
  if (theirs.size() > ours.size()) return false;
  const std::size_t first = ours.size() - theirs.size();
  for (std::size_t i = 0; i < theirs.size(); ++i) {
    const TDirEntry& a = ours[first + i];
    const TDirEntry& b = theirs[i];
    if (CompareNames(EntryNameView(a), EntryNameView(b)) != 0 || std::max(a.Size, 0) != std::max(b.Size, 0)) return false;
  }
  for (std::size_t i = 0; i < theirs.size(); ++i) {
    if (source.ReadData(ours[first + i]) != archive.ReadData(theirs[i])) return false;
  }
  return true;
}

}  // namespace

TMergeResult RunMerge(const TMergeRequest& Request, IFeedback& Feedback) {
  const std::string gamePath = Request.GamePath;
  TMergeResult result;
  result.ArchiveName = ArchiveNameOrDefault(Request.ArchiveName);
  const std::optional<std::string> source = FindSourceArchive(gamePath);
  if (!source) return result;
  result.SourcePath = *source;

  // Everything that can be seen up front is checked before any file is opened for writing.
  const TGameSetup setup = ReadGameSetup(gamePath, Request.ArchiveName, *source, TSetupPurpose::Merge);
  const std::string& archivePath = setup.TargetPath;
  result.ArchivePath = archivePath;

  // The IMG lines that name the archive: by its path, or as the file they lead to.
  const std::string key = ImgPathKey("MODELS\\" + setup.NameCp1251);
  const auto namesArchive = [&](std::string_view path) {
    if (ImgPathKey(path) == key) return true;
    const std::optional<std::string> file = FindImgFile(gamePath, path);
    return file && SameFile(*file, archivePath);
  };
  std::size_t lines = 0;
  WithoutImgLines(setup.GtaDatContent, namesArchive, lines);

  // What the game finds today, read before the archives are held for writing.
  const std::vector<TGameArchive>& archives = setup.Archives;
  const TGameNames found = ResolveGameNames(archives);

  TIMGArchive src(*source, TOpenMode::Open);
  TIMGArchive arc(archivePath, TOpenMode::Open);
  if (!AlreadyMerged(src, arc)) {
    if (lines == 0) throw TRunError(TRunErrorKind::ArchiveNotRegistered, archivePath);
    // In gta3.img every name of the archive comes before every other
    // archive: a name the game finds today in one of those (loaded between
    // the two) would change hands.
    for (const TDirEntry& entry : LiveEntries(arc)) {
      const auto where = found.find(EntryNameView(entry));
      if (where == found.end()) continue;
      const TGameArchive& holder = archives[where->second.Archive];
      if (holder.Path && !SameFile(*holder.Path, *source) && !SameFile(*holder.Path, archivePath))
        throw TRunError(TRunErrorKind::MergeWouldHide, Cp1251ToUtf8(EntryName(entry)) + " (" +
                                                           Cp1251ToUtf8(holder.Name) + ")");
    }
    result.Moved = static_cast<std::int32_t>(LiveEntries(arc).size());
    src.RebuildWith(arc, Feedback);
  }
  result.SourceSectors = src.SizeInSectors();
  src.Close();

  if (lines > 0) {
    bool committing = false;
    EditGtaDat(setup.GtaDatPath, setup.GtaDatContent,
               [&](std::string_view text) { return WithoutImgLines(text, namesArchive, lines); }, committing);
    result.LinesRemoved = lines;
  }
  arc.Close();
  RemoveFile(archivePath);
  result.Outcome = TMergeOutcome::Done;
  return result;
}

}  // namespace brisvane
