#include "cli/tidycommand.h"

#include <cstdio>
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "archive/feedback.h"
#include "cli/checkcommand.h"
#include "cli/gamecommands.h"
#include "cli/json.h"
#include "cli/output.h"
#include "game/cp1251.h"
#include "split/tidy.h"

namespace brisvane::cli {

namespace {

// What a rewrite mends in an archive, the counts that are not 0: "2 broken
// links, 2048 bytes no entry's data uses".
std::string Mends(const TTidyArchive& a) {
  std::string text;
  const auto add = [&text](std::int64_t n, const char* one, const char* many) {
    if (n == 0) return;
    text += (text.empty() ? "" : ", ") + Count(n, one, many);
  };
  add(a.BrokenLinks, "broken link", "broken links");
  add(a.HeldBetween, "entry held twice between linked entries", "entries held twice between linked entries");
  add(a.RemovedSlots, "removed slot", "removed slots");
  if (a.GapBytes > 0) text += (text.empty() ? "" : ", ") + std::to_string(a.GapBytes) + " bytes no entry's data uses";
  return text;
}

// A size as the list gives it: in MiB, or in bytes below one.
std::string Size(std::int64_t bytes) {
  return bytes >= 1048576 || bytes <= -1048576 ? Mib(bytes) : Count(bytes, "byte", "bytes");
}

// What becomes of one archive, as a line of the list.
std::string ArchiveLine(const TTidyArchive& a, bool would) {
  std::string line = "  " + std::to_string(a.Slot + 1) + "  " + Cp1251ToUtf8(a.Name) + ": ";
  if (a.Rewritten) {
    line += std::string(would ? "would lay out afresh" : "laid out afresh") + " (" + Mends(a) + "), " +
            Size(a.BytesBefore) + " -> " + Size(a.BytesAfter);
  } else if (a.State == TArchiveState::Ok) {
    line += "streamed as it looks: left as it is";
  } else {
    TArchiveCheck check;
    check.State = a.State;
    check.Error = a.Error;
    line += "left as it is: " + StateText(check, {});
  }
  return line + "\n";
}

TJson ArchivesJson(const std::vector<TTidyArchive>& archives) {
  TJson json = TJson::Array();
  for (const TTidyArchive& a : archives) {
    TArchiveCheck check;
    check.State = a.State;
    check.Error = a.Error;
    const bool ok = a.State == TArchiveState::Ok;
    json.Push(TJson::Object()
                  .Set("slot", static_cast<std::int64_t>(a.Slot + 1))
                  .Set("name", Cp1251ToUtf8(a.Name))
                  .Set("path", a.Path.empty() ? TJson() : TJson(a.Path))
                  .Set("state", StateKey(a.State))
                  .Set("state_text", ok ? TJson() : TJson(StateText(check, {})))
                  .Set("rewritten", a.Rewritten)
                  .Set("broken_links", a.BrokenLinks)
                  .Set("held_between", a.HeldBetween)
                  .Set("removed_slots", a.RemovedSlots)
                  .Set("gap_bytes", a.GapBytes)
                  .Set("bytes_before", ok ? TJson(a.BytesBefore) : TJson())
                  .Set("bytes_after", ok ? TJson(a.BytesAfter) : TJson()));
  }
  return json;
}

std::int64_t GivenBack(const std::vector<TTidyArchive>& archives) {
  std::int64_t bytes = 0;
  for (const TTidyArchive& a : archives) {
    if (a.Rewritten) bytes += a.BytesBefore - a.BytesAfter;
  }
  return bytes;
}

// The summary line, after the list.
void PrintSummary(std::int64_t rewritten, std::size_t archives, std::int64_t givenBack, bool would) {
  if (rewritten == 0) {
    Print(stdout, "nothing to tidy: the game streams every archive it loads as the archive looks\n");
    return;
  }
  Print(stdout, "%s %s of %zu: no broken link left, the game finds every name as before; %s %s\n",
        would ? "would lay out afresh" : "laid out afresh", Count(rewritten, "archive", "archives").c_str(), archives,
        givenBack >= 0 ? (would ? "they would give back" : "they gave back") : (would ? "they would grow by" : "they grew by"),
        Size(givenBack >= 0 ? givenBack : -givenBack).c_str());
}

int PrintTidyPlan(const TTidyRequest& request, bool asJson) {
  TTidyPlan plan;
  try {
    plan = PlanTidy(request);
  } catch (const std::exception& e) {
    return Fail(Describe(e));
  }
  if (plan.Outcome == TTidyOutcome::SourceMissing) return Fail(NoGame(request.GamePath));
  if (asJson) {
    TJson json = TJson::Object();
    json.Set("dry_run", true)
        .Set("game_folder", request.GamePath)
        .Set("archives", ArchivesJson(plan.Archives))
        .Set("rewritten", plan.Rewritten())
        .Set("bytes_written", plan.BytesWritten)
        .Set("bytes_given_back", GivenBack(plan.Archives))
        .Set("leftovers", LeftoversJson(plan.Leftovers));
    Write(stdout, json.Dump());
    return 0;
  }
  Print(stdout, "dry run: nothing is written\n");
  PrintLeftovers(plan.Leftovers, true);
  Print(stdout, "archives the game loads, in order:\n");
  for (const TTidyArchive& a : plan.Archives) Write(stdout, ArchiveLine(a, true));
  PrintSummary(plan.Rewritten(), plan.Archives.size(), GivenBack(plan.Archives), true);
  if (plan.Rewritten() > 0)
    Print(stdout, "would write %s of new copies, each beside its archive until all are done\n",
          Size(plan.BytesWritten).c_str());
  return 0;
}

}  // namespace

int RunTidyCommand(const TTidyOptions& Options) {
  TTidyRequest request;
  request.GamePath = GameFolderFromArgument(Options.GameDir);
  request.Archive = Options.Archive;
  if (Options.DryRun) return PrintTidyPlan(request, Options.Json);
  TTidyResult result;
  if (const std::optional<int> exit = RunWithProgress([&](IFeedback& progress) { result = RunTidy(request, progress); },
                                                      "every archive is as it was", Describe))
    return *exit;
  if (result.StopCameTooLate)
    Write(stderr, "brisvane-cli: interrupted too late: every archive was tidied, so the tidy was completed\n");
  if (result.Outcome == TTidyOutcome::SourceMissing) return Fail(NoGame(request.GamePath));
  if (Options.Json) {
    TJson json = TJson::Object();
    json.Set("dry_run", false)
        .Set("game_folder", request.GamePath)
        .Set("archives", ArchivesJson(result.Archives))
        .Set("rewritten", result.Rewritten())
        .Set("bytes_given_back", GivenBack(result.Archives))
        .Set("leftovers", LeftoversJson(result.Leftovers))
        .Set("stop_came_too_late", result.StopCameTooLate);
    Write(stdout, json.Dump());
    return 0;
  }
  PrintLeftovers(result.Leftovers, false);
  Print(stdout, "archives the game loads, in order:\n");
  for (const TTidyArchive& a : result.Archives) Write(stdout, ArchiveLine(a, false));
  PrintSummary(result.Rewritten(), result.Archives.size(), GivenBack(result.Archives), false);
  return 0;
}

}  // namespace brisvane::cli
