#pragma once
// The way back from a split: every entry of a second archive moves back into
// models/gta3.img, the archive's IMG lines leave data/gta.dat and the archive
// file is removed. Everything that can refuse it is checked before anything
// is written: the archive must be one gta.dat names (and default.dat does
// not), gta3.img must stay below 2 GiB, and the game must stream afterwards
// every entry it streams today, from the same bytes, and none it does not
// stream today (worked out from the plan with the game's model). Then:
//  0. a record beside the archive ("NAME.brisvane-merge") says, durably, that
//     the merge is under way and what gta3.img will hold when it is done;
//  1. gta3.img is written anew (a temporary file, made durable, put in place
//     atomically) holding its own entries and then the archive's, so that a
//     name gta3.img already held keeps being found there first: the entries
//     the game registers first, each group in its directory order, those it
//     holds already after all of them, each entry's data where the one
//     before it ends (game/streamorder.h);
//  2. only then the IMG lines naming the archive leave gta.dat (every other
//     byte of it stays);
//  3. only then the archive file is removed, and then the record.
// A merge that fails or is stopped before step 1 is done changes nothing (the
// record goes again). One that fails later, or is killed anywhere, leaves a
// folder the game loads as before, and running it again finishes the job:
// only where the record says a merge was under way does a rerun take the
// archive's entries as merged already.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "archive/feedback.h"
#include "split/leftovers.h"

namespace brisvane {

struct TMergeRequest {
  std::string GamePath;     // as stored from the folder choice
  std::string ArchiveName;  // UTF-8; empty means DefaultArchiveName
};

enum class TMergeOutcome { Done, SourceMissing };

struct TMergeResult {
  TMergeOutcome Outcome = TMergeOutcome::SourceMissing;
  std::string ArchiveName;  // the name used
  std::string SourcePath;   // gta3.img as found
  std::string ArchivePath;  // the archive merged back (now removed)
  std::int32_t SourceSectors = 0;
  std::int32_t Moved = 0;        // entries of the archive now in gta3.img
  std::size_t LinesRemoved = 0;  // IMG lines taken out of gta.dat
  bool Resumed = false;          // an earlier merge had moved them; this run finished it
  std::vector<TLeftover> Leftovers;  // temporary files of killed runs, removed first
  // Mod Loader's loose files of the six kinds, which override the entries of
  // their names in every archive (0 without Mod Loader).
  std::int64_t ModLoaderFiles = 0;
  // A stop was asked for once gta3.img was being replaced: too late, the
  // merge was completed.
  bool StopCameTooLate = false;
  // A split into the archive that was stopped, settled first: taken back
  // (when that left no archive gta.dat names, nothing else was done), or
  // finished.
  TSettled StoppedSplit = TSettled::None;
  bool OnlyStoppedSplit = false;  // taking it back was all there was to do
};

// Raises TRunError for a refusal (a folder of another edition or game, no
// such archive, one gta.dat does not name, one default.dat names, one Mod
// Loader replaces, a merge that would change what the game loads; nothing
// is changed), TIMGError for a file that is held by another
// program, invalid, would reach 2 GiB or fails to be read or written before
// gta3.img took the entries (nothing is changed), and TRunError
// MergeUnfinished, with the failure nested, for one after that.
TMergeResult RunMerge(const TMergeRequest& Request, IFeedback& Feedback);

// The archives (file names, UTF-8) whose merge a record in the models folder
// says is under way, in name order. Only reads.
std::vector<std::string> UnfinishedMerges(const std::string& GamePath);

// What RunMerge would do, worked out by the same rules (and refusing what it
// refuses, with the same errors) without writing anything, so that a window
// can say it before it asks to go on.
struct TMergePlan {
  TMergeOutcome Outcome = TMergeOutcome::SourceMissing;
  std::string ArchiveName;  // the name used
  std::string SourcePath;   // gta3.img as found
  std::string ArchivePath;  // the archive merged back
  std::int32_t Entries = 0;  // the archive's entries gta3.img takes (RunMerge's Moved)
  // An earlier merge, stopped, took them into gta3.img already: only its
  // lines of gta.dat and its files are left to go (RunMerge's Resumed).
  bool AlreadyBack = false;
  std::vector<std::string> Lines;    // the IMG lines that leave gta.dat, as written (Windows-1251)
  std::vector<std::string> Removed;  // the files removed: the archive, an earlier merge's record
  // A split into the archive was stopped before it replaced gta3.img: the
  // way back takes it back first, and goes on only when gta.dat still names
  // the archive then. Nothing else is planned.
  bool StoppedSplitFirst = false;
};

TMergePlan PlanMerge(const TMergeRequest& Request);

}  // namespace brisvane
