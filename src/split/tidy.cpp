#include "split/tidy.h"

#include <algorithm>
#include <exception>
#include <map>
#include <memory>
#include <optional>

#include "archive/fileops.h"
#include "archive/imglayout.h"
#include "archive/imglayoutwriter.h"
#include "archive/imgreader.h"
#include "archive/paths.h"
#include "archive/tempnames.h"
#include "game/datlines.h"
#include "game/registration.h"
#include "game/streamorder.h"
#include "split/journal.h"
#include "split/merge.h"
#include "split/preamble.h"
#include "split/runerror.h"
#include "split/viewcheck.h"

namespace brisvane {

namespace {

// What the game streams otherwise than the archive looks, which a new layout mends.
bool NeedsTidy(const TArchiveCheck& check) {
  if (check.State != TArchiveState::Ok || !check.Streaming) return false;
  return !check.Streaming->Broken.empty() || !check.Streaming->HeldBetween.empty() || check.RemovedSlots > 0 ||
         check.Room.Unreferenced > 0;
}

// Whether the request names this archive: by its file's name or by the game's path of it.
bool Named(const TGameArchive& archive, const std::string& wanted) {
  if (wanted.empty()) return true;
  if (archive.Path && CompareNames(FileNamePart(*archive.Path), wanted) == 0) return true;
  return ImgPathKey(archive.Name) == ImgPathKey(wanted);
}

// A stopped split or merge is settled by what its archives are (its journal
// or record knows them by their directories): a tidy that rewrote them first
// would leave it unable to.
void RefuseStoppedRuns(const std::string& gamePath) {
  for (const TStoppedSplit& split : StoppedSplits(gamePath)) {
    if (!split.Held) throw TRunError(TRunErrorKind::TidyAfterSplit, split.Archive, TRunAction::Tidy);
  }
  for (const std::string& archive : UnfinishedMerges(gamePath))
    throw TRunError(TRunErrorKind::TidyAfterMerge, archive, TRunAction::Tidy);
}

// An archive to write anew: its reader (held exclusively by the run), and
// what it becomes.
struct TRewrite {
  std::size_t Slot = 0;
  std::unique_ptr<TIMGReader> Reader;
  std::vector<TLayoutItem> Items;  // in the new order, each with its data's place in the old file
  std::vector<TDirEntry> LaidOut;  // the new directory
  std::vector<TOrigin> Origins;    // per new entry: its slot in the old file
};

struct TSession {
  TTidyPlan Plan;
  std::vector<TRewrite> Rewrites;
};

// The check, the archives to rewrite held exclusively, their new layouts
// and the refusals: everything but the writing. The plan and the run share it.
TSession Prepare(const TTidyRequest& request, std::vector<TLeftover> leftovers) {
  TSession session;
  TTidyPlan& plan = session.Plan;
  plan.Leftovers = std::move(leftovers);
  if (!FindGameSource(request.GamePath, TRunAction::Tidy)) return session;
  plan.Outcome = TTidyOutcome::Done;
  RefuseStoppedRuns(request.GamePath);
  TGameCheck game = CheckGame(request.GamePath);
  bool named = false;
  for (std::size_t a = 0; a < game.Archives.size(); ++a) {
    const TGameArchive& archive = game.Archives[a];
    if (!archive.Registers || !Named(archive, request.Archive)) continue;
    named = true;
    const TArchiveCheck& check = game.Checks[a];
    // One that could not be read (another program holds it, the disk fails): nothing is done.
    if (check.State == TArchiveState::Unreadable && check.Failure) std::rethrow_exception(check.Failure);
    TTidyArchive entry;
    entry.Slot = a;
    entry.Name = archive.Name;
    entry.Path = archive.Path.value_or("");
    entry.State = check.State;
    entry.Error = check.Error;
    entry.Rewritten = NeedsTidy(check);
    if (check.Streaming) {
      entry.BrokenLinks = static_cast<std::int64_t>(check.Streaming->Broken.size());
      entry.HeldBetween = static_cast<std::int64_t>(check.Streaming->HeldBetween.size());
    }
    entry.RemovedSlots = check.RemovedSlots;
    entry.GapBytes = check.Room.Unreferenced;
    entry.BytesBefore = check.Bytes;
    entry.BytesAfter = check.Bytes;
    plan.Archives.push_back(std::move(entry));
  }
  if (!named) throw TRunError(TRunErrorKind::NoSuchArchive, request.Archive, TRunAction::Tidy);

  // Each archive to rewrite held from here on, so that no other program
  // changes it before it is replaced; its directory as the run holds it.
  std::vector<const std::vector<TDirEntry>*> before = game.Registered;
  for (const TTidyArchive& entry : plan.Archives) {
    if (!entry.Rewritten) continue;
    TRewrite rewrite;
    rewrite.Slot = entry.Slot;
    rewrite.Reader = std::make_unique<TIMGReader>(entry.Path, THold::Exclusive);
    before[entry.Slot] = &rewrite.Reader->Entries();
    session.Rewrites.push_back(std::move(rewrite));
  }

  // The new layouts: removed slots (no entries) dropped, then the game's order.
  std::vector<std::vector<TDirEntry>> kept(game.Archives.size());
  std::vector<std::vector<std::int32_t>> keptSlots(game.Archives.size());
  std::vector<const std::vector<TDirEntry>*> cleaned = before;
  for (const TRewrite& rewrite : session.Rewrites) {
    const std::vector<TDirEntry>& entries = rewrite.Reader->Entries();
    for (std::size_t i = 0; i < entries.size(); ++i) {
      if (IsRemoved(entries[i])) continue;
      kept[rewrite.Slot].push_back(entries[i]);
      keptSlots[rewrite.Slot].push_back(static_cast<std::int32_t>(i));
    }
    cleaned[rewrite.Slot] = &kept[rewrite.Slot];
  }
  std::vector<const std::vector<TDirEntry>*> after = cleaned;
  for (TRewrite& rewrite : session.Rewrites) {
    const std::vector<TDirEntry>& entries = kept[rewrite.Slot];
    const std::vector<std::int32_t> order =
        StreamingOrder(cleaned, rewrite.Slot, std::vector<std::int32_t>(entries.size(), 0));
    std::vector<TDirEntry> inOrder;
    for (const std::int32_t i : order) {
      inOrder.push_back(entries[static_cast<std::size_t>(i)]);
      const std::int32_t slot = keptSlots[rewrite.Slot][static_cast<std::size_t>(i)];
      rewrite.Items.push_back(TLayoutItem::Of(*rewrite.Reader, slot));
      rewrite.Origins.push_back({rewrite.Slot, slot});
    }
    rewrite.LaidOut = LayOut(std::move(inOrder), rewrite.Reader->FileName(), TIMGOperation::Rebuild);
    after[rewrite.Slot] = &rewrite.LaidOut;
  }

  // What the game streams for every name stays as it is (a key a removed
  // slot held excepted): the new layouts mend the links, nothing else.
  std::vector<TViewArchive> beforeView, afterView;
  for (std::size_t a = 0; a < game.Archives.size(); ++a) {
    beforeView.push_back(AsFound(game.Archives[a].Name, before[a], a));
    afterView.push_back(AsFound(game.Archives[a].Name, after[a], a));
  }
  for (const TRewrite& rewrite : session.Rewrites) {
    std::vector<TOrigin>& origins = afterView[rewrite.Slot].Origins;
    for (std::size_t i = 0; i < rewrite.Origins.size(); ++i) origins[i] = {rewrite.Slot, rewrite.Origins[i].Slot};
  }
  if (const std::optional<TViewChange> change = ViewChange(beforeView, afterView))
    throw TRunError(TRunErrorKind::TidyWouldChange, change->EntryName, TRunAction::Tidy, change->Archive);

  // Room for the copies: each folder holds its archives' new copies besides
  // the old files until the run is done.
  std::map<std::string, std::int64_t> needed;
  for (const TRewrite& rewrite : session.Rewrites) {
    const std::int64_t bytes = LaidOutSectors(rewrite.LaidOut) * SectorSize;
    for (TTidyArchive& entry : plan.Archives) {
      if (entry.Slot == rewrite.Slot) entry.BytesAfter = bytes;
    }
    plan.BytesWritten += bytes;
    needed[FolderPart(rewrite.Reader->FileName())] += bytes;
  }
  for (const auto& [folder, bytes] : needed) {
    if (FreeSpace(folder) < bytes)
      throw TRunError(TRunErrorKind::NoRoomOnDisk, folder, TRunAction::Tidy, std::to_string(bytes));
  }
  return session;
}

// Puts back the archives a failed or stopped run replaced, the last first.
// Raises TRunError UndoFailed, the failure nested, where one cannot be.
void TakeBack(std::vector<TWrittenArchive>& committed) {
  for (auto it = committed.rbegin(); it != committed.rend(); ++it) {
    try {
      it->Restore();
    } catch (const std::exception&) {
      std::throw_with_nested(TRunError(TRunErrorKind::UndoFailed, it->TargetPath(), TRunAction::Tidy));
    }
  }
}

}  // namespace

std::int64_t TTidyPlan::Rewritten() const noexcept {
  return std::count_if(Archives.begin(), Archives.end(), [](const TTidyArchive& a) { return a.Rewritten; });
}

std::int64_t TTidyResult::Rewritten() const noexcept {
  return std::count_if(Archives.begin(), Archives.end(), [](const TTidyArchive& a) { return a.Rewritten; });
}

TTidyPlan PlanTidy(const TTidyRequest& Request) {
  std::vector<TLeftover> leftovers;
  for (TLeftover& leftover : FindLeftovers(Request.GamePath)) {
    if (!leftover.Held) leftovers.push_back(std::move(leftover));
  }
  return Prepare(Request, std::move(leftovers)).Plan;
}

TTidyResult RunTidy(const TTidyRequest& Request, IFeedback& Feedback) {
  TTidyResult result;
  if (!FindGameSource(Request.GamePath, TRunAction::Tidy)) return result;
  RefuseStoppedRuns(Request.GamePath);  // before the leftovers go
  TSession session = Prepare(Request, RemoveLeftovers(Request.GamePath));
  result.Outcome = session.Plan.Outcome;
  result.Archives = session.Plan.Archives;
  result.Leftovers = session.Plan.Leftovers;
  std::vector<std::string> paths;
  for (const TRewrite& rewrite : session.Rewrites) paths.push_back(rewrite.Reader->FileName());
  const TReadOnlyFiles readOnly(paths);

  std::vector<TWrittenArchive> committed;
  try {
    for (TRewrite& rewrite : session.Rewrites) {
      const std::string path = rewrite.Reader->FileName();
      TWrittenArchive copy = TLayoutWriter(path, RebuildTemporaryPrefix)
                                 .Write(rewrite.Items, Feedback, TPhase::Tidying, FileNamePart(path));
      copy.StartWriteback();
      copy.Finish();
      Feedback.PumpEvents();
      rewrite.Reader->Close();  // Windows replaces no open file
      committed.push_back(std::move(copy));
      try {
        committed.back().CommitOver(true);
      } catch (...) {
        if (!committed.back().Committed()) committed.pop_back();  // nothing of it to put back
        throw;
      }
      Feedback.PumpEvents();
    }
  } catch (...) {
    TakeBack(committed);
    throw;
  }
  // Done: the kept old files go. Should a removal fail, the tidy is done all
  // the same and the failure is reported; the file left is a leftover the
  // next run removes first.
  std::exception_ptr notRemoved;
  for (TWrittenArchive& archive : committed) {
    try {
      archive.Drop();
    } catch (...) {
      if (!notRemoved) notRemoved = std::current_exception();
    }
  }
  if (notRemoved) std::rethrow_exception(notRemoved);
  result.StopCameTooLate = StopAskedFor(Feedback);
  return result;
}

}  // namespace brisvane
