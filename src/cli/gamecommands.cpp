#include "cli/gamecommands.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <exception>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "archive/fileops.h"
#include "archive/imgreader.h"
#include "archive/imgerror.h"
#include "cli/json.h"
#include "cli/output.h"
#include "cli/progress.h"
#include "cli/streamreport.h"
#include "game/codepage.h"
#include "game/cp1251.h"
#include "game/edition.h"
#include "game/folder.h"
#include "game/gamebuild.h"
#include "game/gtadatedit.h"
#include "game/handedover.h"
#include "game/limitadjuster.h"
#include "game/loader.h"
#include "game/modloader.h"
#include "game/registration.h"
#include "split/gtadatfile.h"
#include "split/journal.h"
#include "split/runerror.h"
#include "split/leftovers.h"
#include "split/merge.h"
#include "split/preamble.h"
#include "split/split.h"
#include "ui/language.h"
#include "ui/messages.h"

namespace brisvane::cli {

std::string GameText(const TSlotLimit& limit) {
  const std::string own = ": Brisvane applies the game's own rules";
  std::string files;
  for (const TExecutable& e : limit.Executables)
    files += (files.empty() ? "" : ", ") + e.Path + " (" + GameBuildName(e.Build) + ")";
  switch (limit.Build) {
    case TGameBuild::None: return "no game executable found" + own;
    case TGameBuild::Unknown:
      if (limit.Executables.size() > 1) return "executables of different builds: " + files + own;
      return limit.Executables.front().Path + ", of a build Brisvane does not know" + own;
    case TGameBuild::Encrypted:
      return limit.Executables.front().Path + ", an encrypted retail executable whose build the file does not show" + own;
    default: break;
  }
  const TExecutable& e = limit.Executables.front();
  return std::string(GameBuildName(limit.Build)) + ", " + e.Path + " (" + std::to_string(e.Size) + " bytes)";
}

TJson GameJson(const TSlotLimit& limit) {
  TJson executables = TJson::Array();
  for (const TExecutable& e : limit.Executables)
    executables.Push(TJson::Object().Set("path", e.Path).Set("bytes", e.Size).Set("build", GameBuildKey(e.Build)));
  TJson modLoader = TJson::Array();
  for (const TModDat& dat : limit.ModLoaderLines.Files)
    modLoader.Push(TJson::Object().Set("file", ModLoaderPath(dat.File)).Set("img_lines", dat.Lines.size()));
  const std::string& inPlace = limit.ModLoaderLines.GtaDatInPlace;
  return TJson::Object()
      .Set("build", GameBuildKey(limit.Build))
      .Set("build_text", GameText(limit))
      .Set("executables", std::move(executables))
      .Set("mod_loader_img_lines", std::move(modLoader))
      .Set("mod_loader_gta_dat", inPlace.empty() ? TJson() : TJson(ModLoaderPath(inPlace)));
}

std::optional<int> RunWithProgress(const std::function<void(IFeedback&)>& Run, const char* Interrupted,
                                   const std::function<std::string(const std::exception&)>& Words) {
  InstallInterruptHandler();
  TTerminalProgress progress(StderrIsTerminal());
  try {
    Run(progress);
  } catch (const TOperationCancelled&) {
    progress.Finish();
    Write(stderr, std::string("brisvane-cli: interrupted; ") + Interrupted + "\n");
    return ExitInterrupted;
  } catch (const std::exception& e) {
    progress.Finish();
    return Fail(Words(e));
  }
  progress.Finish();
  return std::nullopt;
}

// The temporary files of killed runs that a run removed (or would remove).
void PrintLeftovers(const std::vector<TLeftover>& leftovers, bool would) {
  for (const TLeftover& leftover : leftovers) {
    Print(stdout, "%s a temporary file an interrupted run left: %s (%s)\n", would ? "would remove" : "removed",
          leftover.Path.c_str(), Mib(leftover.Bytes).c_str());
  }
}

TJson LeftoversJson(const std::vector<TLeftover>& leftovers) {
  TJson json = TJson::Array();
  for (const TLeftover& leftover : leftovers) {
    json.Push(TJson::Object().Set("path", leftover.Path).Set("bytes", leftover.Bytes).Set("held", leftover.Held));
  }
  return json;
}

namespace {

// Why Brisvane cannot tell the build ("no game executable was found"); empty
// where it can.
std::string UnknownBuildText(const TSlotLimit& Limit) {
  switch (Limit.OnBuild) {
    case TAdjusterOnBuild::NotOurBuild:
      return Limit.Executables.front().Path + " has the size of a 1.0 US executable, but not its bytes";
    case TAdjusterOnBuild::StopsGame:
      if (Limit.Build == TGameBuild::Encrypted) return Limit.Executables.front().Path + " is still encrypted";
      return Limit.Executables.front().Path + " is of no build Brisvane knows";
    case TAdjusterOnBuild::Unknown:
      if (Limit.Executables.empty()) return "no game executable was found";
      return "the executables " + Limit.Executables.front().Path + " and " + Limit.Executables.back().Path +
             " are of different builds";
    case TAdjusterOnBuild::Acts:
    case TAdjusterOnBuild::KeepsSlots: break;
  }
  return {};
}

}  // namespace

std::string LimitReasonText(const TSlotLimit& Limit) {
  const std::string key = "'Max number of IMG archives' of [IMG LIMITS]";
  const std::string plugin = "fastman92's limit adjuster (" + Limit.Plugin + ")";
  const std::string build = GameBuildName(Limit.Build);
  const std::string eight = "the game loads " + std::to_string(GameArchiveSlots) + " archives";
  std::string others;
  for (const std::string& other : Limit.OtherPlugins) others += (others.empty() ? "" : ", ") + other;
  std::string text;
  switch (Limit.Source) {
    case TLimitSource::Game: text = "the game's own (no fastman92 limit adjuster)"; break;
    case TLimitSource::IniOnly:
      text = "the game's own: " + Limit.Ini + " is there without " + LimitAdjusterPlugin + ", so nothing reads it";
      break;
    case TLimitSource::Plugin:
      text = "set by " + plugin + ": " + key + " in " + Limit.Ini;
      if (!Limit.Redirect.empty()) text += " (named by 'Use a different INI = " + Limit.Redirect + "')";
      break;
    case TLimitSource::PluginKept: {
      std::string why;
      switch (Limit.Note) {
        case TLimitNote::NoIni: why = "no " + std::string(LimitAdjusterIni) + " is beside it"; break;
        case TLimitNote::RedirectMissing:
          why = "the file that 'Use a different INI = " + Limit.Redirect + "' of " + Limit.Ini + " names is not there";
          break;
        case TLimitNote::RedirectLoop:
          why = "'Use a different INI = " + Limit.Redirect + "' of " + Limit.Ini + " leads back to a file it came from";
          break;
        case TLimitNote::KeyInactive: why = key + " is commented out in " + Limit.Ini; break;
        case TLimitNote::BadValue:
          why = "the value of " + key + " in " + Limit.Ini + " is not a whole number above 0";
          break;
        case TLimitNote::KeyMissing:
        case TLimitNote::None: why = Limit.Ini + " holds no active " + key; break;
      }
      text = "the game's own: " + plugin + " keeps it, as " + why;
      break;
    }
    case TLimitSource::NotLoaded:
      text = "the game's own: " + plugin + " lies in a folder the ASI loader's settings keep it from loading plugins from";
      break;
    case TLimitSource::BuildKeeps:
      text = "the game's own: " + plugin + " is installed, but it does not raise the archive limit of the " + build +
             " build: " + eight;
      break;
    case TLimitSource::BuildStops:
      text = "the game's own: " + plugin + " is installed, but it does not let the " + build +
             " build start (it knows only the 1.0 US and 1.01 EU No-CD executables); without it " + eight;
      break;
    case TLimitSource::BuildUnknown:
      text = "the game's own: " + plugin + " is installed, but Brisvane cannot tell the game's build (" +
             UnknownBuildText(Limit) + "), so it counts the " + std::to_string(GameArchiveSlots) + " archives the game loads without it";
      break;
    case TLimitSource::OtherPlugin:
      return "the game's own: " + others + " is installed, but Brisvane cannot read its limit, so it counts the " +
             std::to_string(GameArchiveSlots) + " archives the game loads without it";
  }
  if (!others.empty()) text += "; " + others + " is installed too, and Brisvane cannot read its limit";
  const TModLoaderLines& modLoader = Limit.ModLoaderLines;
  if (!modLoader.Files.empty()) {
    std::string files;
    for (const TModDat& dat : modLoader.Files) files += (files.empty() ? "" : ", ") + ModLoaderPath(dat.File);
    text += "; Mod Loader adds the IMG lines of " + files + " to the game's gta.dat and default.dat: their archives take slots too";
  }
  if (!modLoader.GtaDatInPlace.empty())
    text += "; Mod Loader gives the game " + ModLoaderPath(modLoader.GtaDatInPlace) + " in place of data\\gta.dat";
  return text;
}

namespace {

// The entries of ticked kinds that stayed in gta3.img and why, and the
// removed slots the compaction drops (no entries, though of a ticked kind
// by name); with Names each of them. Would: worded for the dry run.
void PrintStayed(const std::vector<TStayedEntry>& stayed, bool names, bool would) {
  std::vector<const TStayedEntry*> kept;
  std::vector<const TStayedEntry*> dropped;
  std::vector<const TStayedEntry*> skipped;
  for (const TStayedEntry& e : stayed) {
    (e.Reason == TStayReason::RemovedSlot ? dropped : e.Reason == TStayReason::Skipped ? skipped : kept).push_back(&e);
  }
  if (!kept.empty()) {
    Print(stdout, "%s %s in gta3.img: %s also in an archive the game loads earlier\n", would ? "would keep" : "kept",
          Count(static_cast<std::int64_t>(kept.size()), "entry", "entries").c_str(),
          kept.size() == 1 ? "its name is" : "their names are");
    if (names) {
      for (const TStayedEntry* e : kept)
        Print(stdout, "  %s: also in %s\n", Cp1251ToUtf8(e->Name).c_str(), Cp1251ToUtf8(e->ShadowedBy).c_str());
    }
  }
  if (!skipped.empty()) {
    Print(stdout, "%s %s in gta3.img: the game skips %s for %s (it reads the kind from the first dot)\n",
          would ? "would keep" : "kept", Count(static_cast<std::int64_t>(skipped.size()), "entry", "entries").c_str(),
          skipped.size() == 1 ? "it" : "them", skipped.size() == 1 ? "its name" : "their names");
    if (names) {
      for (const TStayedEntry* e : skipped)
        Print(stdout, "  %s: the game skips it for its name\n", Cp1251ToUtf8(e->Name).c_str());
    }
  }
  if (!dropped.empty()) {
    Print(stdout, "%s %s of gta3.img: %s no entry\n", would ? "would drop" : "dropped",
          Count(static_cast<std::int64_t>(dropped.size()), "removed slot", "removed slots").c_str(),
          dropped.size() == 1 ? "it holds" : "they hold");
    if (names) {
      for (const TStayedEntry* e : dropped) Print(stdout, "  %s: a removed slot\n", Cp1251ToUtf8(e->Name).c_str());
    }
  }
}

// That Mod Loader's loose files override archive entries, when it holds any.
void PrintModLoaderNote(std::int64_t files) {
  if (files == 0) return;
  Print(stdout, "note: Mod Loader's %s override the entries of their names in every archive\n",
        Count(files, "loose file", "loose files").c_str());
}

// --json: the entries that stayed, by reason, and each of them.
const char* StayReasonKey(TStayReason reason) {
  switch (reason) {
    case TStayReason::Shadowed: return "shadowed";
    case TStayReason::Skipped: return "skipped";
    case TStayReason::RemovedSlot: return "removed_slot";
  }
  return "";
}

void SetStayed(TJson& json, const std::vector<TStayedEntry>& stayed) {
  std::int64_t counts[3] = {0, 0, 0};  // shadowed, skipped, removed slots
  TJson entries = TJson::Array();
  for (const TStayedEntry& e : stayed) {
    ++counts[e.Reason == TStayReason::Shadowed ? 0 : e.Reason == TStayReason::Skipped ? 1 : 2];
    entries.Push(TJson::Object()
                     .Set("name", Cp1251ToUtf8(e.Name))
                     .Set("reason", StayReasonKey(e.Reason))
                     .Set("shadowed_by", e.Reason == TStayReason::Shadowed ? TJson(Cp1251ToUtf8(e.ShadowedBy)) : TJson()));
  }
  // An entry of size 0 moves with its kind: none stays for its size.
  json.Set("kept_shadowed", counts[0]).Set("kept_empty", 0).Set("removed_slots_dropped", counts[2]);
  json.Set("kept_skipped", counts[1]);
  json.Set("stayed", std::move(entries));
}

// An archive file's path and size in bytes (Sectors when it cannot be measured).
TJson ArchiveJson(const std::string& path, std::int32_t sectors) {
  std::int64_t bytes = FileSize(path);
  if (bytes < 0) bytes = std::int64_t{sectors} * SectorSize;
  return TJson::Object().Set("path", path).Set("bytes", bytes);
}

int PrintJson(const TJson& json) {
  Write(stdout, json.Dump());
  return 0;
}

// The IMG line of an archive the run named (UTF-8), as gta.dat holds it.
std::string LineOf(const std::string& archiveName) {
  const std::optional<std::string> name = ToGameText(archiveName);
  return name ? FromGameText(RegistrationLine(*name)) : archiveName;
}

// A split stopped before that the run settled first, for the JSON.
TJson SettledJson(TSettled Settled) {
  switch (Settled) {
    case TSettled::None: return TJson();
    case TSettled::TookBack: return TJson("taken_back");
    case TSettled::Finished: return TJson("finished");
  }
  return TJson();
}

// The same on stdout.
void PrintSettled(TSettled Settled, const std::string& ArchiveName) {
  if (Settled == TSettled::TookBack)
    Print(stdout, "took back first a split into %s that was stopped earlier\n", ArchiveName.c_str());
  if (Settled == TSettled::Finished)
    Print(stdout, "finished first a split into %s that was stopped after it replaced gta3.img\n", ArchiveName.c_str());
}

TJson PlanJson(const TSplitPlan& plan) {
  TJson json = TJson::Object();
  json.Set("dry_run", true).Set("archive", plan.ArchiveName).Set("entries_moved", plan.Moved);
  TJson kinds = TJson::Object();
  for (int k = 0; k < FileKindCount; ++k) {
    const TKindPlan& kind = plan.Kinds[static_cast<std::size_t>(k)];
    kinds.Set(KindExtensions[static_cast<std::size_t>(k)] + 1,
              TJson::Object().Set("entries", kind.Entries).Set("bytes", kind.Bytes));
  }
  json.Set("kinds", std::move(kinds));
  SetStayed(json, plan.Stayed);
  json.Set("source", TJson::Object()
                         .Set("path", plan.SourcePath)
                         .Set("bytes_before", plan.SourceBytesBefore)
                         .Set("bytes_after", plan.SourceBytesAfter));
  json.Set("target", TJson::Object()
                         .Set("path", plan.TargetPath)
                         .Set("exists", plan.TargetExists)
                         .Set("bytes_before", plan.TargetBytesBefore)
                         .Set("bytes_after", plan.TargetBytesAfter));
  json.Set("gta_dat", TJson::Object().Set("line", FromGameText(plan.Line)).Set("added", plan.LineAdded));
  json.Set("slots", TJson::Object()
                        .Set("used", plan.SlotsUsed)
                        .Set("limit", plan.SlotLimit)
                        .Set("free", plan.SlotLimit - std::min(plan.SlotsUsed, plan.SlotLimit))
                        .Set("limit_text", LimitReasonText(plan.Limit)));
  json.Set("game", GameJson(plan.Limit));
  json.Set("leftovers", LeftoversJson(plan.Leftovers));
  json.Set("mod_loader_loose_files", plan.ModLoaderFiles);
  json.Set("stopped_split", SettledJson(plan.StoppedSplit));
  return json;
}

// The plan of a split, on stdout; nothing is written.
int PrintPlan(const TSplitRequest& request, bool asJson) {
  TSplitPlan plan;
  try {
    plan = PlanSplit(request);
  } catch (const std::exception& e) {
    return Fail(Describe(e));
  }
  switch (plan.Outcome) {
    case TSplitOutcome::SourceMissing:
      return Fail(NoGame(request.GamePath));
    case TSplitOutcome::SourceEmpty:
      return Fail("'" + plan.SourcePath + "' holds no entries: there is nothing to split");
    case TSplitOutcome::Done:
      break;
  }
  if (asJson) return PrintJson(PlanJson(plan));
  Print(stdout, "dry run: nothing is written\n");
  if (plan.StoppedSplit != TSettled::None)
    Print(stdout, "would first take back a split into %s that was stopped earlier (or finish it, if it had replaced "
                  "gta3.img); what follows is worked out from the files as they are now\n", plan.ArchiveName.c_str());
  Print(stdout, "would move %s into %s\n", Count(plan.Moved, "entry", "entries").c_str(), plan.ArchiveName.c_str());
  for (int k = 0; k < FileKindCount; ++k) {
    const TKindPlan& kind = plan.Kinds[static_cast<std::size_t>(k)];
    if (kind.Entries == 0) continue;
    Print(stdout, "  %-4s %7d %-7s  %s\n", KindExtensions[static_cast<std::size_t>(k)] + 1, kind.Entries,
          kind.Entries == 1 ? "entry" : "entries", Mib(kind.Bytes).c_str());
  }
  // In a preview every entry that stays is named: that is what it is for.
  PrintStayed(plan.Stayed, true, true);
  Print(stdout, "source: %s  %s -> %s\n", plan.SourcePath.c_str(), Mib(plan.SourceBytesBefore).c_str(),
        Mib(plan.SourceBytesAfter).c_str());
  Print(stdout, "target: %s  %s -> %s\n", plan.TargetPath.c_str(),
        plan.TargetExists ? Mib(plan.TargetBytesBefore).c_str() : "new", Mib(plan.TargetBytesAfter).c_str());
  const std::string line = FromGameText(plan.Line);
  if (plan.LineAdded) {
    Print(stdout, "gta.dat: %s would be added at the top\n", line.c_str());
  } else {
    Print(stdout, "gta.dat: the game loads %s already; no line is added\n", plan.ArchiveName.c_str());
  }
  Print(stdout, "archive slots: %zu of %zu used, %zu free\n", plan.SlotsUsed, plan.SlotLimit,
        plan.SlotLimit - std::min(plan.SlotsUsed, plan.SlotLimit));
  Print(stdout, "archive slot limit: %zu, %s\n", plan.SlotLimit, LimitReasonText(plan.Limit).c_str());
  Print(stdout, "game: %s\n", GameText(plan.Limit).c_str());
  PrintLeftovers(plan.Leftovers, true);
  PrintModLoaderNote(plan.ModLoaderFiles);
  return 0;
}

}  // namespace

// The game folder a GAME_DIR argument stands for: a file or a folder inside
// the game folder (gta3.img, models/) stands for that, which is said on stderr.
std::string GameFolderFromArgument(const std::string& Argument) {
  const std::string given = GamePathFromArgument(Argument);
  const TGameFolderOf game = GameFolderOf(given);
  if (game.As != TGivenAs::GameFolder && FindSourceArchive(game.GamePath)) {
    Print(stderr, "brisvane-cli: note: '%s' is %s the game folder '%s', which is taken\n", given.c_str(),
          game.As == TGivenAs::FileInside ? "a file of" : "a folder inside", game.GamePath.c_str());
  }
  return game.GamePath;
}

int RunSplitCommand(const TSplitOptions& Options) {
  std::array<bool, FileKindCount> ticked{};
  for (const std::string& kind : Options.Kinds) {
    if (kind == "all") ticked.fill(true);
    const int k = KindNamed(kind);
    if (k >= 0) ticked[static_cast<std::size_t>(k)] = true;
  }

  TSplitRequest request;
  request.GamePath = GameFolderFromArgument(Options.GameDir);
  request.ArchiveName = Options.Name;
  request.KindTicked = [ticked](TFileKind kind) { return ticked[static_cast<std::size_t>(kind)]; };
  if (Options.DryRun) return PrintPlan(request, Options.Json);

  TSplitResult result;
  if (const std::optional<int> exit = RunWithProgress([&](IFeedback& progress) { result = RunSplit(request, progress); },
                                                      "nothing was changed", Describe))
    return *exit;
  if (result.StopCameTooLate)
    Write(stderr, "brisvane-cli: interrupted too late: gta3.img was being replaced, so the split was completed\n");
  if (result.Unconfirmed)
    Write(stderr, "brisvane-cli: warning: the split is complete, but the system could not confirm that it is on disk; "
                  "run it again to check\n");

  switch (result.Outcome) {
    case TSplitOutcome::SourceMissing:
      return Fail(NoGame(request.GamePath));
    case TSplitOutcome::SourceEmpty:
      return Fail("'" + result.SourcePath + "' holds no entries: there is nothing to split");
    case TSplitOutcome::Done:
      break;
  }
  if (Options.Json) {
    TJson json = TJson::Object();
    json.Set("dry_run", false).Set("archive", result.ArchiveName).Set("entries_moved", result.Moved);
    SetStayed(json, result.Stayed);
    json.Set("source", ArchiveJson(result.SourcePath, result.SourceSectors));
    json.Set("target", ArchiveJson(result.TargetPath, result.TargetSectors));
    json.Set("gta_dat", TJson::Object().Set("line", LineOf(result.ArchiveName)).Set("added", result.LineAdded));
    json.Set("game", GameJson(result.Limit));
    json.Set("leftovers", LeftoversJson(result.Leftovers));
    json.Set("mod_loader_loose_files", result.ModLoaderFiles);
    json.Set("stop_came_too_late", result.StopCameTooLate);
    json.Set("stopped_split", SettledJson(result.StoppedSplit)).Set("unconfirmed_on_disk", result.Unconfirmed);
    return PrintJson(json);
  }
  PrintSettled(result.StoppedSplit, result.ArchiveName);
  PrintLeftovers(result.Leftovers, false);
  Print(stdout, "moved %s into %s\n", Count(result.Moved, "entry", "entries").c_str(), result.ArchiveName.c_str());
  PrintStayed(result.Stayed, Options.Verbose, false);
  if (result.LineAdded) {
    Print(stdout, "gta.dat: added %s at the top\n", LineOf(result.ArchiveName).c_str());
  } else {
    Print(stdout, "gta.dat: the game loads %s already; no line added\n", result.ArchiveName.c_str());
  }
  PrintArchive("source", result.SourcePath, result.SourceSectors);
  PrintArchive("target", result.TargetPath, result.TargetSectors);
  // Where the limit comes from when it is not simply the game's own.
  if (result.Limit.Source != TLimitSource::Game)
    Print(stdout, "archive slot limit: %zu, %s\n", result.Limit.Slots, LimitReasonText(result.Limit).c_str());
  Print(stdout, "game: %s\n", GameText(result.Limit).c_str());
  PrintModLoaderNote(result.ModLoaderFiles);
  return 0;
}

namespace {

// A merge refused for want of its archive: after a merge that finished,
// there is nothing (left) to merge.
std::string MergeRefusal(const std::exception& error, const std::string& gamePath) {
  const auto* refusal = dynamic_cast<const TRunError*>(&error);
  if (refusal == nullptr || refusal->Kind() != TRunErrorKind::ArchiveMissing) return Describe(error);
  const TMessages& english = TMessages::Of(TLanguage::English);
  return english.Format(TMsg::NothingToMerge,
                        {english.Quoted(refusal->Subject()), english.Quoted("brisvane-cli info " + gamePath)});
}

// The plan of a merge, on stdout; nothing is written.
int PrintMergePlan(const TMergeRequest& request, bool asJson) {
  TMergePlan plan;
  try {
    plan = PlanMerge(request);
  } catch (const std::exception& e) {
    return Fail(MergeRefusal(e, request.GamePath));
  }
  if (plan.Outcome == TMergeOutcome::SourceMissing) return Fail(NoGame(request.GamePath));
  if (plan.StoppedSplitFirst && !asJson) {
    Print(stdout, "dry run: nothing is written\n");
    Print(stdout, "would take back first a split into %s that was stopped before it was complete, and then merge "
                  "it if gta.dat still names it\n", plan.ArchiveName.c_str());
    return 0;
  }
  std::vector<std::string> lines;
  for (const std::string& line : plan.Lines) lines.push_back(FromGameText(line));
  if (asJson) {
    TJson json = TJson::Object();
    json.Set("dry_run", true)
        .Set("archive", plan.ArchiveName)
        .Set("archive_path", plan.ArchivePath)
        .Set("source_path", plan.SourcePath)
        .Set("entries", plan.Entries)
        .Set("already_back", plan.AlreadyBack);
    TJson removedLines = TJson::Array();
    for (const std::string& line : lines) removedLines.Push(line);
    json.Set("gta_dat_lines", std::move(removedLines));
    TJson removed = TJson::Array();
    for (const std::string& file : plan.Removed) removed.Push(file);
    json.Set("removed_files", std::move(removed)).Set("stopped_split_first", plan.StoppedSplitFirst);
    return PrintJson(json);
  }
  Print(stdout, "dry run: nothing is written\n");
  if (plan.AlreadyBack) {
    Print(stdout, "gta3.img holds the %s of %s already: an earlier merge was stopped after it took them\n",
          Count(plan.Entries, "entry", "entries").c_str(), plan.ArchiveName.c_str());
  } else {
    Print(stdout, "would move %s of %s back into gta3.img\n", Count(plan.Entries, "entry", "entries").c_str(),
          plan.ArchiveName.c_str());
  }
  if (lines.empty()) Print(stdout, "gta.dat: no line would be taken out\n");
  for (const std::string& line : lines) Print(stdout, "gta.dat: %s would be taken out\n", line.c_str());
  for (const std::string& file : plan.Removed) Print(stdout, "would remove %s\n", file.c_str());
  return 0;
}

}  // namespace

int RunMergeCommand(const TMergeOptions& Options) {
  TMergeRequest request;
  request.GamePath = GameFolderFromArgument(Options.GameDir);
  request.ArchiveName = Options.Name;
  if (Options.DryRun) return PrintMergePlan(request, Options.Json);
  TMergeResult result;
  if (const std::optional<int> exit = RunWithProgress(
          [&](IFeedback& progress) { result = RunMerge(request, progress); }, "nothing was changed",
          [&](const std::exception& e) { return MergeRefusal(e, request.GamePath); }))
    return *exit;
  if (result.StopCameTooLate)
    Write(stderr, "brisvane-cli: interrupted too late: gta3.img had taken the entries, so the merge was completed\n");
  if (result.Outcome == TMergeOutcome::SourceMissing) return Fail(NoGame(request.GamePath));
  if (result.OnlyStoppedSplit && !Options.Json) {
    Print(stdout, "took back a split into %s that was stopped before it was complete: the game's files are as they "
                  "were before it\n", result.ArchiveName.c_str());
    return 0;
  }
  if (Options.Json) {
    TJson json = TJson::Object();
    json.Set("dry_run", false)
        .Set("archive", result.ArchiveName)
        .Set("archive_path", result.ArchivePath)
        .Set("entries_moved", result.Moved)
        .Set("resumed", result.Resumed)
        .Set("gta_dat_lines_removed", result.LinesRemoved)
        .Set("source", ArchiveJson(result.SourcePath, result.SourceSectors))
        .Set("leftovers", LeftoversJson(result.Leftovers))
        .Set("mod_loader_loose_files", result.ModLoaderFiles)
        .Set("stop_came_too_late", result.StopCameTooLate)
        .Set("stopped_split", SettledJson(result.StoppedSplit))
        .Set("only_stopped_split", result.OnlyStoppedSplit);
    return PrintJson(json);
  }
  PrintSettled(result.StoppedSplit, result.ArchiveName);
  PrintLeftovers(result.Leftovers, false);
  if (result.Resumed) {
    Print(stdout, "finished a merge that an earlier run began: %s of %s %s in gta3.img already\n",
          Count(result.Moved, "entry", "entries").c_str(), result.ArchiveName.c_str(),
          result.Moved == 1 ? "was" : "were");
  } else {
    Print(stdout, "moved %s back into gta3.img\n", Count(result.Moved, "entry", "entries").c_str());
  }
  Print(stdout, "removed %s naming %s from data/gta.dat\n",
        Count(static_cast<std::int64_t>(result.LinesRemoved), "line", "lines").c_str(),
        result.ArchiveName.c_str());
  Print(stdout, "removed %s\n", result.ArchivePath.c_str());
  PrintArchive("source", result.SourcePath, result.SourceSectors);
  PrintModLoaderNote(result.ModLoaderFiles);
  return 0;
}

namespace {

const char* LimitSourceKey(TLimitSource source) {
  switch (source) {
    case TLimitSource::Game: return "game";
    case TLimitSource::Plugin: return "limit_adjuster";
    case TLimitSource::PluginKept: return "limit_adjuster_kept";
    case TLimitSource::IniOnly: return "ini_without_limit_adjuster";
    case TLimitSource::NotLoaded: return "limit_adjuster_not_loaded";
    case TLimitSource::BuildKeeps: return "limit_adjuster_inactive_on_build";
    case TLimitSource::BuildStops: return "limit_adjuster_stops_build";
    case TLimitSource::BuildUnknown: return "limit_adjuster_build_unknown";
    case TLimitSource::OtherPlugin: return "other_plugin";
  }
  return "";
}

// What info says of a game folder, gathered once and then written as text
// or as JSON. A fact added here is added to both writers below.
struct TInfoArchive {
  std::string Name;    // the game's path (UTF-8)
  std::string Origin;  // "fixed", "default.dat", "gta.dat" or the mod's file that Mod Loader adds the line from
  std::size_t Line = 0;  // of its IMG line, from 1 (0: fixed)
  bool Loaded = true;
  TSlotState State = TSlotState::Slot;
  std::size_t Slot = 0;      // State Slot: the game's slot, from 0
  bool AfterIpl = false;     // its line comes after the first IPL line: never read
  bool ImgListLine = false;  // an IMGLIST line the game reads as an IMG line
  // A line Mod Loader adds: its archive may be one of Mod Loader's, never missing.
  bool ModLoaderLine = false;
  std::optional<std::string> Path;
  bool Readable = false;
  std::int64_t Entries = 0;  // live entries, when readable
  std::int64_t Bytes = 0;
  std::string Error;  // why it could not be read
  std::optional<TStreamFindings> Streaming;  // where the game streams other bytes than it seems to hold
};

struct TSkippedEntry {
  std::string Name;
  std::string Reason;  // a key, and in words
  std::string ReasonText;
};

// What the game cannot use of an archive it loads: entries it skips for
// their names.
struct TUnusable {
  std::string Archive;
  std::vector<TSkippedEntry> Skipped;
};

struct TInfoReport {
  std::vector<TInfoArchive> Archives;
  std::size_t SlotsUsed = 0;
  TSlotUse Slots;
  TSlotLimit Limit;
  std::optional<std::int64_t> SourceRemovedSlots;  // of gta3.img, when it was read
  std::optional<std::int64_t> SourceNamesTwice;
  std::string SourceError;
  std::vector<TUnusable> Unusable;
  TModLoader ModLoader;
  std::vector<std::optional<std::size_t>> ModLoaderReplaces;  // per Mod Loader archive: the archive it replaces
  std::vector<TLeftover> Leftovers;
  std::vector<std::string> UnfinishedMerges;
  std::vector<TStoppedSplit> StoppedSplits;
  std::string LeftoversError;
};

TUnusable UnusableEntries(const std::string& archiveName, const std::vector<TDirEntry>& entries) {
  TUnusable unusable{archiveName, {}};
  for (const TDirEntry& e : entries) {
    const std::string name = Cp1251ToUtf8(EntryName(e));
    if (const TNameReading reading = ReadEntryName(e); reading.Skip != TNameSkip::None) {
      const TNameFinding finding = NameFindings(reading).front();
      unusable.Skipped.push_back({name, NameFindingKey(finding), NameReasonText(finding, reading)});
    }
  }
  return unusable;
}

// Reads what info shows; only reads. An error that keeps the folder from
// being read at all is thrown; one that concerns one file is kept in the report.
TInfoReport GatherInfo(const std::string& gamePath) {
  TInfoReport report;
  const std::optional<std::string> gta3 = FindGameSource(gamePath, TRunAction::Split);
  const std::optional<std::string> gtaDat = FindGtaDat(gamePath);
  if (!gta3 && !gtaDat) throw std::runtime_error(NoGame(gamePath));
  report.Limit = ReadSlotLimit(gamePath);
  const std::vector<TGameArchive> archives =
      GameArchives(gamePath, ReadFoundFile(gtaDat), report.Limit);
  report.ModLoader = ReadModLoader(gamePath);
  std::vector<std::string> gamePaths;
  // The directories the game registers, in slot order, for the model of its streaming.
  std::vector<std::vector<TDirEntry>> read(archives.size());
  std::vector<const std::vector<TDirEntry>*> directories(archives.size(), nullptr);
  for (const TGameArchive& a : archives) {
    TInfoArchive info;
    info.Name = FromGameText(a.Name);
    info.Origin = a.Origin == TArchiveOrigin::Fixed ? "fixed" : a.Origin == TArchiveOrigin::DefaultDat ? "default.dat" : "gta.dat";
    if (!a.ModLoaderFile.empty()) info.Origin = ModLoaderPath(a.ModLoaderFile);
    info.ModLoaderLine = !a.ModLoaderFile.empty();
    info.Line = a.Origin == TArchiveOrigin::Fixed ? 0 : a.Line + 1;
    info.Loaded = a.Loaded;
    info.State = a.State;
    info.Slot = a.Slot;
    info.AfterIpl = a.AfterIpl;
    info.ImgListLine = a.ImgListLine;
    info.Path = a.Path;
    if (a.Loaded && a.Path) {
      try {
        TIMGReader archive(*a.Path);
        for (const TDirEntry& e : archive.Entries()) info.Entries += IsRemoved(e) ? 0 : 1;
        info.Bytes = archive.SizeInBytes();
        info.Readable = true;
        if (a.Registers) {
          report.Unusable.push_back(UnusableEntries(info.Name, archive.Entries()));
          const std::size_t slot = report.Archives.size();
          read[slot] = archive.Entries();
          directories[slot] = &read[slot];
        }
      } catch (const std::exception& e) {
        info.Error = e.what();
      }
    }
    gamePaths.push_back(info.Name);
    report.Archives.push_back(std::move(info));
  }
  const TGameRegistration model(directories);
  for (std::size_t i = 0; i < archives.size(); ++i) {
    if (directories[i] != nullptr)
      report.Archives[i].Streaming = FindStreamFaults(model, i, directories, gamePaths, false);
  }
  report.Slots = SlotUse(archives, report.Limit);
  report.SlotsUsed = report.Slots.Used;
  for (const std::string& relative : report.ModLoader.Archives)
    report.ModLoaderReplaces.push_back(ReplacedArchive(relative, gamePaths));
  // What other tools may have left in gta3.img.
  if (archives.front().Path) {
    try {
      TIMGReader source(*archives.front().Path);
      std::int64_t removed = 0;
      std::map<TGameKey, int> keys;  // names as the game reads them
      for (const TDirEntry& e : source.Entries()) {
        if (IsRemoved(e)) {
          ++removed;
        } else if (const std::optional<TGameKey> key = KeyOf(ReadEntryName(e))) {
          ++keys[*key];
        }
      }
      std::int64_t twice = 0;
      for (const auto& [key, count] : keys) twice += count > 1 ? 1 : 0;
      report.SourceRemovedSlots = removed;
      report.SourceNamesTwice = twice;
    } catch (const std::exception& e) {
      report.SourceError = e.what();
    }
  }
  // What an interrupted run left: its temporary files, and a merge under way.
  try {
    report.Leftovers = FindLeftovers(gamePath);
    report.UnfinishedMerges = UnfinishedMerges(gamePath);
    report.StoppedSplits = StoppedSplits(gamePath);
  } catch (const std::exception& e) {
    report.LeftoversError = e.what();
  }
  return report;
}

// Mod Loader's folder, the archives it puts in the place of the game's, and its loose files.
void PrintModLoader(const TInfoReport& report) {
  const TModLoader& modLoader = report.ModLoader;
  if (!modLoader.Present) {
    Print(stdout, "Mod Loader: none\n");
    return;
  }
  Print(stdout, "Mod Loader: %s\n", modLoader.Folder.c_str());
  switch (ModLoaderOn(report.Limit.Build)) {
    case TModLoaderOnBuild::Works: break;
    case TModLoaderOnBuild::DoesNotWork:
      Print(stdout, "  it does not work on the %s build: the game reads its own archives and files, not these\n",
            GameBuildName(report.Limit.Build));
      break;
    case TModLoaderOnBuild::Unknown:
      Print(stdout, "  Brisvane cannot tell the game's build, so it takes Mod Loader as working\n");
      break;
  }
  for (std::size_t i = 0; i < modLoader.Archives.size(); ++i) {
    const std::string& relative = modLoader.Archives[i];
    if (const std::optional<std::size_t> replaced = report.ModLoaderReplaces[i]) {
      Print(stdout, "  %s %s with %s\n", ModLoaderCounts(report.Limit.Build) ? "replaces" : "would replace, on 1.0 US or EU,",
            report.Archives[*replaced].Name.c_str(), relative.c_str());
    } else {
      Print(stdout, "  %s replaces no archive of the game\n", relative.c_str());
    }
  }
  std::string kinds;
  for (std::size_t k = 0; k < modLoader.Loose.size(); ++k) {
    if (modLoader.Loose[k] == 0) continue;
    kinds += (kinds.empty() ? "" : ", ") + std::to_string(modLoader.Loose[k]) + " " + (KindExtensions[k] + 1);
  }
  if (kinds.empty()) {
    Print(stdout, "  loose files that override archive entries: none\n");
  } else {
    Print(stdout, "  loose files that override archive entries: %s (%s)\n",
          std::to_string(modLoader.LooseFiles()).c_str(), kinds.c_str());
  }
}

void PrintUnusable(const std::vector<TUnusable>& all) {
  bool skipped = false;
  for (const TUnusable& u : all) {
    if (u.Skipped.empty()) continue;
    skipped = true;
    Print(stdout, "the game ignores %s of %s:\n",
          Count(static_cast<std::int64_t>(u.Skipped.size()), "entry", "entries").c_str(), u.Archive.c_str());
    for (const TSkippedEntry& e : u.Skipped) Print(stdout, "  %s: %s\n", e.Name.c_str(), e.ReasonText.c_str());
  }
  if (!skipped) Print(stdout, "entries the game ignores: none\n");
}

// What the game does with an archive of the list, as info says it.
std::string ArchiveState(const TInfoArchive& a, std::size_t limit) {
  std::string state;
  switch (a.State) {
    case TSlotState::List:
      return "an IMGLIST list fastman92's limit adjuster reads: Brisvane cannot read it, nor tell how many slots its "
             "archives take";
    case TSlotState::NoSlot: return "no slot left: the game reads CJ's clothes from gta3.img at player.img's offsets";
    case TSlotState::PastSlots: state = "not loaded: past the game's " + std::to_string(limit) + " archives"; break;
    case TSlotState::Slot:
    case TSlotState::Unknown:
      if (a.AfterIpl) {
        state = "takes a slot, never read: its line comes after the first IPL line";
        if (!a.Path) state += "; missing";
      } else if (!a.Path) {
        state = a.ModLoaderLine ? "not in the game folder: an archive of Mod Loader's, or missing" : "missing";
      } else if (a.Readable) {
        state = Count(a.Entries, "entry", "entries") + ", " + Mib(a.Bytes) + ", " + *a.Path;
      } else {
        state = "not readable: " + a.Error;
      }
      break;
  }
  if (a.ImgListLine) state += " (an IMGLIST line, which the game reads as an IMG line)";
  if (a.State == TSlotState::Unknown) state += " (its slot is unknown: it comes after an IMGLIST list)";
  return state;
}

void PrintInfo(const TInfoReport& report, bool verbose) {
  Print(stdout, "game: %s\n", GameText(report.Limit).c_str());
  Print(stdout, "archives the game loads, in order:\n");
  std::vector<std::string> missing;
  for (std::size_t i = 0; i < report.Archives.size(); ++i) {
    const TInfoArchive& a = report.Archives[i];
    std::string origin = "fixed";
    if (a.Line > 0) {
      origin = a.Origin + " line " + std::to_string(a.Line);
      // An IMGLIST list the adjuster reads names no archive of its own.
      if (!a.Path && a.State != TSlotState::List && !a.ModLoaderLine) missing.push_back(origin + ": " + a.Name);
    }
    const std::string state = ArchiveState(a, report.Limit.Slots);
    Print(stdout, "  %zu  %-22s %-18s %s\n", i + 1, a.Name.c_str(), origin.c_str(), state.c_str());
  }
  const std::size_t slots = report.Limit.Slots;
  if (report.Slots.Known) {
    Print(stdout, "archive slots: %zu of %zu used, %zu free\n", report.SlotsUsed, slots, slots - report.SlotsUsed);
  } else {
    Print(stdout, "archive slots: %zu of %zu used, and an IMGLIST list's archives that Brisvane cannot count\n",
          report.SlotsUsed, slots);
  }
  Print(stdout, "archive slot limit: %zu, %s\n", slots, LimitReasonText(report.Limit).c_str());
  const TInfoArchive& player = report.Archives.back();
  if (player.State == TSlotState::Slot) {
    Print(stdout, "player.img: slot %zu, its own\n", player.Slot + 1);
  } else if (player.State == TSlotState::NoSlot) {
    Print(stdout,
          "player.img: no slot left, so the game reads CJ's clothes from gta3.img at player.img's offsets and gets "
          "them wrong: IMG lines may take all the slots but one\n");
  } else {
    Print(stdout, "player.img: its slot is unknown: it comes after an IMGLIST list\n");
  }
  if (missing.empty()) {
    Print(stdout, "IMG lines naming missing archives: none\n");
  } else {
    Print(stdout, "IMG lines naming missing archives:\n");
    for (const std::string& m : missing) Print(stdout, "  %s\n", m.c_str());
  }
  if (report.SourceRemovedSlots) {
    Print(stdout, "gta3.img: %s, %s held more than once\n",
          Count(*report.SourceRemovedSlots, "removed slot", "removed slots").c_str(),
          Count(*report.SourceNamesTwice, "name", "names").c_str());
  } else if (!report.SourceError.empty()) {
    Print(stdout, "gta3.img: not readable: %s\n", report.SourceError.c_str());
  }
  PrintUnusable(report.Unusable);
  Print(stdout, "how the game streams each archive:\n");
  for (const TInfoArchive& a : report.Archives) {
    if (!a.Streaming) continue;
    Print(stdout, "  %s:\n", a.Name.c_str());
    PrintStreamFindings(*a.Streaming, verbose, "    ");
  }
  PrintModLoader(report);
  if (!report.LeftoversError.empty()) {
    Print(stdout, "temporary files: not readable: %s\n", report.LeftoversError.c_str());
    return;
  }
  Print(stdout, report.Leftovers.empty()
                    ? "temporary files an interrupted run left: none\n"
                    : "temporary files an interrupted run left (the next split or merge removes them):\n");
  for (const TLeftover& leftover : report.Leftovers) {
    Print(stdout, "  %s  %s%s\n", leftover.Path.c_str(), Mib(leftover.Bytes).c_str(),
          leftover.Held ? "  (a running program is writing it)" : "");
  }
  for (const std::string& name : report.UnfinishedMerges) {
    Print(stdout, "an interrupted merge of %s: run merge --name %s to finish it\n", name.c_str(), name.c_str());
  }
  for (const TStoppedSplit& split : report.StoppedSplits) {
    const char* name = split.Archive.c_str();
    if (split.Held) {
      Print(stdout, "a split into %s is running now\n", name);
    } else if (split.State == TSplitState::Complete) {
      Print(stdout, "a split into %s completed, but was stopped before it tidied up: the next split or merge "
                    "finishes it\n", name);
    } else {
      Print(stdout, "a split into %s was stopped before gta3.img was replaced: split again to take it back and "
                    "split anew, or run merge --name %s to take it back\n", name, name);
    }
  }
}

const char* SlotStateKey(TSlotState state) {
  switch (state) {
    case TSlotState::Slot: return "slot";
    case TSlotState::PastSlots: return "past_slots";
    case TSlotState::Unknown: return "unknown";
    case TSlotState::List: return "imglist";
    case TSlotState::NoSlot: return "no_slot";
  }
  return "";
}

const char* ModLoaderWorksKey(TGameBuild build) {
  switch (ModLoaderOn(build)) {
    case TModLoaderOnBuild::Works: return "yes";
    case TModLoaderOnBuild::DoesNotWork: return "no";
    case TModLoaderOnBuild::Unknown: break;
  }
  return "unknown";
}

TJson InfoJson(const TInfoReport& report, const std::string& gamePath) {
  TJson json = TJson::Object();
  json.Set("game_folder", gamePath);
  json.Set("game", GameJson(report.Limit));
  TJson archives = TJson::Array();
  TJson missing = TJson::Array();
  for (std::size_t i = 0; i < report.Archives.size(); ++i) {
    const TInfoArchive& a = report.Archives[i];
    const char* state = !a.Loaded ? "not_loaded" : !a.Path ? "missing" : a.Readable ? "ok" : "unreadable";
    archives.Push(TJson::Object()
                      .Set("slot", i + 1)
                      .Set("name", a.Name)
                      .Set("origin", a.Origin)
                      .Set("line", a.Line > 0 ? TJson(a.Line) : TJson())
                      .Set("loaded", a.Loaded)
                      .Set("slot_state", SlotStateKey(a.State))
                      .Set("game_slot", a.State == TSlotState::Slot ? TJson(a.Slot) : TJson())
                      .Set("after_ipl", a.AfterIpl)
                      .Set("imglist_line", a.ImgListLine)
                      .Set("state_text", ArchiveState(a, report.Limit.Slots))
                      .Set("path", a.Path)
                      .Set("state", state)
                      .Set("entries", a.Readable ? TJson(a.Entries) : TJson())
                      .Set("bytes", a.Readable ? TJson(a.Bytes) : TJson())
                      .Set("error", a.Error.empty() ? TJson() : TJson(a.Error))
                      .Set("streaming", a.Streaming ? StreamFindingsJson(*a.Streaming) : TJson()));
    if (a.Line > 0 && !a.Path && a.State != TSlotState::List && !a.ModLoaderLine) missing.Push(TJson::Object().Set("origin", a.Origin).Set("line", a.Line).Set("name", a.Name));
  }
  json.Set("archives", std::move(archives));
  const TSlotLimit& limit = report.Limit;
  TJson others = TJson::Array();
  for (const std::string& other : limit.OtherPlugins) others.Push(other);
  json.Set("slots", TJson::Object()
                        .Set("used", report.SlotsUsed)
                        .Set("limit", limit.Slots)
                        .Set("free", limit.Slots - report.SlotsUsed)
                        .Set("limit_source", LimitSourceKey(limit.Source))
                        .Set("limit_text", LimitReasonText(limit))
                        .Set("known", report.Slots.Known)
                        .Set("dropped_lines", report.Slots.Dropped)
                        .Set("player_img_slot", report.Slots.Known ? TJson(report.Slots.PlayerImgSlot) : TJson())
                        .Set("imglist_lists", limit.ImgList)
                        .Set("other_plugins", std::move(others)));
  json.Set("missing_archives", std::move(missing));
  json.Set("gta3_img", TJson::Object()
                           .Set("removed_slots", report.SourceRemovedSlots)
                           .Set("names_held_twice", report.SourceNamesTwice)
                           .Set("error", report.SourceError.empty() ? TJson() : TJson(report.SourceError)));
  TJson ignored = TJson::Array();
  for (const TUnusable& u : report.Unusable) {
    for (const TSkippedEntry& e : u.Skipped) {
      ignored.Push(TJson::Object()
                       .Set("archive", u.Archive)
                       .Set("name", e.Name)
                       .Set("reason", e.Reason)
                       .Set("reason_text", e.ReasonText));
    }
  }
  json.Set("ignored_entries", std::move(ignored));
  const TModLoader& modLoader = report.ModLoader;
  TJson replaced = TJson::Array();
  for (std::size_t i = 0; i < modLoader.Archives.size(); ++i) {
    const std::optional<std::size_t> index = report.ModLoaderReplaces[i];
    replaced.Push(TJson::Object()
                      .Set("path", modLoader.Archives[i])
                      .Set("replaces", index ? TJson(report.Archives[*index].Name) : TJson()));
  }
  TJson loose = TJson::Object();
  for (std::size_t k = 0; k < modLoader.Loose.size(); ++k) loose.Set(KindExtensions[k] + 1, modLoader.Loose[k]);
  json.Set("mod_loader", TJson::Object()
                             .Set("present", modLoader.Present)
                             .Set("works", modLoader.Present ? TJson(ModLoaderWorksKey(report.Limit.Build)) : TJson())
                             .Set("folder", modLoader.Present ? TJson(modLoader.Folder) : TJson())
                             .Set("archives", std::move(replaced))
                             .Set("loose_files", std::move(loose))
                             .Set("loose_files_total", modLoader.LooseFiles()));
  json.Set("leftovers", LeftoversJson(report.Leftovers));
  TJson merges = TJson::Array();
  for (const std::string& name : report.UnfinishedMerges) merges.Push(name);
  json.Set("unfinished_merges", std::move(merges));
  TJson splits = TJson::Array();
  for (const TStoppedSplit& split : report.StoppedSplits) {
    splits.Push(TJson::Object()
                    .Set("archive", split.Archive)
                    .Set("running", split.Held)
                    .Set("complete", !split.Held && split.State == TSplitState::Complete));
  }
  json.Set("stopped_splits", std::move(splits));
  json.Set("leftovers_error", report.LeftoversError.empty() ? TJson() : TJson(report.LeftoversError));
  return json;
}

}  // namespace

int RunInfoCommand(const std::string& GameDir, bool Verbose, bool Json) {
  const std::string gamePath = GameFolderFromArgument(GameDir);
  TInfoReport report;
  try {
    report = GatherInfo(gamePath);
  } catch (const std::exception& e) {
    return Fail(Describe(e));
  }
  if (Json) return PrintJson(InfoJson(report, gamePath));
  PrintInfo(report, Verbose);
  return 0;
}

}  // namespace brisvane::cli
