#include "ui/mainformlogic.h"

#include <algorithm>
#include <array>
#include <exception>
#include <filesystem>
#include <optional>
#include <string_view>
#include <utility>

#include "archive/feedback.h"
#include "archive/fileops.h"
#include "archive/imgerror.h"
#include "archive/imgformat.h"
#include "game/archivenames.h"
#include "game/edition.h"
#include "game/folder.h"
#include "game/gamecheck.h"
#include "game/handedover.h"
#include "game/gamebuild.h"
#include "game/limitadjuster.h"
#include "split/journal.h"
#include "split/merge.h"
#include "split/preamble.h"
#include "split/runerror.h"
#include "split/split.h"
#include "split/tidy.h"

namespace brisvane {

namespace {

using TTicked = std::array<bool, FileKindCount>;

std::filesystem::path PathOf(const std::string& utf8) {
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

// "txd,dff": the extensions without their dots, in the check boxes' order.
std::string KindsText(const TTicked& ticked) {
  std::string text;
  for (std::size_t k = 0; k < ticked.size(); ++k) {
    if (!ticked[k]) continue;
    if (!text.empty()) text += ',';
    text += KindExtensions[k] + 1;
  }
  return text;
}

// The kinds of such a text (letter case aside); nothing when a part names no kind.
std::optional<TTicked> KindsOfText(std::string_view text) {
  TTicked ticked{};
  while (!text.empty()) {
    const std::size_t comma = text.find(',');
    const int kind = KindNamed(text.substr(0, comma));
    if (kind < 0) return std::nullopt;
    ticked[static_cast<std::size_t>(kind)] = true;
    text = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 1);
    if (comma != std::string_view::npos && text.empty()) return std::nullopt;  // a trailing comma
  }
  return ticked;
}

// What the status bar says of a folder. One the system cannot look into (an
// I/O error, access denied) reads as a game not found; a run there says why.
TMsg FolderStatus(const std::string& gamePath) {
  try {
    switch (DetectEdition(gamePath)) {
      case TEdition::DefinitiveEdition: return TMsg::StatusDefinitiveEdition;
      case TEdition::ViceCity: return TMsg::StatusViceCity;
      case TEdition::Gta3: return TMsg::StatusGta3;
      case TEdition::SanAndreas: break;
    }
    return FindSourceArchive(gamePath) ? TMsg::StatusFound : TMsg::StatusNotFound;
  } catch (const TIMGError&) {
    return TMsg::StatusNotFound;
  }
}

// The whole reason of a status line, for those that give one.
std::optional<TMsg> TipOf(TMsg status) {
  switch (status) {
    case TMsg::StatusDefinitiveEdition: return TMsg::TipDefinitiveEdition;
    case TMsg::StatusViceCity: return TMsg::TipViceCity;
    case TMsg::StatusGta3: return TMsg::TipGta3;
    case TMsg::StatusFoundAbove: return TMsg::TipFoundAbove;
    case TMsg::StatusFoundBuild: return TMsg::GameLine;
    case TMsg::StatusSplitStopped: return TMsg::TipSplitStopped;
    case TMsg::StatusSplitUntidy: return TMsg::TipSplitUntidy;
    default: return std::nullopt;
  }
}

bool FoundGame(TMsg status) { return status == TMsg::StatusFound || status == TMsg::StatusFoundBuild; }

}  // namespace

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

// What a run reports, handed to the window's behaviour.
class TMainFormLogic::TRunFeedback final : public IFeedback {
 public:
  explicit TRunFeedback(TMainFormLogic& Logic) : FLogic(Logic) {}
  void BeginPhase(TPhase Phase, const std::string& Subject, std::int32_t Total) override {
    FLogic.BeginPhase(Phase, Subject, Total);
  }
  void SetDone(std::int32_t Done) override { FLogic.SetDone(Done); }
  void PumpEvents() override { FLogic.PumpEvents(); }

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
  RestoreChoices();
}

void TMainFormLogic::RestoreChoices() {
  if (const std::optional<std::string> kinds = FSettings.Read(KindsSetting)) {
    if (const std::optional<TTicked> ticked = KindsOfText(*kinds)) {
      for (int k = 0; k < FileKindCount; ++k)
        FView.SetKindTicked(static_cast<TFileKind>(k), (*ticked)[static_cast<std::size_t>(k)]);
    }
  }
  const std::optional<std::string> folder = FSettings.Read(GameFolderSetting);
  // Only an absolute path was kept: anything else is no folder of ours.
  if (!folder || folder->empty() || folder->find('\0') != std::string::npos || !PathOf(*folder).is_absolute()) return;
  // A folder that has gone since only reads as a game not found.
  FGamePath = *folder;
  ShowFolderStatus();
  FView.SetGameFolderText(FGamePath);
}

TMsg TMainFormLogic::ShowFolderStatus() {
  TMsg status = FolderStatus(FGamePath);
  FFolderLimit.reset();
  if (status == TMsg::StatusFound) {
    auto limit = std::make_shared<const TSlotLimit>(ReadSlotLimit(FGamePath));
    // Without an executable the line reads as it always did.
    if (limit->Build != TGameBuild::None) {
      FFolderLimit = std::move(limit);
      status = TMsg::StatusFoundBuild;
    }
  }
  // A split stopped before it was done is said first: the next run deals with it.
  if (FoundGame(status)) {
    try {
      for (const TStoppedSplit& split : StoppedSplits(FGamePath)) {
        if (split.Held) continue;
        SetStatus(split.State == TSplitState::Complete ? TMsg::StatusSplitUntidy : TMsg::StatusSplitStopped,
                  split.Archive, {split.Archive, {}});
        return status;
      }
    } catch (const TIMGError&) {
    }
  }
  SetStatus(status);
  return status;
}

void TMainFormLogic::ChooseLanguage(TLanguage Language) {
  Handle([this, Language] {
    FLanguage = Language;
    FSettings.Write(LanguageSetting, LanguageCode(Language));
    FView.ApplyLanguage(Language);
    SetStatus(FStatus, FStatusSubject, FStatusTipSubjects);
  });
}

void TMainFormLogic::SetStatus(TMsg Key, std::string Subject, std::array<std::string, 2> TipSubjects) {
  FStatus = Key;
  FStatusSubject = std::move(Subject);
  FStatusTipSubjects = std::move(TipSubjects);
  // The build is named in the language of the moment.
  if (Key == TMsg::StatusFoundBuild && FFolderLimit) {
    FStatusSubject = Messages().ShortBuildName(*FFolderLimit);
    FStatusTipSubjects = {Messages().BuildTip(*FFolderLimit), {}};
  }
  const std::optional<TMsg> tip = TipOf(Key);
  FView.SetStatus(Messages().Format(Key, {FStatusSubject}),
                  tip ? Messages().Format(*tip, {FStatusTipSubjects[0], FStatusTipSubjects[1]}) : std::string());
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
      ShowError(Error);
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

void TMainFormLogic::ShowError(const std::exception& Error) {
  const std::string text = Messages().DescribeError(Error);
  const auto* run = dynamic_cast<const TRunError*>(&Error);
  if (run == nullptr || run->Kind() != TRunErrorKind::FolderProtected || !FView.CanRestartElevated()) {
    FView.ShowErrorBox(ErrorBoxText(text));
    return;
  }
  if (!FView.AskRestartElevated(Messages().Format(TMsg::ElevateOffer, {text}))) return;
  std::string failure;
  if (FView.RestartElevated(FGamePath, failure)) {
    // The program with administrator rights takes over the folder.
    FView.Quit(0);
  } else if (!failure.empty()) {
    FView.ShowErrorBox(ErrorBoxText(Messages().Format(TMsg::ElevateFailed, {failure})));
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
  const std::string shown = FView.GameFolderText();
  const std::string chosen = GetPathFolder(Messages().Text(TMsg::BrowsePrompt));
  // Cancelled (or the folder shown chosen again): the folder stays as it is.
  if (chosen == shown) {
    SetGameFolder(chosen);
  } else {
    TakeHandedOver(chosen);
  }
}

void TMainFormLogic::TakeHandedOver(const std::string& Path) {
  const TGameFolderOf game = GameFolderOf(Path);
  SetGameFolder(game.GamePath);
  if (game.As == TGivenAs::FolderInside && FoundGame(FStatus))
    SetStatus(TMsg::StatusFoundAbove, {}, {Path, game.GamePath});
}

void TMainFormLogic::SetGameFolder(std::string Path) {
  FGamePath = std::move(Path);
  const TMsg status = ShowFolderStatus();
  FView.SetGameFolderText(FGamePath);
  if (FoundGame(status)) FSettings.Write(GameFolderSetting, FGamePath);
}

void TMainFormLogic::OpenGameFolder(const std::string& Folder) {
  Handle([this, Folder] {
    if (FRunning || Folder.empty()) return;
    TakeHandedOver(GamePathFromArgument(Folder));
  });
}

void TMainFormLogic::Drop(const std::vector<std::string>& Paths) {
  Handle([this, Paths] {
    if (FRunning || Paths.empty() || Paths.front().empty()) return;  // the run keeps its folder
    TakeHandedOver(GamePathFromArgument(Paths.front()));
  });
}

void TMainFormLogic::KindClicked() {
  Handle([this] {
    TTicked ticked{};
    for (int k = 0; k < FileKindCount; ++k)
      ticked[static_cast<std::size_t>(k)] = FView.KindTicked(static_cast<TFileKind>(k));
    FSettings.Write(KindsSetting, KindsText(ticked));
  });
}

std::string TMainFormLogic::ArchiveName() {
  const std::string typed = FView.ArchiveNameText();
  if (typed.empty()) FView.SetArchiveNameText(ArchiveNameOrDefault(typed));
  return FView.ArchiveNameText();
}

TSplitRequest TMainFormLogic::SplitRequest() {
  TSplitRequest request;
  request.GamePath = FGamePath;
  request.ArchiveName = ArchiveName();
  request.KindTicked = [this](TFileKind Kind) { return FView.KindTicked(Kind); };
  return request;
}

void TMainFormLogic::Preview() {
  Handle([this] { PreviewSplit(); });
}

void TMainFormLogic::PreviewSplit() {
  if (FRunning) return;  // the run holds the archives
  if (!FindGameSource(FGamePath, TRunAction::Split)) {
    FView.ShowMessageBox(Messages().Text(TMsg::SourceMissing));
    return;
  }
  const TSplitPlan plan = PlanSplit(SplitRequest());
  if (plan.Outcome == TSplitOutcome::Done) {
    FView.ShowPreview(Messages().Preview(plan));
  } else {
    ShowSourceRefusal(plan.Outcome);
  }
}

void TMainFormLogic::CheckGame() {
  Handle([this] { ShowGameCheck(); });
}

void TMainFormLogic::ShowGameCheck() {
  if (FRunning) return;  // the run rewrites the archives
  if (!FindGameSource(FGamePath, TRunAction::Split) && !FindGtaDat(FGamePath)) {
    FView.ShowMessageBox(Messages().Text(TMsg::SourceMissing));
    return;
  }
  const TGameCheck check = brisvane::CheckGame(FGamePath);
  FView.ShowReport(Messages().Text(TMsg::CheckCaption), Messages().GameCheck(check));
}

void TMainFormLogic::ShowSourceRefusal(TSplitOutcome Outcome) {
  if (Outcome == TSplitOutcome::SourceEmpty) {
    SetStatus(TMsg::StatusSourceEmpty);
    FView.ShowMessageBox(Messages().Text(TMsg::SourceEmpty));
  } else {
    FView.ShowMessageBox(Messages().Text(TMsg::SourceMissing));
  }
}

void TMainFormLogic::ShowGameFolder() {
  Handle([this] {
    const std::optional<std::string> models = FindGameFolder(FGamePath, "models");
    if (!models) {
      const std::string missing = FGamePath.empty() ? std::string("models") : FGamePath + PathSeparator() + "models";
      FView.ShowErrorBox(
          ErrorBoxText(Messages().DescribeError(TRunError(TRunErrorKind::ModelsFolderMissing, missing))));
      return;
    }
    if (!FView.OpenInFileManager(*models))
      FView.ShowErrorBox(ErrorBoxText(Messages().Format(TMsg::OpenFolderFailed, {Messages().Quoted(*models)})));
  });
}

void TMainFormLogic::SplitArchive() {
  if (FRunning) return;  // one run at a time
  if (!FindGameSource(FGamePath, TRunAction::Split)) {
    FView.ShowMessageBox(Messages().Text(TMsg::SourceMissing));
    return;
  }
  const TSplitRequest request = SplitRequest();

  TSplitResult result;
  TRunFeedback feedback(*this);
  if (!RunGuarded([&] { result = RunSplit(request, feedback); }, TMsg::SplitStopped)) return;

  if (result.Outcome != TSplitOutcome::Done) {
    ShowSourceRefusal(result.Outcome);
    return;
  }
  SetProgress(0);
  SetStatus(TMsg::StatusDone);
  FView.ShowMessageBox(Messages().SplitDone(result));
  EndIfExitCameTooLate();
}

void TMainFormLogic::MergeArchive() {
  if (FRunning) return;  // one run at a time
  if (!FindGameSource(FGamePath, TRunAction::Merge)) {
    FView.ShowMessageBox(Messages().Text(TMsg::SourceMissing));
    return;
  }
  const TMergeRequest request{FGamePath, ArchiveName()};
  // What it will do, worked out as the run works it out: a refusal is
  // thrown here, before any question.
  const TMergePlan plan = PlanMerge(request);
  if (plan.Outcome == TMergeOutcome::SourceMissing) {
    FView.ShowMessageBox(Messages().Text(TMsg::SourceMissing));
    return;
  }
  if (!FView.AskYesNo(Messages().MergeQuestion(plan))) return;
  TMergeResult result;
  TRunFeedback feedback(*this);
  if (!RunGuarded([&] { result = RunMerge(request, feedback); }, TMsg::MergeStopped)) return;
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
  EndIfExitCameTooLate();
}

void TMainFormLogic::Tidy() {
  Handle([this] { TidyArchives(); });
}

void TMainFormLogic::TidyArchives() {
  if (FRunning) return;  // one run at a time
  if (!FindGameSource(FGamePath, TRunAction::Tidy)) {
    FView.ShowMessageBox(Messages().Text(TMsg::SourceMissing));
    return;
  }
  const TTidyRequest request{FGamePath, {}};
  // A refusal is thrown here, before any question.
  const TTidyPlan plan = PlanTidy(request);
  if (plan.Rewritten() == 0) {
    FView.ShowMessageBox(Messages().Text(TMsg::TidyNothing));
    return;
  }
  if (!FView.AskYesNo(Messages().TidyQuestion(plan))) return;
  TTidyResult result;
  TRunFeedback feedback(*this);
  if (!RunGuarded([&] { result = RunTidy(request, feedback); }, TMsg::TidyStopped)) return;
  if (result.Outcome == TTidyOutcome::SourceMissing) {
    FView.ShowMessageBox(Messages().Text(TMsg::SourceMissing));
    return;
  }
  SetProgress(0);
  SetStatus(TMsg::StatusDone);
  FView.ShowMessageBox(Messages().TidyDone(result));
  EndIfExitCameTooLate();
}

void TMainFormLogic::EndIfExitCameTooLate() {
  // Exit was chosen once the run could no longer stop: its final message
  // said so, and now the program ends as asked.
  if (!FExitRequested) return;
  FExitRequested = false;
  FView.Quit(0);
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
    case TPhase::Tidying: SetStatus(TMsg::StatusTidying, Subject); break;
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
