#include "cli/gamecommands.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <exception>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "archive/imgarchive.h"
#include "archive/imgerror.h"
#include "cli/output.h"
#include "cli/progress.h"
#include "split/cp1251.h"
#include "split/gamefolder.h"
#include "split/gameview.h"
#include "split/gtadat.h"
#include "split/leftovers.h"
#include "split/merge.h"
#include "split/split.h"

namespace brisvane::cli {

namespace {

// The entries of ticked kinds that stayed in gta3.img and why, and the
// removed slots the compaction drops (no entries, though of a ticked kind
// by name); with Names each of them. Would: worded for the dry run.
void PrintStayed(const std::vector<TStayedEntry>& stayed, bool names, bool would) {
  std::vector<const TStayedEntry*> kept;
  std::vector<const TStayedEntry*> dropped;
  std::vector<const TStayedEntry*> empty;
  for (const TStayedEntry& e : stayed) {
    (e.Reason == TStayReason::RemovedSlot ? dropped : e.Reason == TStayReason::Empty ? empty : kept).push_back(&e);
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
  if (!empty.empty()) {
    Print(stdout, "%s %s in gta3.img: the game loads no entry of size 0\n", would ? "would keep" : "kept",
                Count(static_cast<std::int64_t>(empty.size()), "entry of size 0", "entries of size 0").c_str());
    if (names) {
      for (const TStayedEntry* e : empty) Print(stdout, "  %s: of size 0\n", Cp1251ToUtf8(e->Name).c_str());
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

// The temporary files of killed runs that a run removed (or would remove).
void PrintLeftovers(const std::vector<TLeftover>& leftovers, bool would) {
  for (const TLeftover& leftover : leftovers) {
    Print(stdout, "%s a temporary file an interrupted run left: %s (%s)\n", would ? "would remove" : "removed",
                leftover.Path.c_str(), Mib(leftover.Bytes).c_str());
  }
}

// The IMG line of an archive the run named (UTF-8), as gta.dat holds it.
std::string LineOf(const std::string& archiveName) {
  const std::optional<std::string> name = Utf8ToCp1251(archiveName);
  return name ? Cp1251ToUtf8(RegistrationLine(*name)) : archiveName;
}

// The plan of a split, on stdout; nothing is written.
int PrintPlan(const TSplitRequest& request) {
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
  Print(stdout, "dry run: nothing is written\n");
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
  const std::string line = Cp1251ToUtf8(plan.Line);
  if (plan.LineAdded) {
    Print(stdout, "gta.dat: %s would be added at the top\n", line.c_str());
  } else {
    Print(stdout, "gta.dat: the game loads %s already; no line is added\n", plan.ArchiveName.c_str());
  }
  Print(stdout, "archive slots: %zu of %zu used, %zu free\n", plan.SlotsUsed, GameArchiveSlots,
              GameArchiveSlots - std::min(plan.SlotsUsed, GameArchiveSlots));
  PrintLeftovers(plan.Leftovers, true);
  return 0;
}

}  // namespace

int RunSplitCommand(const TSplitOptions& Options) {
  std::array<bool, FileKindCount> ticked{};
  for (const std::string& kind : Options.Kinds) {
    const int k = KindOfExtension("." + LowerAscii(kind));
    if (k >= 0) ticked[static_cast<std::size_t>(k)] = true;
  }

  TSplitRequest request;
  request.GamePath = GamePathFromArgument(Options.GameDir);
  request.ArchiveName = Options.Name;
  request.KindTicked = [ticked](TFileKind kind) { return ticked[static_cast<std::size_t>(kind)]; };
  if (Options.DryRun) return PrintPlan(request);

  cli::InstallInterruptHandler();
  cli::TTerminalProgress progress(StderrIsTerminal());
  TSplitResult result;
  try {
    result = RunSplit(request, progress);
  } catch (const TOperationCancelled&) {
    progress.Finish();
    Write(stderr, "brisvane-cli: interrupted; nothing was changed\n");
    return ExitInterrupted;
  } catch (const std::exception& e) {
    progress.Finish();
    return Fail(Describe(e));
  }
  progress.Finish();

  switch (result.Outcome) {
    case TSplitOutcome::SourceMissing:
      return Fail(NoGame(request.GamePath));
    case TSplitOutcome::SourceEmpty:
      return Fail("'" + result.SourcePath + "' holds no entries: there is nothing to split");
    case TSplitOutcome::Done:
      break;
  }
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
  return 0;
}

int RunMergeCommand(const std::string& GameDir, const std::string& Name) {
  TMergeRequest request;
  request.GamePath = GamePathFromArgument(GameDir);
  request.ArchiveName = Name;
  InstallInterruptHandler();
  TTerminalProgress progress(StderrIsTerminal());
  TMergeResult result;
  try {
    result = RunMerge(request, progress);
  } catch (const TOperationCancelled&) {
    progress.Finish();
    Write(stderr, "brisvane-cli: interrupted; nothing was changed\n");
    return ExitInterrupted;
  } catch (const std::exception& e) {
    progress.Finish();
    return Fail(Describe(e));
  }
  progress.Finish();
  if (result.Outcome == TMergeOutcome::SourceMissing) return Fail(NoGame(request.GamePath));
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
  return 0;
}

int RunInfoCommand(const std::string& GameDir) {
  const std::string gamePath = GamePathFromArgument(GameDir);
  std::vector<TGameArchive> archives;
  try {
    if (!FindSourceArchive(gamePath) && !FindGtaDat(gamePath)) return Fail(NoGame(gamePath));
    archives = GameArchives(gamePath);
  } catch (const std::exception& e) {
    return Fail(e.what());
  }
  Print(stdout, "archives the game loads, in order:\n");
  std::vector<std::string> missing;
  std::size_t used = 0;
  for (std::size_t i = 0; i < archives.size(); ++i) {
    const TGameArchive& a = archives[i];
    std::string origin = "fixed";
    if (a.Origin != TArchiveOrigin::Fixed) {
      origin = std::string(a.Origin == TArchiveOrigin::DefaultDat ? "default.dat" : "gta.dat") + " line " +
               std::to_string(a.Line + 1);
      if (!a.Path) missing.push_back(origin + ": " + Cp1251ToUtf8(a.Name));
    }
    std::string state;
    if (!a.Loaded) {
      state = "not loaded: past the game's " + std::to_string(GameArchiveSlots) + " archives";
    } else if (!a.Path) {
      state = "missing";
    } else {
      try {
        TIMGArchive archive(*a.Path, TOpenMode::Read);
        std::int64_t live = 0;
        for (const TDirEntry& e : archive.Entries()) live += IsRemoved(e) ? 0 : 1;
        state = Count(live, "entry", "entries") + ", " + Mib(archive.SizeInBytes()) + ", " + *a.Path;
      } catch (const std::exception& e) {
        state = std::string("not readable: ") + e.what();
      }
    }
    if (a.Loaded) ++used;
    Print(stdout, "  %zu  %-22s %-18s %s\n", i + 1, Cp1251ToUtf8(a.Name).c_str(), origin.c_str(), state.c_str());
  }
  Print(stdout, "archive slots: %zu of %zu used, %zu free\n", used, GameArchiveSlots, GameArchiveSlots - used);
  if (missing.empty()) {
    Print(stdout, "IMG lines naming missing archives: none\n");
  } else {
    Print(stdout, "IMG lines naming missing archives:\n");
    for (const std::string& m : missing) Print(stdout, "  %s\n", m.c_str());
  }
  // What other tools may have left in gta3.img.
  if (archives.front().Path) {
    try {
      TIMGArchive source(*archives.front().Path, TOpenMode::Read);
      std::int64_t removed = 0;
      std::map<std::string, int, TNameLess> names;
      for (const TDirEntry& e : source.Entries()) {
        if (IsRemoved(e)) {
          ++removed;
        } else {
          ++names[EntryName(e)];
        }
      }
      std::int64_t twice = 0;
      for (const auto& [name, count] : names) twice += count > 1 ? 1 : 0;
      Print(stdout, "gta3.img: %s, %s held more than once\n", Count(removed, "removed slot", "removed slots").c_str(),
                  Count(twice, "name", "names").c_str());
    } catch (const std::exception& e) {
      Print(stdout, "gta3.img: not readable: %s\n", e.what());
    }
  }
  // What an interrupted run left: its temporary files, and a merge under way.
  try {
    const std::vector<TLeftover> leftovers = FindLeftovers(gamePath);
    Print(stdout, leftovers.empty() ? "temporary files an interrupted run left: none\n"
                                  : "temporary files an interrupted run left (the next split or merge removes them):\n");
    for (const TLeftover& leftover : leftovers) {
      Print(stdout, "  %s  %s%s\n", leftover.Path.c_str(), Mib(leftover.Bytes).c_str(),
                  leftover.Held ? "  (a running program is writing it)" : "");
    }
    for (const std::string& name : UnfinishedMerges(gamePath)) {
      Print(stdout, "an interrupted merge of %s: run merge --name %s to finish it\n", name.c_str(), name.c_str());
    }
  } catch (const std::exception& e) {
    Print(stdout, "temporary files: not readable: %s\n", e.what());
  }
  return 0;
}

}  // namespace brisvane::cli
