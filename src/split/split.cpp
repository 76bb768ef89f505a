#include "split/split.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <optional>
#include <system_error>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "archive/imgarchive.h"
#include "split/cp1251.h"
#include "split/gamefolder.h"
#include "split/gameview.h"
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
    case TSplitErrorKind::GtaDatHasZeroByte:
      return "the file " + quoted + " holds a zero byte; the game's text would end there, so it is left alone";
    case TSplitErrorKind::NameTooLongForGame:
      return "the new archive's name " + quoted + " is longer than the 32 bytes an IMG line of gta.dat can hold";
    case TSplitErrorKind::NameIsGameArchive:
      return "the new archive cannot be named " + quoted + ": the game keeps that archive for the player's clothes";
    case TSplitErrorKind::NoFreeSlot:
      return "the game loads at most 8 archives and " + quoted + " with default.dat names them all already";
    case TSplitErrorKind::TargetWouldHide:
      return "the existing new archive holds " + quoted +
             ", which the game now finds in another archive; once registered it would take that one's place";
    case TSplitErrorKind::ArchiveMissing: return "archive not found: " + quoted;
    case TSplitErrorKind::ArchiveNotRegistered:
      return "data/gta.dat names no archive " + quoted + ", so there is nothing to take back";
    case TSplitErrorKind::MergeWouldHide:
      return "the archive holds " + quoted +
             ", which the game finds in an archive it loads before; in gta3.img it would take that one's place";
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

// The live names of an archive file, lower-cased, read without locking it
// against other readers.
template <class TVisit>
void ForEachLiveName(const std::string& path, TVisit visit) {
  TIMGArchive archive(path, ModeRead);
  for (const TDirEntry& entry : archive.Data.Entries) {
    if (entry.Offset != 0) visit(LowerAscii(EntryName(entry)));
  }
  archive.Close();
}

// What a run decides before it opens anything for writing.
struct TSetup {
  std::string Name;        // UTF-8, as typed or the default
  std::string NameCp1251;
  std::string SourcePath;
  std::string TargetPath;
  bool TargetExists = false;
  std::string GtaDatPath;
  std::vector<TGameArchive> Archives;  // as the game loads them today
  bool LineNeeded = false;             // the game does not load the target yet
  // The slot the target takes in Archives' order: its first, or where the
  // new line at the top of gta.dat puts it.
  std::size_t TargetSlot = 0;
};

bool IsFile(const TGameArchive& archive, const std::string& path) {
  return archive.Path && SameFile(*archive.Path, path);
}

TSetup Prepare(const std::string& gamePath, const std::string& name, const std::string& source, bool forWriting) {
  TSetup setup;
  setup.Name = name;
  setup.SourcePath = source;
  CheckArchiveName(name);
  setup.NameCp1251 = *Utf8ToCp1251(name);
  const std::string sep = PathSeparator();
  const std::optional<std::string> models = FindGameFolder(gamePath, "models");
  if (!models) throw TSplitError(TSplitErrorKind::ModelsFolderMissing, gamePath + sep + "models");
  const std::optional<std::string> gtaDat = FindGtaDat(gamePath);
  if (!gtaDat) throw TSplitError(TSplitErrorKind::GtaDatMissing, GtaDatPath(gamePath));
  setup.GtaDatPath = *gtaDat;
  const std::string gtaDatContent = ReadGtaDat(*gtaDat, forWriting);
  // A file that differs only in ASCII case is the same archive to the game on Windows.
  const std::optional<std::string> existing = FindGameFile(*models, name);
  if (existing && SameFile(*existing, source)) throw TSplitError(TSplitErrorKind::NameIsSource, name);
  setup.TargetExists = existing.has_value();
  setup.TargetPath = existing ? *existing : *models + sep + name;

  // Where the game loads the target from: the first archive that is its
  // file, or whose IMG path names it; else the line at the top of gta.dat.
  setup.Archives = GameArchives(gamePath, gtaDatContent);
  const std::string key = ImgPathKey("MODELS\\" + setup.NameCp1251);
  std::size_t firstGtaDat = setup.Archives.size() - 1;  // player.img, when gta.dat names none
  bool found = false;
  for (std::size_t i = 0; i < setup.Archives.size(); ++i) {
    const TGameArchive& archive = setup.Archives[i];
    if (archive.Origin == TArchiveOrigin::GtaDat && i < firstGtaDat) firstGtaDat = i;
    if (!found && (ImgPathKey(archive.Name) == key || (setup.TargetExists && IsFile(archive, setup.TargetPath)))) {
      setup.TargetSlot = i;
      found = true;
    }
  }
  setup.LineNeeded = !found;
  if (setup.LineNeeded) {
    setup.TargetSlot = firstGtaDat;
    if (setup.Archives.size() + 1 > GameArchiveSlots) throw TSplitError(TSplitErrorKind::NoFreeSlot, setup.GtaDatPath);
  } else if (!setup.Archives[setup.TargetSlot].Loaded) {
    throw TSplitError(TSplitErrorKind::NoFreeSlot, setup.GtaDatPath);
  }
  return setup;
}

