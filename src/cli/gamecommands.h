#pragma once
// The commands of brisvane-cli that work on a game folder: split (and its
// preview), merge (and its preview) and info. Each returns the process's
// exit code. With Json the facts the text gives go to stdout as one JSON
// object instead (docs/json.md); errors stay text on stderr.

#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "cli/json.h"

namespace brisvane {
class IFeedback;
struct TSlotLimit;
struct TLeftover;
}

namespace brisvane::cli {

// The game folder a GAME_DIR argument stands for: a file or a folder inside
// the game folder (gta3.img, models/) stands for that, which is said on stderr.
std::string GameFolderFromArgument(const std::string& Argument);

struct TSplitOptions {
  std::string GameDir;
  std::string Name;
  std::vector<std::string> Kinds;  // "txd", "dff", ...
  bool Verbose = false;
  bool DryRun = false;
  bool Json = false;  // the result (or the plan) as JSON on stdout
};

struct TMergeOptions {
  std::string GameDir;
  std::string Name;
  bool DryRun = false;
  bool Json = false;
};

int RunSplitCommand(const TSplitOptions& Options);
int RunMergeCommand(const TMergeOptions& Options);
int RunInfoCommand(const std::string& GameDir, bool Verbose, bool Json);

// Runs a run with the terminal's progress line on stderr, Ctrl+C stopping
// it. A stop says "interrupted; " and Interrupted on stderr, a failure its
// Words; each gives its exit code. Nothing when the run ended.
std::optional<int> RunWithProgress(const std::function<void(IFeedback&)>& Run, const char* Interrupted,
                                   const std::function<std::string(const std::exception&)>& Words);

// The temporary files of killed runs that a run removed (Would: would remove),
// one line each on stdout; and as --json gives them.
void PrintLeftovers(const std::vector<TLeftover>& Leftovers, bool Would);
TJson LeftoversJson(const std::vector<TLeftover>& Leftovers);

// The game's build as info and check name it ("1.0 US (HOODLUM), …/gta_sa.exe
// (14383616 bytes)"), or why Brisvane applies the game's own rules.
std::string GameText(const TSlotLimit& Limit);
// The same for --json: the build's key, that text and the executables found.
TJson GameJson(const TSlotLimit& Limit);
// Where the archive slot limit comes from and why ("set by fastman92's limit
// adjuster (...)", "the game's own: ..."), as info, the dry run and check say it.
std::string LimitReasonText(const TSlotLimit& Limit);

}  // namespace brisvane::cli
