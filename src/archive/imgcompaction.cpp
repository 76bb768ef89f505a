#include "archive/imgcompaction.h"

#include <exception>
#include <stdexcept>
#include <utility>

#include "archive/paths.h"
#include "archive/tempnames.h"

namespace brisvane {

TCompaction::TCompaction(TIMGReader& Archive) : FArchive(Archive) {
  // Another opener of a shared file could still read it when it is replaced
  // (and Windows would refuse the replacement).
  if (Archive.FMode == TOpenMode::Read) {
    throw std::logic_error("TCompaction: '" + Archive.FileName() + "' is held for shared reading only");
  }
}

std::vector<TLayoutItem> TCompaction::LiveOrder(TIMGReader& Archive) {
  std::vector<TLayoutItem> order;
  const std::vector<TDirEntry>& entries = Archive.Entries();
  order.reserve(entries.size());
  for (const TDirEntry& entry : entries) {
    if (!IsRemoved(entry)) order.push_back({&Archive, entry});
  }
  return order;
}

TWrittenArchive TCompaction::Write(IFeedback& Feedback) {
  return Write(LiveOrder(FArchive), Feedback, TPhase::Compacting, FileNamePart(FArchive.FileName()));
}

TWrittenArchive TCompaction::Write(const std::vector<TLayoutItem>& Order, IFeedback& Feedback, TPhase Phase,
                                   const std::string& Subject) {
  FArchive.Stream();  // a closed archive is a caller's mistake
  // The temporary file goes beside the file the archive's name leads to (the
  // current folder when the name has no folder part).
  TWrittenArchive copy = TLayoutWriter(FArchive.FileName(), RebuildTemporaryPrefix).Write(Order, Feedback, Phase, Subject);
  copy.StartWriteback();
  return copy;
}

void TCompaction::PutInPlace(TWrittenArchive& Copy, bool& Replaced) {
  Replaced = false;
  if (Copy.FCommit != TWrittenArchive::TCommit::None) {
    throw std::logic_error("TCompaction::PutInPlace: the copy was put in place already");
  }
  FArchive.Stream();  // an archive closed meanwhile is a caller's mistake
  try {
    Copy.Finish();
    // The stream is closed before the file is replaced (Windows cannot
    // replace an open file); the archive's header needs no writing back, the
    // copy holds the directory the archive is to have.
    FArchive.CloseStream();
    Copy.CommitOver(false);
  } catch (...) {
    const std::exception_ptr failure = std::current_exception();
    Replaced = Copy.Committed();
    // When the copy took the archive's place after all (only making that
    // durable failed) the archive holds it; else the old file is reopened.
    try {
      if (Replaced) {
        FArchive.Reopen(std::move(Copy.FEntries));
      } else if (!FArchive.IsOpen()) {
        FArchive.FStream.reset();
        FArchive.FStream = std::make_unique<TAPIFileStream>(FArchive.FFileName, FArchive.FMode);
      }
    } catch (...) {
      // The archive stays closed; the first failure is the one to report.
    }
    std::rethrow_exception(failure);
  }
  Replaced = true;
  FArchive.Reopen(std::move(Copy.FEntries));
}

void TCompaction::Rebuild(IFeedback& Feedback) {
  bool replaced = false;
  Rebuild(Feedback, replaced);
}

void TCompaction::Rebuild(IFeedback& Feedback, bool& Replaced) {
  Replaced = false;
  TWrittenArchive copy = Write(Feedback);
  // A stop while the copy goes to disk is still honoured.
  copy.Finish();
  Feedback.PumpEvents();
  PutInPlace(copy, Replaced);
}

}  // namespace brisvane