// The names the game finds in archives it loads before the target, each with
// the first such archive's path. The source and the target themselves are
// left out: what they hold is what the run moves.
std::unordered_map<std::string, std::string> EarlierNames(const TSetup& setup) {
  std::unordered_map<std::string, std::string> names;
  for (std::size_t i = 0; i < setup.TargetSlot; ++i) {
    const TGameArchive& archive = setup.Archives[i];
    if (!archive.Loaded || !archive.Path || IsFile(archive, setup.SourcePath)) continue;
    if (setup.TargetExists && IsFile(archive, setup.TargetPath)) continue;
    ForEachLiveName(*archive.Path, [&](std::string name) { names.try_emplace(std::move(name), archive.Name); });
  }
  return names;
}

// Registering an archive that exists already makes its entries visible to
// the game, ahead of every gta.dat archive. Refuses the run when the game
// finds one of those names today in such a later archive, and neither the
// source nor an earlier archive holds it (they would still win).
void CheckNothingHidden(const TSetup& setup, const TIMGArchive& source, const std::vector<TDirEntry>& target,
                        const std::unordered_map<std::string, std::string>& earlier) {
  if (!setup.LineNeeded || !setup.TargetExists) return;
  std::unordered_set<std::string> later;
  for (std::size_t i = setup.TargetSlot; i < setup.Archives.size(); ++i) {
    const TGameArchive& archive = setup.Archives[i];
    if (!archive.Loaded || !archive.Path || IsFile(archive, setup.SourcePath) || IsFile(archive, setup.TargetPath))
      continue;
    ForEachLiveName(*archive.Path, [&](std::string name) { later.insert(std::move(name)); });
  }
  if (later.empty()) return;
  std::unordered_set<std::string> inSource;
  for (const TDirEntry& entry : source.Data.Entries) {
    if (entry.Offset != 0) inSource.insert(LowerAscii(EntryName(entry)));
  }
  for (const TDirEntry& entry : target) {
    if (entry.Offset == 0) continue;
    const std::string name = LowerAscii(EntryName(entry));
    if (later.count(name) != 0 && inSource.count(name) == 0 && earlier.count(name) == 0)
      throw TSplitError(TSplitErrorKind::TargetWouldHide, Cp1251ToUtf8(EntryName(entry)));
  }
}

// The slots of a directory sorted by name, then by slot: the slots of one
// name lie together, its first slot first. Four bytes a slot, where a map of
// the names would take a hundred (tens of thousands of entries in modded
// archives).
class TNameOrder {
 public:
  explicit TNameOrder(const std::vector<TDirEntry>& entries) : FEntries(entries), FOrder(entries.size()) {
    for (std::size_t i = 0; i < FOrder.size(); ++i) FOrder[i] = static_cast<std::int32_t>(i);
    std::sort(FOrder.begin(), FOrder.end(), [this](std::int32_t x, std::int32_t y) {
      const int c = CompareNames(Name(x), Name(y));
      return c != 0 ? c < 0 : x < y;
    });
  }
  // The first slot named Key; -1 when none.
  std::int32_t First(std::string_view key) const {
    const auto at = std::lower_bound(FOrder.begin(), FOrder.end(), key,
                                     [this](std::int32_t slot, std::string_view k) { return CompareNames(Name(slot), k) < 0; });
    return at != FOrder.end() && CompareNames(Name(*at), key) == 0 ? *at : -1;
  }
  // For every slot, the first slot of its name.
  std::vector<std::int32_t> FirstSlots() const {
    std::vector<std::int32_t> first(FOrder.size());
    for (std::size_t k = 0; k < FOrder.size(); ++k) {
      const bool starts = k == 0 || CompareNames(Name(FOrder[k - 1]), Name(FOrder[k])) != 0;
      first[static_cast<std::size_t>(FOrder[k])] = starts ? FOrder[k] : first[static_cast<std::size_t>(FOrder[k - 1])];
    }
    return first;
  }

