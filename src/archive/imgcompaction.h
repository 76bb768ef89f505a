#pragma once
// The compaction: an archive rewritten packed, in the order its caller gives
// (by default its live slots in directory order), by the layout writer into
// a new file that then takes the archive's place atomically.

#include <string>
#include <vector>

#include "archive/feedback.h"
#include "archive/imglayoutwriter.h"
#include "archive/imgreader.h"

namespace brisvane {

class TCompaction {
 public:
  // Archive: held exclusively (a writer, or a reader with THold::Exclusive);
  // the compaction replaces its file and reopens it.
  explicit TCompaction(TIMGReader& Archive);

  // Archive's live slots (Offset not 0; removals a writer holds in memory
  // count) in directory order, as a compaction writes them by default.
  static std::vector<TLayoutItem> LiveOrder(TIMGReader& Archive);

  // Writes the compacted copy beside the archive (a temporary file named
  // RebuildTemporaryPrefix..., the phase Compacting with the archive's file
  // name) and starts its write to disk. The archive stays as it was.
  TWrittenArchive Write(IFeedback& Feedback);
  // The same with entries in the order given (from this archive or any other
  // open one), reported as Phase with Subject.
  TWrittenArchive Write(const std::vector<TLayoutItem>& Order, IFeedback& Feedback, TPhase Phase,
                        const std::string& Subject);
  // Makes Copy durable and puts it in the archive's place in one atomic step
  // (keeping the file's permissions, and a symbolic link to it); the archive
  // then holds Copy's directory, open. Replaced tells, also when it raises,
  // whether the copy took the archive's place: before that the archive is
  // as it was, open again; after it only making it durable, or reopening,
  // can have failed.
  void PutInPlace(TWrittenArchive& Copy, bool& Replaced);

  // Write and PutInPlace in one: the archive compacted. Feedback is pumped
  // once more after the copy's flush, before its rename: a stop up to then
  // leaves the archive as it was.
  void Rebuild(IFeedback& Feedback);
  void Rebuild(IFeedback& Feedback, bool& Replaced);

 private:
  TIMGReader& FArchive;
};

}  // namespace brisvane
