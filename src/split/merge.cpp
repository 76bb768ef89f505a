#include "split/merge.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "archive/apifilestream.h"
#include "archive/imgarchive.h"
#include "split/cp1251.h"
#include "split/gamefolder.h"
#include "split/gameview.h"
#include "split/gtadat.h"
#include "split/split.h"

namespace brisvane {

namespace {

std::vector<TDirEntry> LiveEntries(const TIMGArchive& archive) {
  std::vector<TDirEntry> live;
  for (const TDirEntry& entry : archive.Data.Entries) {
    if (entry.Offset != 0) live.push_back(entry);
  }
  return live;
}

// The bytes of an entry's sectors.
std::vector<char> DataOf(TIMGArchive& archive, const TDirEntry& entry) {
  std::vector<char> data(static_cast<std::size_t>(std::max(entry.Size, 0)) * SectorSize);
  if (data.empty()) return data;
  TAPIFileStream& stream = *archive.Data.Stream;
  stream.Seek(std::int64_t{entry.Offset} * SectorSize);
  const std::uint32_t got = stream.Read(data.data(), static_cast<std::uint32_t>(data.size()));
  std::fill(data.begin() + got, data.end(), '\0');  // a ragged last sector reads as zeros
  return data;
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
    if (LowerAscii(EntryName(a)) != LowerAscii(EntryName(b)) || std::max(a.Size, 0) != std::max(b.Size, 0)) return false;
  }
  for (std::size_t i = 0; i < theirs.size(); ++i) {
    if (DataOf(source, ours[first + i]) != DataOf(archive, theirs[i])) return false;
  }
  return true;
}

}  // namespace

TMergeResult RunMerge(const TMergeRequest& Request, IFeedback& Feedback) {
  const std::string gamePath = Request.GamePath;
  TMergeResult result;
  const std::string name = Request.ArchiveName.empty() ? std::string(DefaultArchiveName) : Request.ArchiveName;
  result.ArchiveName = name;
  const std::optional<std::string> source = FindSourceArchive(gamePath);
  if (!source) return result;
  result.SourcePath = *source;

  // Everything that can be seen up front is checked before any file is opened for writing.
  CheckArchiveName(name);
  const std::string sep = PathSeparator();
  const std::optional<std::string> models = FindGameFolder(gamePath, "models");
  if (!models) throw TSplitError(TSplitErrorKind::ModelsFolderMissing, gamePath + sep + "models");
  const std::optional<std::string> archivePath = FindGameFile(*models, name);
  if (!archivePath) throw TSplitError(TSplitErrorKind::ArchiveMissing, *models + sep + name);
  if (SameFile(*archivePath, *source)) throw TSplitError(TSplitErrorKind::NameIsSource, name);
  result.ArchivePath = *archivePath;
  const std::optional<std::string> gtaDat = FindGtaDat(gamePath);
  if (!gtaDat) throw TSplitError(TSplitErrorKind::GtaDatMissing, GtaDatPath(gamePath));
  const std::string content = ReadGtaDat(*gtaDat);

  // The IMG lines that name the archive: by its path, or as the file they lead to.
  const std::string key = ImgPathKey("MODELS\\" + *Utf8ToCp1251(name));
  const auto namesArchive = [&](std::string_view path) {
    if (ImgPathKey(path) == key) return true;
    const std::optional<std::string> file = FindImgFile(gamePath, path);
    return file && SameFile(*file, *archivePath);
  };
  std::size_t lines = 0;
  const std::string without = WithoutImgLines(content, namesArchive, lines);

  // What the game finds today, read before the archives are held for writing.
  const std::vector<TGameArchive> archives = GameArchives(gamePath, content);
  const auto found = ResolveGameNames(archives);

  TIMGArchive src(*source, ModeOpen);
  TIMGArchive arc(*archivePath, ModeOpen);
  if (!AlreadyMerged(src, arc)) {
    if (lines == 0) throw TSplitError(TSplitErrorKind::ArchiveNotRegistered, *archivePath);
    // In gta3.img every name of the archive comes before every other
    // archive: a name the game finds today in one of those (loaded between
    // the two) would change hands.
    for (const TDirEntry& entry : LiveEntries(arc)) {
      const auto where = found.find(LowerAscii(EntryName(entry)));
      if (where == found.end()) continue;
      const TGameArchive& holder = archives[where->second.Archive];
      if (holder.Path && !SameFile(*holder.Path, *source) && !SameFile(*holder.Path, *archivePath))
        throw TSplitError(TSplitErrorKind::MergeWouldHide, Cp1251ToUtf8(EntryName(entry)) + " (" +
                                                               Cp1251ToUtf8(holder.Name) + ")");
    }
    result.Moved = static_cast<std::int32_t>(LiveEntries(arc).size());
    src.RebuildWith(arc, Feedback);
  }
  result.SourceSectors = src.SizeInSectors();
  src.Close();

  if (lines > 0) {
    bool committing = false;
    WriteGtaDat(*gtaDat, without, committing);
    result.LinesRemoved = lines;
  }
  arc.Close();
  RemoveFile(*archivePath);
  result.Outcome = TMergeOutcome::Done;
  return result;
}

}  // namespace brisvane
