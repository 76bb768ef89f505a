#pragma once
// Temporary files of this program that a run ended by force (killed, a
// power cut) left behind: the compaction's new copy of an archive, a new
// gta.dat, a new archive or a merge's record not yet in place, the old
// version of an archive a run replaced and kept to take back. A run holds
// each of its temporary files locked for as long as the file lives, so one
// that no running program holds is left over. The next split or merge
// removes those (and says so); info lists them.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "archive/ownfiles.h"

namespace brisvane {

// The folders a run creates files in: Models (the new archive, a merge's
// record) and the folder of each of Replaced (gta3.img, gta.dat), where its
// new version is written beside the file a link leads to ("." for a file
// without a folder part), each once (SameFile), in that order.
std::vector<std::string> WrittenFolders(const std::optional<std::string>& Models,
                                        const std::vector<std::string>& Replaced);

struct TLeftover {
  std::string Path;
  std::int64_t Bytes = 0;
  bool Held = false;  // a running program holds it: it is no leftover (yet)
};

// The temporary files of this program's naming in the game's models and
// data folders, and beside the files gta3.img and gta.dat lead to, in path
// order: those a running program holds (Held), and those that hold what
// this program writes there. A file an IMG line of gta.dat or default.dat
// names (read by the game or not), or one that holds anything else, is the
// user's and no leftover. Only reads (a file is opened for reading to learn
// whether a running program holds it, and to read its start).
std::vector<TLeftover> FindLeftovers(const std::string& GamePath);

// Removes the files FindLeftovers finds that no running program holds, and
// gives them. Raises TIMGError when one cannot be opened or removed.
std::vector<TLeftover> RemoveLeftovers(const std::string& GamePath);

// What became of a stopped split into an archive before a run of it.
enum class TSettled {
  None,      // there was none
  TookBack,  // it had not replaced gta3.img: taken back
  Finished,  // it had: its kept old archive removed
};
struct TSettledSplit {
  TSettled State = TSettled::None;
  std::vector<TLeftover> Leftovers;  // the temporary files killed runs left, removed with it
};
// Settles the stopped split into ArchiveName (UTF-8; empty: the default
// name) that a journal in the game's models folder tells of: taken back, or
// finished when gta3.img was replaced already; then the temporary files of
// killed runs are removed (split/leftovers.h), and last the journal. A split
// running now (its journal held) is left alone. Raises TIMGError (or
// TRunError UndoFailed) where a file cannot be changed; the journal then
// stays for the next run, which settles it again.
TSettledSplit SettleStoppedSplit(const std::string& GamePath, const std::string& ArchiveName);

}  // namespace brisvane