 private:
  std::string_view Name(std::int32_t slot) const { return EntryNameView(FEntries[static_cast<std::size_t>(slot)]); }
  const std::vector<TDirEntry>& FEntries;
  std::vector<std::int32_t> FOrder;
};

// What happens to each entry of a run, decided in directory order; the run
// and its preview decide alike.
class TSplitRule {
 public:
  TSplitRule(const std::unordered_map<std::string, std::string>& earlier, const std::vector<TDirEntry>& source,
             const std::vector<TDirEntry>& target)
      : FEarlier(earlier), FFirst(TNameOrder(source).FirstSlots()), FMoved(source.size()), FTarget(target) {}

  // The target slot entry Index of the source goes to (-1: a new slot), or
  // nothing when it stays; an entry of a ticked kind that stays is added to
  // Stayed.
  std::optional<std::int32_t> Decide(std::int32_t Index, const TDirEntry& entry, bool ticked,
                                     std::vector<TStayedEntry>& stayed) {
    if (entry.Offset == 0) {
      if (ticked) stayed.push_back({EntryName(entry), TStayReason::RemovedSlot, {}});
      return std::nullopt;
    }
    // Once a name moved, the later entries of it follow, beside the earlier
    // one, which the game keeps finding first.
    const auto first = static_cast<std::size_t>(FFirst[static_cast<std::size_t>(Index)]);
    if (FMoved[first]) return -1;
    if (!ticked) return std::nullopt;
    const auto shadow = FEarlier.find(LowerAscii(EntryNameView(entry)));
    if (shadow != FEarlier.end()) {
      stayed.push_back({EntryName(entry), TStayReason::Shadowed, shadow->second});
      return std::nullopt;
    }
    FMoved[first] = true;
    // A name the target held before the run: its first slot, where the game looks first.
    return FTarget.First(EntryNameView(entry));
  }

 private:
  const std::unordered_map<std::string, std::string>& FEarlier;
  std::vector<std::int32_t> FFirst;  // the first source slot of each slot's name
  std::vector<bool> FMoved;          // by first slot: that name moved
  TNameOrder FTarget;                // the target's slots before the run
};

// The kind of an entry by its name; -1 for none of the six.
int KindOf(const TDirEntry& entry) { return KindOfExtension(EntryExtension(EntryNameView(entry))); }

bool Ticked(const std::function<bool(TFileKind)>& kindTicked, int kind) {
  return kind >= 0 && kindTicked && kindTicked(static_cast<TFileKind>(kind));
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
  if (LowerAscii(Name) == "player.img") throw TSplitError(K::NameIsGameArchive, Name);
  if (Utf8ToCp1251(Name)->size() > MaxRegisteredNameBytes) throw TSplitError(K::NameTooLongForGame, Name);
}

