#include "split/split.h"

#include <array>
#include <filesystem>
#include <optional>
#include <system_error>
#include <utility>

#include "archive/imgarchive.h"
#include "split/cp1251.h"
#include "split/gamefolder.h"
#include "split/gtadat.h"

namespace brisvane {

namespace {

// Longest file name the file systems the game runs from accept, in bytes.
constexpr std::size_t MaxNameBytes = 255;

std::string EnglishText(TSplitErrorKind kind, const std::string& subject) {
  const std::string quoted = "'" + subject + "'";
  switch (kind) {
    case TSplitErrorKind::NameBlank: return "the new archive's name is blank";
    case TSplitErrorKind::NameIsSource: return "the new archive cannot be named " + quoted + ": that is the source archive";
    case TSplitErrorKind::NameHasSeparator: return "the new archive's name " + quoted + " holds a path separator";
    case TSplitErrorKind::NameBadCharacter:
      return "the new archive's name " + quoted + " holds a character a file name cannot hold";
    case TSplitErrorKind::NameNotCp1251:
      return "the new archive's name " + quoted + " holds a character Windows-1251 cannot hold";
    case TSplitErrorKind::ModelsFolderMissing: return "folder not found: " + quoted;
    case TSplitErrorKind::GtaDatMissing: return "file not found: " + quoted;
    case TSplitErrorKind::GtaDatEmpty: return "the file " + quoted + " holds no line to register the archive in";
    case TSplitErrorKind::NameReserved: return "the new archive's name " + quoted + " is reserved by the system";
    case TSplitErrorKind::NameBadEnding:
      return "the new archive's name " + quoted + " ends in a dot or a blank, which Windows drops";
    case TSplitErrorKind::NameTooLong: return "the new archive's name " + quoted + " is too long";
  }
  return "split error: " + quoted;
}

// Device names Windows keeps for itself, with or without an extension.
bool IsDeviceName(const std::string& name) {
  std::string base = LowerAscii(name.substr(0, name.find('.')));
  while (!base.empty() && base.back() == ' ') base.pop_back();
  static constexpr std::array<const char*, 6> Plain = {"con", "prn", "aux", "nul", "conin$", "conout$"};
  for (const char* device : Plain) {
    if (base == device) return true;
  }
  return base.size() == 4 && (base.starts_with("com") || base.starts_with("lpt")) && base[3] >= '1' &&
         base[3] <= '9';
}

// Paths are UTF-8 strings on every platform.
std::filesystem::path Utf8Path(const std::string& path) {
  return std::filesystem::path(std::u8string(path.begin(), path.end()));
}

bool SameFile(const std::string& a, const std::string& b) {
  std::error_code ec;
  return std::filesystem::equivalent(Utf8Path(a), Utf8Path(b), ec) && !ec;
}

}  // namespace

TSplitError::TSplitError(TSplitErrorKind kind, std::string subject)
    : std::runtime_error(EnglishText(kind, subject)), FKind(kind), FSubject(std::move(subject)) {}

std::string EntryExtension(std::string_view name) {
  const std::string lower = LowerAscii(name);
  const std::size_t dot = lower.rfind('.');
  if (dot == std::string::npos) return {};
  if (lower.find_first_of("\\:", dot) != std::string::npos) return {};
  return lower.substr(dot);
}

int KindOfExtension(std::string_view extension) {
  for (int k = 0; k < FileKindCount; ++k) {
    if (extension == KindExtensions[static_cast<std::size_t>(k)]) return k;
  }
  return -1;
}

std::int32_t SizeFigure(std::int32_t sectors) noexcept { return sectors / 1024 * 2; }

void CheckArchiveName(const std::string& Name) {
  using K = TSplitErrorKind;
  if (Name.find_first_not_of(' ') == std::string::npos) throw TSplitError(K::NameBlank, Name);
  if (Name.find_first_of("/\\") != std::string::npos) throw TSplitError(K::NameHasSeparator, Name);
  for (const char c : Name) {
    // Control characters, and what Windows forbids in a file name: the game runs there.
    if (static_cast<unsigned char>(c) < 0x20 || std::string_view("<>:\"|?*").find(c) != std::string_view::npos)
      throw TSplitError(K::NameBadCharacter, Name);
  }
  if (!Utf8ToCp1251(Name)) throw TSplitError(K::NameNotCp1251, Name);
  if (Name.size() > MaxNameBytes) throw TSplitError(K::NameTooLong, Name);
  if (Name == "." || Name == "..") throw TSplitError(K::NameReserved, Name);
  // Windows drops trailing dots and blanks, so "gta3.img." would be the source too.
  const std::size_t kept = Name.find_last_not_of(". ");
  if (LowerAscii(Name.substr(0, kept + 1)) == "gta3.img") throw TSplitError(K::NameIsSource, Name);
  if (IsDeviceName(Name)) throw TSplitError(K::NameReserved, Name);
  if (Name.back() == '.' || Name.back() == ' ') throw TSplitError(K::NameBadEnding, Name);
}

TSplitResult RunSplit(const TSplitRequest& Request, IFeedback& Feedback) {
  // Copies: a window handler that runs inside PumpEvents may change the request's sources.
  const std::string gamePath = Request.GamePath;
  const std::function<bool(TFileKind)> kindTicked = Request.KindTicked;
  const std::string sep = PathSeparator();

  TSplitResult result;
  result.ArchiveName = Request.ArchiveName;
  const std::optional<std::string> source = FindSourceArchive(gamePath);
  if (!source) {
    result.Outcome = TSplitOutcome::SourceMissing;
    return result;
  }
  result.SourcePath = *source;
  const std::string name = Request.ArchiveName.empty() ? std::string(DefaultArchiveName) : Request.ArchiveName;
  result.ArchiveName = name;

  // Everything that can be seen up front is checked before any file is opened.
  CheckArchiveName(name);
  const std::string nameCp1251 = *Utf8ToCp1251(name);
  const std::optional<std::string> models = FindGameFolder(gamePath, "models");
  if (!models) throw TSplitError(TSplitErrorKind::ModelsFolderMissing, gamePath + sep + "models");
  const std::optional<std::string> gtaDat = FindGtaDat(gamePath);
  if (!gtaDat) throw TSplitError(TSplitErrorKind::GtaDatMissing, GtaDatPath(gamePath));
  CheckGtaDat(*gtaDat);
  // A file that differs only in ASCII case is the same archive to the game on Windows.
  const std::optional<std::string> existing = FindGameFile(*models, name);
  if (existing && SameFile(*existing, *source)) throw TSplitError(TSplitErrorKind::NameIsSource, name);
  const std::string targetPath = existing ? *existing : *models + sep + name;

  TIMGArchive src(*source, ModeOpen);
  const std::int32_t count = src.EntryCount();
  if (count == 0) {
    src.Close();
    result.Outcome = TSplitOutcome::SourceEmpty;
    return result;
  }

  result.TargetPath = targetPath;
  // Only a file this run makes may be removed again; a folder or anything else
  // of that name stays (creating over it fails).
  std::error_code ec;
  const bool created = !existing && !std::filesystem::exists(Utf8Path(targetPath), ec);
  bool registered = false;  // gta.dat may name the target: it must stay
  std::optional<TIMGArchive> target;
  try {
    target.emplace(targetPath, existing ? ModeOpen : ModeCreate);
    Feedback.BeginPhase(TPhase::Moving, name, count);

    // Each entry is copied straight from archive to archive: no staging file
    // that could overwrite a user's file or turn an entry name into a path.
    // The source only marks it removed in memory; its file stays whole.
    for (std::int32_t i = 0; i < count; ++i) {
      TDirEntry entry;
      src.GetEntry(i, entry);
      const int kind = KindOfExtension(EntryExtension(EntryName(entry)));
      if (kind >= 0 && kindTicked && kindTicked(static_cast<TFileKind>(kind))) {
        target->AddFrom(src, i, true);
        src.RemoveEntry(i);
        ++result.Moved;
      }
      Feedback.SetDone(i + 1);
      Feedback.PumpEvents();
    }
    // The moved entries must be on disk before gta.dat names them and the
    // source drops them. The new archive is closed here rather than after the
    // compaction (its size no longer changes), so that a failure of its last
    // header write still finds gta.dat and the source untouched.
    target->Sync();
    result.TargetSectors = target->SizeInSectors();
    target->Close();

    // Sets registered once the new gta.dat may be in place, even when that step then fails.
    RegisterArchive(*gtaDat, RegistrationLine(nameCp1251), registered);

    src.Rebuild(Feedback);
    result.SourceSectors = src.SizeInSectors();
    src.Close();
  } catch (...) {
    // A target this run created and gta.dat does not name is only a partial copy: remove it.
    if (created && !registered) {
      target.reset();
      try {
        RemoveFile(targetPath);
      } catch (...) {
        // The original failure is what the user must see.
      }
    }
    throw;
  }

  result.Outcome = TSplitOutcome::Done;
  return result;
}

}  // namespace brisvane
