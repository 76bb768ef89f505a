#pragma once
// The way back from a split: every entry of a second archive moves back into
// models/gta3.img, the archive's IMG lines leave data/gta.dat and the archive
// file is removed. The game finds every name as before, at every step:
//  1. gta3.img is written anew (a temporary file, made durable, put in place
//     atomically) holding its own entries and then the archive's, in the
//     archive's directory order, so that a name gta3.img already held keeps
//     being found there first;
//  2. only then the IMG lines naming the archive leave gta.dat (the rest of
//     the file stays byte for byte);
//  3. only then the archive file is removed.
// A run stopped anywhere leaves a folder the game loads with every entry in
// an archive it loads; running it again finishes the job.

#include <cstddef>
#include <cstdint>
#include <string>

#include "archive/feedback.h"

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
  std::int32_t Moved = 0;        // entries moved back by this run
  std::size_t LinesRemoved = 0;  // IMG lines taken out of gta.dat
};

// Raises TRunError for a refusal (no such archive, one gta.dat does not
// name, one holding a name the game finds in an archive between the two),
// TIMGError for a file that is held by another program, invalid, would reach
// 2 GiB or fails to be read or written; nothing is changed by a refusal.
TMergeResult RunMerge(const TMergeRequest& Request, IFeedback& Feedback);

}  // namespace brisvane