TSplitResult RunSplit(const TSplitRequest& Request, IFeedback& Feedback) {
  // Copies: a window handler that runs inside PumpEvents may change the request's sources.
  const std::string gamePath = Request.GamePath;
  const std::function<bool(TFileKind)> kindTicked = Request.KindTicked;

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

  // Everything that can be seen up front is checked before any file is opened for writing.
  const TSetup setup = Prepare(gamePath, name, *source, true);

  TIMGArchive src(*source, ModeOpen);
  const std::int32_t count = src.EntryCount();
  if (count == 0) {
    src.Close();
    result.Outcome = TSplitOutcome::SourceEmpty;
    return result;
  }
  const std::unordered_map<std::string, std::string> earlier = EarlierNames(setup);

  result.TargetPath = setup.TargetPath;
  // Only a file this run makes may be removed again; a folder or anything else
  // of that name stays (creating over it fails).
  std::error_code ec;
  const bool created = !setup.TargetExists && !std::filesystem::exists(Utf8Path(setup.TargetPath), ec);
  bool registered = false;  // gta.dat may name the target: it must stay
  std::optional<TIMGArchive> target;
  try {
    target.emplace(setup.TargetPath, setup.TargetExists ? ModeOpen : ModeCreate);
    CheckNothingHidden(setup, src, target->Data.Entries, earlier);
    // The target's directory as it is before the run: the rule keeps its own order of it.
    const std::vector<TDirEntry> targetBefore = target->Data.Entries;
    TSplitRule rule(earlier, src.Data.Entries, targetBefore);

    Feedback.BeginPhase(TPhase::Moving, name, count);
    // Each entry is copied straight from archive to archive: no staging file
    // that could overwrite a user's file or turn an entry name into a path.
    // The source only marks it removed in memory; its file stays whole.
    for (std::int32_t i = 0; i < count; ++i) {
      TDirEntry entry;
      src.GetEntry(i, entry);
      const std::optional<std::int32_t> slot = rule.Decide(i, entry, Ticked(kindTicked, KindOf(entry)), result.Stayed);
      if (slot) {
        target->PutFrom(src, i, *slot);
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
    RegisterArchive(setup.GtaDatPath, RegistrationLine(setup.NameCp1251), setup.LineNeeded, registered);
    result.LineAdded = setup.LineNeeded;

    src.Rebuild(Feedback);
    result.SourceSectors = src.SizeInSectors();
    src.Close();
  } catch (...) {
    // A target this run created and gta.dat does not name is only a partial copy: remove it.
    if (created && !registered) {
      target.reset();
      try {
        RemoveFile(setup.TargetPath);
      } catch (...) {
        // The original failure is what the user must see.
      }
    }
    throw;
  }

  result.Outcome = TSplitOutcome::Done;
  return result;
}

TSplitPlan PlanSplit(const TSplitRequest& Request) {
  TSplitPlan plan;
  plan.ArchiveName = Request.ArchiveName;
  const std::optional<std::string> source = FindSourceArchive(Request.GamePath);
  if (!source) return plan;
  plan.SourcePath = *source;
  const std::string name = Request.ArchiveName.empty() ? std::string(DefaultArchiveName) : Request.ArchiveName;
  plan.ArchiveName = name;

  const TSetup setup = Prepare(Request.GamePath, name, *source, false);
  TIMGArchive src(*source, ModeRead);
  plan.SourceBytesBefore = src.Data.Stream->GetSize();
  if (src.EntryCount() == 0) {
    plan.Outcome = TSplitOutcome::SourceEmpty;
    return plan;
  }
  const std::unordered_map<std::string, std::string> earlier = EarlierNames(setup);
  plan.TargetPath = setup.TargetPath;
  plan.TargetExists = setup.TargetExists;
  // A target that does not exist yet starts as the empty archive of one sector.
  std::optional<TIMGArchive> existing;
  if (setup.TargetExists) existing.emplace(setup.TargetPath, ModeRead);
  const std::vector<TDirEntry> none;
  const std::vector<TDirEntry>& target = existing ? existing->Data.Entries : none;
  CheckNothingHidden(setup, src, target, earlier);
  plan.TargetBytesBefore = existing ? existing->Data.Stream->GetSize() : 0;

  TSplitRule rule(earlier, src.Data.Entries, target);
  TGrowthPlan growth(target, existing ? plan.TargetBytesBefore : SectorSize);
  std::int32_t liveAfter = 0;
  std::int64_t sectorsAfter = 0;
  for (std::int32_t i = 0; i < src.EntryCount(); ++i) {
    const TDirEntry& entry = src.Data.Entries[static_cast<std::size_t>(i)];
    const int kind = KindOf(entry);
    const std::optional<std::int32_t> slot = rule.Decide(i, entry, Ticked(Request.KindTicked, kind), plan.Stayed);
    if (!slot) {
      if (entry.Offset != 0) {
        ++liveAfter;
        sectorsAfter += std::max(entry.Size, 0);
      }
      continue;
    }
    ++plan.Moved;
    growth.Add(entry.Size, *slot);
    if (growth.Sectors() >= MaxArchiveSectors) {
      throw TIMGError(TIMGErrorKind::TooLarge, TIMGOperation::Add, setup.TargetPath, 0,
                      "adding entry '" + EntryName(entry) + "' of '" + *source + "': " +
                          std::to_string(growth.Sectors()) + " sectors");
    }
    if (kind >= 0) {
      TKindPlan& k = plan.Kinds[static_cast<std::size_t>(kind)];
      ++k.Entries;
      k.Bytes += SectorsFor(std::int64_t{std::max(entry.Size, 0)} * SectorSize) * SectorSize;
    }
  }
  // As the compaction writes it: the smallest directory area, then the data.
  plan.SourceBytesAfter = (SectorsFor(HeaderSize + std::int64_t{DirEntrySize} * liveAfter) + sectorsAfter) * SectorSize;
  plan.TargetBytesAfter = plan.Moved == 0 && existing ? plan.TargetBytesBefore : growth.Sectors() * SectorSize;
  plan.Line = RegistrationLine(setup.NameCp1251);
  plan.LineAdded = setup.LineNeeded;
  plan.SlotsUsed = setup.Archives.size() + (setup.LineNeeded ? 1 : 0);
  plan.Outcome = TSplitOutcome::Done;
  return plan;
}

}  // namespace brisvane
