#pragma once
// brisvane-cli tidy GAME_DIR: every archive the game loads that it streams
// otherwise than it looks, laid out afresh (split/tidy.h), or with DryRun
// what that would do; in text or as JSON (docs/json.md). Returns the exit code.

#include <string>

namespace brisvane::cli {

struct TTidyOptions {
  std::string GameDir;
  std::string Archive;  // --archive: only this one (its file name or the game's path of it)
  bool DryRun = false;
  bool Json = false;
};

int RunTidyCommand(const TTidyOptions& Options);

}  // namespace brisvane::cli
