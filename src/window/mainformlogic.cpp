#include "window/mainformlogic.h"

#include <algorithm>
#include <exception>
#include <optional>
#include <utility>

#include "archive/imgerror.h"
#include "split/archivename.h"
#include "split/gamefolder.h"
#include "split/merge.h"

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

TMainFormLogic::TMainFormLogic(IMainView& View, ISettingsStore& Settings, const char* LanguageOverride)
    : FView(View), FSettings(Settings) {
  if (LanguageOverride != nullptr) FLanguageOverride = LanguageOverride;
}

void TMainFormLogic::FormCreate() {
  FLanguage = StartLanguage(FLanguageOverride ? FLanguageOverride->c_str() : nullptr, FSettings,
                            FView.SystemLanguage());
  FView.ApplyLanguage(FLanguage);
  SetStatus(TMsg::StatusNotFound);
  FView.SetArchiveNameText(DefaultArchiveName);
}

void TMainFormLogic::ChooseLanguage(TLanguage Language) {
  Handle([this, Language] {
    FLanguage = Language;
    FSettings.Write(LanguageSetting, LanguageCode(Language));
    FView.ApplyLanguage(Language);
    SetStatus(FStatus, FStatusSubject);
  });
}

void TMainFormLogic::SetStatus(TMsg Key, std::string Subject) {
  FStatus = Key;
  FStatusSubject = std::move(Subject);
  FView.SetStatus(Messages().Format(Key, {FStatusSubject}));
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
      FView.ShowErrorBox(ErrorBoxText(Messages().DescribeError(Error)));
    } catch (...) {
      FView.ShowErrorBox(ErrorBoxText(Messages().Text(TMsg::UnknownError)));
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
  FGamePath = GetPathFolder(Messages().Text(TMsg::BrowsePrompt));
  SetStatus(FindSourceArchive(FGamePath) ? TMsg::StatusFound : TMsg::StatusNotFound);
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
    FView.ShowMessageBox(Messages().Text(TMsg::SourceMissing));
    return;
  }
  TSplitRequest request;
  request.GamePath = FGamePath;
  request.ArchiveName = ArchiveName();
  request.KindTicked = [this](TFileKind Kind) { return FView.KindTicked(Kind); };

  TSplitResult result;
  if (!RunGuarded([&] { result = RunSplit(request, *this); }, TMsg::SplitStopped)) return;

  switch (result.Outcome) {
    case TSplitOutcome::SourceMissing:
      FView.ShowMessageBox(Messages().Text(TMsg::SourceMissing));
      break;
    case TSplitOutcome::SourceEmpty:
      SetStatus(TMsg::StatusSourceEmpty);
      FView.ShowMessageBox(Messages().Text(TMsg::SourceEmpty));
      break;
    case TSplitOutcome::Done:
      SetProgress(0);
      SetStatus(TMsg::StatusDone);
      FView.ShowMessageBox(Messages().SplitDone(result));
      break;
  }
}

void TMainFormLogic::MergeArchive() {
  if (FRunning) return;  // one run at a time
  if (!FindSourceArchive(FGamePath)) {
    FView.ShowMessageBox(Messages().Text(TMsg::SourceMissing));
    return;
  }
  const TMergeRequest request{FGamePath, ArchiveName()};
  TMergeResult result;
  if (!RunGuarded([&] { result = RunMerge(request, *this); }, TMsg::MergeStopped)) return;
  switch (result.Outcome) {
    case TMergeOutcome::SourceMissing:
      FView.ShowMessageBox(Messages().Text(TMsg::SourceMissing));
      break;
    case TMergeOutcome::Done:
      SetProgress(0);
      SetStatus(TMsg::StatusDone);
      FView.ShowMessageBox(Messages().MergeDone(result));
      break;
  }
}

bool TMainFormLogic::RunGuarded(const std::function<void()>& Work, TMsg Stopped) {
  try {
    TRunScope run(*this);
    Work();
  } catch (const TOperationCancelled&) {
    if (!FExitRequested) throw;
    // Exit was chosen during the run: the run has unwound and taken back
    // what it did; the user is told so, and the program ends.
    FExitRequested = false;
    FView.ShowMessageBox(Messages().Text(Stopped));
    FView.Quit(0);
    return false;
  } catch (const std::exception& Error) {
    if (!FExitRequested) throw;
    // Stopped, but it could not take everything back: that is said, and the program ends all the same.
    FExitRequested = false;
    FView.ShowErrorBox(ErrorBoxText(Messages().DescribeError(Error)));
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
  switch (Phase) {
    case TPhase::Moving: SetStatus(TMsg::StatusCreating, Subject); break;
    case TPhase::Compacting: SetStatus(TMsg::StatusRebuilding, Subject); break;
    case TPhase::Merging: SetStatus(TMsg::StatusMerging, Subject); break;
  }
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
