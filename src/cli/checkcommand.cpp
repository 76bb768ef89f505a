#include "cli/checkcommand.h"

#include <cstdio>
#include <exception>
#include <vector>

#include "cli/gamecommands.h"
#include "cli/json.h"
#include "cli/output.h"
#include "cli/streamreport.h"
#include "game/cp1251.h"
#include "game/folder.h"
#include "game/gamecheck.h"
#include "game/limitadjuster.h"

namespace brisvane::cli {

const char* StateKey(TArchiveState state) {
  switch (state) {
    case TArchiveState::Ok: return "ok";
    case TArchiveState::Missing: return "missing";
    case TArchiveState::NotLoaded: return "not_loaded";
    case TArchiveState::AfterIpl: return "after_ipl";
    case TArchiveState::List: return "imglist";
    case TArchiveState::NoSlot: return "no_slot";
    case TArchiveState::Enhanced: return "enhanced";
    case TArchiveState::Version1: return "version_1";
    case TArchiveState::Invalid: return "invalid";
    case TArchiveState::Unreadable: return "unreadable";
  }
  return "";
}

std::string StateText(const TArchiveCheck& check, const TSlotLimit& limit) {
  switch (check.State) {
    case TArchiveState::Ok: break;
    case TArchiveState::Missing: return "missing: the game takes its slot and loads nothing from it";
    case TArchiveState::NotLoaded:
      return "not loaded: past the game's " + std::to_string(limit.Slots) + " archives, the game drops its line";
    case TArchiveState::AfterIpl:
      return "not loaded: its line comes after the first IPL line, so it takes a slot, but the game never reads its "
             "directory";
    case TArchiveState::List:
      return "an IMGLIST list, which fastman92's limit adjuster reads: Brisvane cannot read the archives it names";
    case TArchiveState::NoSlot:
      return "no slot of its own is left: the game gives player.img slot 0 and reads CJ's clothes from gta3.img";
    case TArchiveState::Enhanced:
      return "an archive of fastman92's enhanced format (VERF), which Brisvane leaves as it is";
    case TArchiveState::Version1:
      return "an archive of version 1 (its directory in a .dir file), which the game does not read here";
    case TArchiveState::Invalid: return "not a valid IMG archive of version 2: " + check.Error;
    case TArchiveState::Unreadable: return "not readable: " + check.Error;
  }
  return {};
}

namespace {

// How many of a list the text names without --verbose.
constexpr std::size_t NamedWithoutVerbose = 10;

const char* OriginKey(TArchiveOrigin origin) {
  switch (origin) {
    case TArchiveOrigin::Fixed: return "fixed";
    case TArchiveOrigin::DefaultDat: return "default.dat";
    case TArchiveOrigin::GtaDat: return "gta.dat";
  }
  return "";
}

// Each pool's JSON key, its label in the table and its words, in TPool's order.
struct TPoolWords {
  const char* Key;
  const char* Label;
  const char* Text;
};
constexpr TPoolWords PoolWords[PoolCount] = {
    {"extra_objects", "models without a definition", "models (DFF) without a definition in the IDE files"},
    {"txd_slots", "texture dictionaries", "texture dictionaries (TXD), the IDE files' and the game's own included"},
    {"col_slots", "collision files", "collision files (COL), each entry one, slot 0 the game's own"},
    {"ipl_slots", "placement files", "placement files (IPL) by name, slot 0 the game's own"},
    {"dat_files", "path node files", "path node files (DAT), nodes0 to nodes63"},
    {"ifp_blocks", "animation files", "animation files (IFP) by name, anim\\ped.ifp included"},
    {"rrr_files", "car recordings", "car recordings (RRR), each entry one"},
    {"scm_files", "streamed scripts", "streamed scripts (SCM), each entry one"},
    {"clothes", "player.img's clothes", "player.img's own directory of CJ's clothes"},
    {"archive_slots", "archive slots", "archives the game keeps open"},
};
const TPoolWords& WordsOf(TPool pool) { return PoolWords[static_cast<std::size_t>(pool)]; }
const char* PoolKey(TPool pool) { return WordsOf(pool).Key; }
const char* PoolText(TPool pool) { return WordsOf(pool).Text; }
const char* PoolLabel(TPool pool) { return WordsOf(pool).Label; }

const char* OverflowKey(TOverflow overflow) {
  switch (overflow) {
    case TOverflow::Dropped: return "dropped";
    case TOverflow::Crashes: return "crashes";
    case TOverflow::WritesPastArray: return "writes_past_array";
    case TOverflow::LandsOnOtherKind: return "lands_on_other_kind";
  }
  return "";
}

std::string OverflowText(const TPoolUse& use) {
  switch (use.Overflow) {
    case TOverflow::Dropped:
      if (use.Pool == TPool::ArchiveSlots)
        return "the game drops an IMG line past its last slot; player.img past it gets slot 0, and CJ's clothes are "
               "read from gta3.img";
      return "the game leaves out what does not fit, without a word";
    case TOverflow::Crashes: return "the game crashes while it loads, at the first that does not fit";
    case TOverflow::WritesPastArray:
      return "the game checks no bound and writes past the end of its array: it crashes, or breaks at random";
    case TOverflow::LandsOnOtherKind: return "the game registers it over another kind's entry";
  }
  return {};
}

const char* LimitSourceKey(TPoolLimitSource source) {
  switch (source) {
    case TPoolLimitSource::Game: return "game";
    case TPoolLimitSource::Adjuster: return "limit_adjuster";
    case TPoolLimitSource::NotOnBuild: return "adjuster_not_on_build";
    case TPoolLimitSource::PatchOff: return "adjuster_patch_off";
    case TPoolLimitSource::BuildUnsure: return "adjuster_build_unsure";
  }
  return "";
}

std::string LimitText(const TGameCheck& game, const TPoolUse& use) {
  if (use.Pool == TPool::ArchiveSlots) return LimitReasonText(game.Limit);
  const std::string setting = std::string("fastman92's limit adjuster's '") + AdjusterKeyOf(use.Pool) + "'" +
                              (use.AdjusterValue ? " = " + std::to_string(*use.AdjusterValue) : std::string());
  switch (use.LimitSource) {
    case TPoolLimitSource::Game: break;
    case TPoolLimitSource::Adjuster: return "set by " + setting + " in " + game.Limit.Ini;
    case TPoolLimitSource::NotOnBuild:
      return "the game's own: " + setting + " does not count, as the adjuster raises no limit on this build";
    case TPoolLimitSource::PatchOff:
      return "the game's own: " + setting + " counts only with 'Apply ID limit patch = 1'";
    case TPoolLimitSource::BuildUnsure:
      return "the game's own: " + setting + " is set, but whether the adjuster raises it on the " +
             GameBuildName(game.Limit.Build) + " executable Brisvane cannot tell (its patches are known for 1.0 US "
             "HOODLUM)";
  }
  return "the game's own";
}

std::string EntryNameOf(const TGameCheck& game, TEntryRef entry) {
  return Cp1251ToUtf8(EntryName(
      game.Directories[static_cast<std::size_t>(entry.Archive)][static_cast<std::size_t>(entry.Index)]));
}

std::string ArchiveNameOf(const TGameCheck& game, std::int32_t archive) {
  return Cp1251ToUtf8(game.Archives[static_cast<std::size_t>(archive)].Name);
}

// What a pool item is, in words.
std::string ItemText(const TGameCheck& game, const TPoolItem& item) {
  if (item.Archive >= 0) {
    const TGameArchive& archive = game.Archives[static_cast<std::size_t>(item.Archive)];
    std::string text = ArchiveNameOf(game, item.Archive);
    if (archive.Origin != TArchiveOrigin::Fixed)
      text += std::string(" (") + OriginKey(archive.Origin) + " line " + std::to_string(archive.Line + 1) + ")";
    return text;
  }
  if (item.Entry) return ArchiveNameOf(game, item.Entry.Archive) + ": " + EntryNameOf(game, item.Entry);
  const std::string name = Cp1251ToUtf8(item.Name);
  if (item.IdeFile >= 0)
    return name + " (a texture dictionary that " +
           Cp1251ToUtf8(game.Definitions.Files[static_cast<std::size_t>(item.IdeFile)].Name) + " names)";
  return name + " (the game's own)";
}

TJson ItemJson(const TGameCheck& game, const TPoolItem& item) {
  TJson json = TJson::Object();
  if (item.Archive >= 0) {
    json.Set("archive", ArchiveNameOf(game, item.Archive)).Set("name", ArchiveNameOf(game, item.Archive)).Set("index", TJson());
  } else if (item.Entry) {
    json.Set("archive", ArchiveNameOf(game, item.Entry.Archive))
        .Set("name", EntryNameOf(game, item.Entry))
        .Set("index", item.Entry.Index);
  } else {
    json.Set("archive", TJson()).Set("name", Cp1251ToUtf8(item.Name)).Set("index", TJson());
  }
  json.Set("ide_file", item.IdeFile >= 0
                           ? TJson(Cp1251ToUtf8(game.Definitions.Files[static_cast<std::size_t>(item.IdeFile)].Name))
                           : TJson());
  return json;
}

std::vector<std::string> GamePaths(const TGameCheck& game) {
  std::vector<std::string> names;
  for (const TGameArchive& a : game.Archives) names.push_back(Cp1251ToUtf8(a.Name));
  return names;
}

// Names of a list of items, all with Verbose, else the first few and how many more.
void PrintItems(const std::vector<std::string>& items, bool verbose, const char* indent) {
  const std::size_t shown = verbose ? items.size() : std::min(items.size(), NamedWithoutVerbose);
  for (std::size_t i = 0; i < shown; ++i) Print(stdout, "%s%s\n", indent, items[i].c_str());
  if (shown < items.size())
    Print(stdout, "%sand %zu more (--verbose names them all)\n", indent, items.size() - shown);
}

std::vector<std::string> EntryNames(const TGameCheck& game, std::size_t a, const std::vector<std::int32_t>& indexes) {
  std::vector<std::string> names;
  for (const std::int32_t i : indexes) names.push_back(EntryNameOf(game, {static_cast<std::int32_t>(a), i}));
  return names;
}

std::vector<std::int32_t> RemovedSlots(const std::vector<TDirEntry>& entries) {
  std::vector<std::int32_t> removed;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (IsRemoved(entries[i])) removed.push_back(static_cast<std::int32_t>(i));
  }
  return removed;
}

// One line of the archive list: what the archive is and what is wrong with it.
std::string ArchiveSummary(const TArchiveCheck& check, const TSlotLimit& limit) {
  if (check.State != TArchiveState::Ok) return StateText(check, limit);
  std::string text = Count(check.Live, "entry", "entries") + ", " + Mib(check.Bytes);
  if (!check.Streaming) return text + " (its own directory, for CJ's clothes)";
  std::vector<std::string> faults;
  const TStreamFaults& s = *check.Streaming;
  if (!s.Broken.empty()) faults.push_back(Count(static_cast<std::int64_t>(s.Broken.size()), "broken link", "broken links"));
  if (!s.HeldBetween.empty())
    faults.push_back(Count(static_cast<std::int64_t>(s.HeldBetween.size()), "entry", "entries") +
                     " held twice between linked entries");
  if (check.RemovedSlots > 0) faults.push_back(Count(check.RemovedSlots, "removed slot", "removed slots"));
  if (!check.Empty.empty())
    faults.push_back(Count(static_cast<std::int64_t>(check.Empty.size()), "entry", "entries") + " of size 0");
  if (check.Room.Unreferenced > 0) faults.push_back(std::to_string(check.Room.Unreferenced) + " bytes of gaps");
  if (!s.SecondSizes.empty())
    faults.push_back(Count(static_cast<std::int64_t>(s.SecondSizes.size()), "second size field", "second size fields"));
  if (!s.Names.empty())
    faults.push_back(Count(static_cast<std::int64_t>(s.Names.size()), "name", "names") + " the game reads otherwise");
  if (faults.empty()) return text + ": streamed as it looks";
  text += ": ";
  for (std::size_t i = 0; i < faults.size(); ++i) text += (i == 0 ? "" : ", ") + faults[i];
  return text;
}

void PrintText(const TGameCheck& game, bool verbose) {
  Print(stdout, "game folder: %s\n", game.GamePath.c_str());
  Print(stdout, "game: %s\n", GameText(game.Limit).c_str());
  Print(stdout, "archives the game loads, in order:\n");
  for (std::size_t a = 0; a < game.Archives.size(); ++a) {
    Print(stdout, "  %zu  %-22s %s\n", a + 1, ArchiveNameOf(game, static_cast<std::int32_t>(a)).c_str(),
          ArchiveSummary(game.Checks[a], game.Limit).c_str());
  }
  const std::vector<std::string> names = GamePaths(game);
  for (std::size_t a = 0; a < game.Archives.size(); ++a) {
    const TArchiveCheck& check = game.Checks[a];
    if (check.State != TArchiveState::Ok || !check.Streaming || check.Clean()) continue;
    Print(stdout, "%s:\n", names[a].c_str());
    PrintStreamFindings(Worded(*check.Streaming, a, game.Registered, names), verbose, "  ");
    if (check.RemovedSlots > 0) {
      Print(stdout, "  removed slots: %lld: the game registers them all the same and reads the archive's first sectors "
                    "for them\n", static_cast<long long>(check.RemovedSlots));
      if (verbose) PrintItems(EntryNames(game, a, RemovedSlots(game.Directories[a])), true, "    ");
    }
    if (!check.Empty.empty()) {
      Print(stdout, "  entries of size 0: %zu: the game registers them, but they hold nothing\n", check.Empty.size());
      PrintItems(EntryNames(game, a, check.Empty), verbose, "    ");
    }
    if (check.Room.Unreferenced > 0) {
      Print(stdout, "  gaps: %lld bytes no entry's data uses (a compaction gives back %lld bytes)\n",
            static_cast<long long>(check.Room.Unreferenced), static_cast<long long>(check.Room.Reclaimable));
    }
  }

  std::size_t read = 0;
  for (const TIdeFile& file : game.Definitions.Files) read += file.Read() ? 1u : 0u;
  Print(stdout, "IDE files: %zu of %zu read\n", read, game.Definitions.Files.size());
  for (const TIdeFile& file : game.Definitions.Files) {
    const std::string where = std::string(OriginKey(file.Origin)) + " line " + std::to_string(file.Line + 1);
    if (!file.Path) {
      Print(stdout, "  %s (%s): missing: the game cannot read it\n", Cp1251ToUtf8(file.Name).c_str(), where.c_str());
    } else if (!file.Error.empty()) {
      Print(stdout, "  %s (%s): not readable: %s\n", Cp1251ToUtf8(file.Name).c_str(), where.c_str(), file.Error.c_str());
    } else if (!file.BeforeStreaming) {
      Print(stdout, "  %s (%s): after the first IPL line: its models are not defined when the game reads the "
                    "archives\n", Cp1251ToUtf8(file.Name).c_str(), where.c_str());
    }
  }

  Print(stdout, "pools, as the game fills them:%*s%7s %7s %7s\n", 3, "", "limit", "used", "left");
  for (const TPoolUse& use : game.Pools) {
    if (!use.Counted) {
      Print(stdout, "  %-30s %7lld %7s %7s\n", PoolLabel(use.Pool), static_cast<long long>(use.Limit), "?", "?");
      continue;
    }
    Print(stdout, "  %-30s %7lld %7lld %7lld\n", PoolLabel(use.Pool), static_cast<long long>(use.Limit),
          static_cast<long long>(use.Used), static_cast<long long>(use.Left()));
  }
  for (const TPoolUse& use : game.Pools) {
    if (use.LimitSource != TPoolLimitSource::Game && use.Pool != TPool::ArchiveSlots)
      Print(stdout, "%s: limit %s\n", PoolLabel(use.Pool), LimitText(game, use).c_str());
  }
  for (const TPoolUse& use : game.Pools) {
    if (use.Pool == TPool::ExtraObjects && !use.Counted)
      Print(stdout, "not counted: %s, as an IDE file could not be read\n", PoolLabel(use.Pool));
    if (use.Pool == TPool::Clothes && !use.Counted)
      Print(stdout, "not counted: %s, as player.img could not be read\n", PoolLabel(use.Pool));
  }
  for (const TPoolUse& use : game.Pools) {
    if (use.Over.empty()) continue;
    const auto over = static_cast<std::int64_t>(use.Over.size());
    const std::string what = use.Pool == TPool::DatFiles
                                 ? Count(over, "file", "files") + " numbered outside 0 to 63"
                                 : Count(over, "does not fit", "do not fit") + " past the limit of " + std::to_string(use.Limit);
    Print(stdout, "%s: %s: %s\n", PoolLabel(use.Pool), what.c_str(), OverflowText(use).c_str());
    std::vector<std::string> items;
    for (const TPoolItem& item : use.Over) items.push_back(ItemText(game, item));
    PrintItems(items, verbose, "  ");
  }
  for (const TPoolUse& use : game.Pools) {
    if (use.TooLong.empty()) continue;
    const bool ipl = use.Pool == TPool::IplSlots;
    Print(stdout, "%s: %s too long for the game's field of %d bytes (%s):\n", PoolLabel(use.Pool),
          Count(static_cast<std::int64_t>(use.TooLong.size()), "name", "names").c_str(), ipl ? 18 : 16,
          ipl ? "the game writes past it" : "the game cuts the name, and may not find it again");
    std::vector<std::string> items;
    for (const TPoolItem& item : use.TooLong) items.push_back(ItemText(game, item));
    PrintItems(items, true, "  ");
  }
  Print(stdout, game.Problems() ? "the game loads this folder otherwise than it looks (see above)\n"
                                : "the game loads every archive as it looks, and every pool has room\n");
}

TJson ArchivesJson(const TGameCheck& game) {
  const std::vector<std::string> names = GamePaths(game);
  TJson archives = TJson::Array();
  for (std::size_t a = 0; a < game.Archives.size(); ++a) {
    const TGameArchive& archive = game.Archives[a];
    const TArchiveCheck& check = game.Checks[a];
    const bool ok = check.State == TArchiveState::Ok;
    TJson removed = TJson::Array();
    TJson empty = TJson::Array();
    if (ok) {
      for (const std::int32_t i : RemovedSlots(game.Directories[a]))
        removed.Push(TJson::Object().Set("name", EntryNameOf(game, {static_cast<std::int32_t>(a), i})).Set("index", i));
      for (const std::int32_t i : check.Empty)
        empty.Push(TJson::Object().Set("name", EntryNameOf(game, {static_cast<std::int32_t>(a), i})).Set("index", i));
    }
    archives.Push(TJson::Object()
                      .Set("slot", a + 1)
                      .Set("name", names[a])
                      .Set("origin", OriginKey(archive.Origin))
                      .Set("line", archive.Origin == TArchiveOrigin::Fixed ? TJson() : TJson(archive.Line + 1))
                      .Set("path", archive.Path)
                      .Set("state", StateKey(check.State))
                      .Set("state_text", ok ? TJson() : TJson(StateText(check, game.Limit)))
                      .Set("registered", archive.Registers)
                      .Set("entries", ok ? TJson(check.Live) : TJson())
                      .Set("bytes", ok ? TJson(check.Bytes) : TJson())
                      .Set("clean", ok ? TJson(check.Clean()) : TJson())
                      .Set("removed_slots", std::move(removed))
                      .Set("empty_entries", std::move(empty))
                      .Set("gap_bytes", ok ? TJson(check.Room.Unreferenced) : TJson())
                      .Set("reclaimable_bytes", ok ? TJson(check.Room.Reclaimable) : TJson())
                      .Set("streaming", check.Streaming
                                            ? StreamFindingsJson(Worded(*check.Streaming, a, game.Registered, names))
                                            : TJson()));
  }
  return archives;
}

TJson IdeFilesJson(const TGameCheck& game) {
  TJson files = TJson::Array();
  for (const TIdeFile& file : game.Definitions.Files) {
    files.Push(TJson::Object()
                   .Set("origin", OriginKey(file.Origin))
                   .Set("line", file.Line + 1)
                   .Set("name", Cp1251ToUtf8(file.Name))
                   .Set("path", file.Path)
                   .Set("before_archives", file.BeforeStreaming)
                   .Set("read", file.Read())
                   .Set("error", file.Error.empty() ? TJson() : TJson(file.Error)));
  }
  return files;
}

TJson PoolsJson(const TGameCheck& game) {
  TJson pools = TJson::Array();
  for (const TPoolUse& use : game.Pools) {
    TJson over = TJson::Array();
    for (const TPoolItem& item : use.Over) over.Push(ItemJson(game, item));
    TJson tooLong = TJson::Array();
    for (const TPoolItem& item : use.TooLong) {
      tooLong.Push(TJson::Object()
                       .Set("archive", ArchiveNameOf(game, item.Entry.Archive))
                       .Set("name", EntryNameOf(game, item.Entry))
                       .Set("index", item.Entry.Index));
    }
    pools.Push(TJson::Object()
                   .Set("pool", PoolKey(use.Pool))
                   .Set("pool_text", PoolText(use.Pool))
                   .Set("limit", use.Limit)
                   .Set("limit_source", LimitSourceKey(use.LimitSource))
                   .Set("limit_text", LimitText(game, use))
                   .Set("adjuster_value", use.AdjusterValue)
                   .Set("used", use.Counted ? TJson(use.Used) : TJson())
                   .Set("reserved", use.Reserved)
                   .Set("left", use.Counted ? TJson(use.Left()) : TJson())
                   .Set("overflow", OverflowKey(use.Overflow))
                   .Set("overflow_text", OverflowText(use))
                   .Set("over", std::move(over))
                   .Set("too_long", std::move(tooLong)));
  }
  return pools;
}

}  // namespace

int RunCheckGameCommand(const std::string& GameDir, bool Verbose, bool Json) {
  const std::string gamePath = GameFolderFromArgument(GameDir);
  TGameCheck game;
  try {
    if (!FindSourceArchive(gamePath) && !FindGtaDat(gamePath)) return Fail(NoGame(gamePath));
    game = CheckGame(gamePath);
  } catch (const std::exception& e) {
    return Fail(Describe(e));
  }
  const int exitCode = game.Problems() ? ExitStreamedWrong : 0;
  if (Json) {
    Write(stdout, TJson::Object()
                      .Set("game_folder", gamePath)
                      .Set("game", GameJson(game.Limit))
                      .Set("streamed_right", !game.Problems())
                      .Set("archives", ArchivesJson(game))
                      .Set("ide_files", IdeFilesJson(game))
                      .Set("pools", PoolsJson(game))
                      .Dump());
    return exitCode;
  }
  PrintText(game, Verbose);
  return exitCode;
}

}  // namespace brisvane::cli
