#include "window/mainformlogic.h"

#include <algorithm>
#include <exception>
#include <optional>

#include "archive/imgerror.h"
#include "split/archivename.h"
#include "split/gamefolder.h"
#include "split/merge.h"
#include "window/messages_ru.h"

namespace brisvane {

// Marks a run: Browse and Start are off while it lasts, and back on however
// it ends.
class TMainFormLogic::TRunScope {
 public:
  explicit TRunScope(TMainFormLogic& Logic) : FLogic(Logic) {
    FLogic.FRunning = true;
    FLogic.FView.SetRunControlsEnabled(false);
  }
  ~TRunScope() {
    FLogic.FRunning = false;
    FLogic.FView.SetRunControlsEnabled(true);
  }
  TRunScope(const TRunScope&) = delete;
  TRunScope& operator=(const TRunScope&) = delete;

 private:
  TMainFormLogic& FLogic;
};

TMainFormLogic::TMainFormLogic(IMainView& View) : FView(View) {}

void TMainFormLogic::FormCreate() {
  FView.SetStatus(StatusNotFoundRu);
  FView.SetArchiveNameText(DefaultArchiveName);
}

std::string TMainFormLogic::GetPathFolder(const std::string& Prompt) {
  const std::optional<std::string> chosen = FView.ChooseFolder(Prompt);
  if (!chosen || chosen->empty()) return FView.GameFolderText();
  return GamePathFromChoice(*chosen);
}

void TMainFormLogic::Handle(const std::function<void()>& Body) noexcept {
  try {
    try {
      Body();
    } catch (const std::exception& Error) {
      FView.ShowErrorBox(ErrorBoxText(DescribeErrorRu(Error)));
    } catch (...) {
      FView.ShowErrorBox(ErrorBoxText(MsgUnknownErrorRu));
    }
    if (FCloseRequested && !FRunning) {
      FCloseRequested = false;
      FView.CloseWindow();
    }
  } catch (...) {
    // Showing the error failed too (out of memory): nothing sensible is left
    // to do but let the event loop go on.
  }
}

void TMainFormLogic::Browse() {
  Handle([this] { ChooseGameFolder(); });
}

void TMainFormLogic::Start() {
  Handle([this] { SplitArchive(); });
}

void TMainFormLogic::Merge() {
  Handle([this] { MergeArchive(); });
}

void TMainFormLogic::ChooseGameFolder() {
  if (FRunning) return;  // the run keeps the folder it started with
  FGamePath = GetPathFolder(BrowsePromptRu);
  FView.SetStatus(FindSourceArchive(FGamePath) ? StatusFoundRu : StatusNotFoundRu);
  FView.SetGameFolderText(FGamePath);
}

std::string TMainFormLogic::ArchiveName() {
  const std::string typed = FView.ArchiveNameText();
  if (typed.empty()) FView.SetArchiveNameText(ArchiveNameOrDefault(typed));
  return FView.ArchiveNameText();
}

void TMainFormLogic::SplitArchive() {
  if (FRunning) return;  // one run at a time
  if (!FindSourceArchive(FGamePath)) {
    FView.ShowMessageBox(MsgSourceMissingRu);
    return;
  }
  TSplitRequest request;
  request.GamePath = FGamePath;
  request.ArchiveName = ArchiveName();
  request.KindTicked = [this](TFileKind Kind) { return FView.KindTicked(Kind); };

  TSplitResult result;
  if (!RunGuarded([&] { result = RunSplit(request, *this); })) return;

  switch (result.Outcome) {
    case TSplitOutcome::SourceMissing:
      FView.ShowMessageBox(MsgSourceMissingRu);
      break;
    case TSplitOutcome::SourceEmpty:
      FView.SetStatus(StatusSourceEmptyRu);
      FView.ShowMessageBox(MsgSourceEmptyRu);
      break;
    case TSplitOutcome::Done:
      SetProgress(0);
      FView.SetStatus(StatusDoneRu);
      FView.ShowMessageBox(SplitDoneMessageRu(result));
      break;
  }
}

void TMainFormLogic::MergeArchive() {
  if (FRunning) return;  // one run at a time
  if (!FindSourceArchive(FGamePath)) {
    FView.ShowMessageBox(MsgSourceMissingRu);
    return;
  }
  const TMergeRequest request{FGamePath, ArchiveName()};
  TMergeResult result;
  if (!RunGuarded([&] { result = RunMerge(request, *this); })) return;
  switch (result.Outcome) {
    case TMergeOutcome::SourceMissing:
      FView.ShowMessageBox(MsgSourceMissingRu);
      break;
    case TMergeOutcome::Done:
      SetProgress(0);
      FView.SetStatus(StatusDoneRu);
      FView.ShowMessageBox(MergeDoneMessageRu(result));
      break;
  }
}

bool TMainFormLogic::RunGuarded(const std::function<void()>& Work) {
  try {
    TRunScope run(*this);
    Work();
  } catch (const TOperationCancelled&) {
    if (!FExitRequested) throw;
    // Exit was chosen during the run: the run has unwound and kept every
    // file whole; now the program ends.
    FExitRequested = false;
    FView.Quit(0);
    return false;
  }
  return true;
}

void TMainFormLogic::ShowAbout() {
  Handle([this] { FView.ShowAbout(); });
}

void TMainFormLogic::Exit() {
  Handle([this] {
    if (FRunning) {
      // Ending inside the run would leave its files half-written: the run
      // stops at its next pump instead, and Start ends the program.
      FExitRequested = true;
      return;
    }
    FView.Quit(0);
  });
}

bool TMainFormLogic::CloseRequested() {
  if (!FRunning) return true;
  FCloseRequested = true;
  return false;
}

void TMainFormLogic::BeginPhase(TPhase Phase, const std::string& Subject, std::int32_t Total) {
  // The moving loop shows entry i of N as position i of N - 1, so that the
  // bar is full after the last entry; a compaction shows entries copied so
  // far out of all it copies.
  FDoneOffset = Phase == TPhase::Moving ? 1 : 0;
  SetProgressMax(std::max(Total - FDoneOffset, 0));
  FView.SetStatus(PhaseStatusRu(Phase, Subject));
}

void TMainFormLogic::SetDone(std::int32_t Done) {
  const std::int32_t position = Done - FDoneOffset;
  // A step that fills no further pixel costs nothing: thousands of entries
  // move across a bar about a hundred pixels wide.
  const auto fill = [this](std::int32_t p) -> std::int64_t {
    if (FBarMax <= 0) return p > 0 ? 1 : 0;
    return std::int64_t{std::clamp(p, 0, FBarMax)} * FBarWidth / FBarMax;
  };
  if (fill(position) != fill(FBarPosition)) SetProgress(position);
}

void TMainFormLogic::PumpEvents() {
  FView.PumpEvents();
  if (FExitRequested) throw TOperationCancelled();
}

void TMainFormLogic::SetProgressMax(std::int32_t N) {
  FBarMax = N;
  FBarWidth = std::max(FView.ProgressBarWidth(), 1);
  FView.SetProgressMax(N);
  // A position beyond the new maximum shows as a full bar.
  FBarPosition = std::min(FBarPosition, N);
}

void TMainFormLogic::SetProgress(std::int32_t I) {
  FBarPosition = I;
  FView.SetProgress(I);
}

}  // namespace brisvane
