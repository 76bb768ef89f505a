#pragma once
// The commands of brisvane-cli that work on a game folder: split (and its
// preview), merge and info. Each returns the process's exit code.

#include <string>
#include <vector>

namespace brisvane::cli {

struct TSplitOptions {
  std::string GameDir;
  std::string Name;
  std::vector<std::string> Kinds;  // "txd", "dff", ...
  bool Verbose = false;
  bool DryRun = false;
};

int RunSplitCommand(const TSplitOptions& Options);
int RunMergeCommand(const std::string& GameDir, const std::string& Name);
int RunInfoCommand(const std::string& GameDir);

}  // namespace brisvane::cli
