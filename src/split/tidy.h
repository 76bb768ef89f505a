#pragma once
// Tidy: every archive the game loads that it streams otherwise than it
// looks (a broken link, an entry held twice between linked entries, a gap,
// a removed slot) is laid out afresh as the game streams it
// (game/streamorder.h): the entries the game registers first, in directory
// order, those it holds already after them, each entry's data where the one
// before it ends. Every entry keeps its name and bytes, and the game finds
// for every name what it finds today (checked with the game's model before
// anything is written), but through links that hold: removed slots, which
// hold no entry, are dropped. An archive the game does not read as one of
// version 2 (fastman92's enhanced format, version 1, not valid) is left as
// it is and named.
//
// Refused before anything is written: a folder of another edition, an
// archive another program holds, less room on a disk than the new copies
// take. Then, archive by archive, a copy is written beside it (a temporary
// file, flushed) and put in its place atomically, the old file kept under a
// second name; once every archive is done the kept files go. A run that
// fails or is stopped puts every archive it replaced back. A killed one
// leaves each archive as it was or tidied (the game finds the same either
// way) and temporary files, which the next run removes before it tidies
// what is left.

#include <cstdint>
#include <string>
#include <vector>

#include "archive/feedback.h"
#include "game/gamecheck.h"
#include "split/leftovers.h"

namespace brisvane {

struct TTidyRequest {
  std::string GamePath;
  // Only this archive: its file name or the game's path of it (ASCII letter
  // case aside); empty for every archive the game loads.
  std::string Archive;
};

enum class TTidyOutcome { Done, SourceMissing };

// What a tidy does, or did, with one archive of the game's list.
struct TTidyArchive {
  std::size_t Slot = 0;  // its place in the game's list, from 0
  std::string Name;      // the game's path (Windows-1251)
  std::string Path;      // its file, when there is one
  TArchiveState State = TArchiveState::Missing;
  std::string Error;  // Enhanced, Version1, Invalid: why it is left as it is (the library's message)
  // Rewritten: it has something to mend and is (or was) laid out afresh.
  bool Rewritten = false;
  // What it held that the game streams otherwise, and what the rewrite gives back.
  std::int64_t BrokenLinks = 0;
  std::int64_t HeldBetween = 0;
  std::int64_t RemovedSlots = 0;
  std::int64_t GapBytes = 0;
  std::int64_t BytesBefore = 0;
  std::int64_t BytesAfter = 0;  // Rewritten: its size laid out afresh
};

struct TTidyPlan {
  TTidyOutcome Outcome = TTidyOutcome::SourceMissing;
  // The archives the game registers, in slot order (those the request names when it names one).
  std::vector<TTidyArchive> Archives;
  std::vector<TLeftover> Leftovers;  // temporary files of killed runs, which the run removes first
  // The bytes the run writes (the copies), and per folder the room it needs.
  std::int64_t BytesWritten = 0;
  std::int64_t Rewritten() const noexcept;
};

struct TTidyResult {
  TTidyOutcome Outcome = TTidyOutcome::SourceMissing;
  std::vector<TTidyArchive> Archives;  // as the plan, with the sizes written
  std::vector<TLeftover> Leftovers;    // temporary files of killed runs, removed first
  // A stop was asked for while the kept old files were being removed: too
  // late, the tidy was complete.
  bool StopCameTooLate = false;
  std::int64_t Rewritten() const noexcept;
};

// What RunTidy would do, by the same rules and refusing what it refuses,
// without writing anything.
TTidyPlan PlanTidy(const TTidyRequest& Request);

// Raises TRunError for a refusal (another edition or game, no archive of
// the name asked for, no room on a disk: nothing is changed), TIMGError for
// an archive the game loads that another program holds or that cannot be
// read (nothing is changed), one that cannot be written
// (every archive already replaced is put back), TOperationCancelled for a
// stop (likewise), and TRunError UndoFailed, the failure nested, where an
// archive could not be put back. A kept old file that cannot be removed once
// every archive is tidied raises its TIMGError: the tidy is done, and the
// next run removes the file.
TTidyResult RunTidy(const TTidyRequest& Request, IFeedback& Feedback);

}  // namespace brisvane
