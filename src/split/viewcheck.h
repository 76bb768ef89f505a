#pragma once
// What the game streams before a run and after it, compared with the game's
// model (game/registration.h) over the directories the run plans, before
// anything is written: for every key the entry the game takes, every COL, RRR
// and SCM entry it loads, and the first SCM entry of each name. Entries are
// told apart by where their bytes come from (a file and its slot there before
// the run), whatever archive they end up in.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "archive/imgformat.h"

namespace brisvane {

// Files told apart as the file system tells them (links, letter case).
class TFileKeys {
 public:
  std::size_t Key(const std::string& Path);
  // The path a key was first given for.
  const std::string& Path(std::size_t Key) const { return FPaths.at(Key); }

 private:
  std::vector<std::string> FPaths;
};

// Where an entry's bytes come from: a file's key and its slot in that file before the run.
struct TOrigin {
  std::size_t File = 0;
  std::int32_t Slot = 0;
  bool operator==(const TOrigin&) const = default;
  auto operator<=>(const TOrigin&) const = default;
};

// An archive the game reads, as the run finds or plans it.
struct TViewArchive {
  std::string Name;                      // the game's path, for messages (Windows-1251)
  const std::vector<TDirEntry>* Entries = nullptr;  // null: not read
  std::vector<TOrigin> Origins;          // per entry
};

// The archives as they are: every entry its own origin in File.
TViewArchive AsFound(std::string Name, const std::vector<TDirEntry>* Entries, std::size_t File);

struct TViewChange {
  bool Shown = false;      // false: the game no longer streams it so (hidden, or another entry instead)
  std::string EntryName;   // the entry concerned (Windows-1251)
  std::string Archive;     // the archive it is in: before the run when hidden, after it when shown
  TOrigin Origin;          // the entry concerned
  // Hidden: the entry the game would stream for its key instead, when there is one.
  std::optional<TOrigin> Instead;
  std::string InsteadName;
};

// The first change of what the game streams from Before to After; none when
// there is none. A key the game took from a removed slot (offset 0) may
// change: the runs drop such slots from what they write. A COL, RRR or SCM
// entry of one origin loaded more than once may be loaded fewer times (but
// once at least). Shown entries that Allowed accepts (entries of an archive
// the run registers) do not count; changes that hide something come first.
std::optional<TViewChange> ViewChange(const std::vector<TViewArchive>& Before, const std::vector<TViewArchive>& After,
                                      const std::function<bool(const TOrigin&)>& Allowed = {});

}  // namespace brisvane
