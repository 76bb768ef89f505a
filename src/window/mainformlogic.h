#pragma once
// TMainFormLogic: everything the main window decides, without a toolkit.
// The window's event handlers call the actions below and the window shows
// what it is told through IMainView. The actions never throw: an error that
// escapes one is shown once in the error box, and the program goes on.

#include <cstdint>
#include <functional>
#include <string>

#include "archive/feedback.h"
#include "window/mainview.h"

namespace brisvane {

class TMainFormLogic final : private IFeedback {
 public:
  explicit TMainFormLogic(IMainView& View);
  TMainFormLogic(const TMainFormLogic&) = delete;
  TMainFormLogic& operator=(const TMainFormLogic&) = delete;

  // Once, after the window's controls exist: the start-up status and name.
  void FormCreate();
  // The folder the user chose as a game path, or the game-folder field's
  // current text when the dialog was cancelled.
  std::string GetPathFolder(const std::string& Prompt);

  // Chooses the game folder and tells whether the game's files are there.
  void Browse();
  // Splits gta3.img: moves the entries of the ticked kinds into the named archive.
  void Start();
  // The way back: merges the named archive into gta3.img.
  void Merge();
  // Shows the About window.
  void ShowAbout();
  // Ends the program; during a run, once the run has stopped and unwound.
  void Exit();

  // The window asks before it closes. During a run the answer is no: the
  // close is kept and carried out once the run has ended.
  bool CloseRequested();

  bool Running() const noexcept { return FRunning; }
  // The game folder as stored by Browse; empty until the first choice.
  const std::string& GamePath() const noexcept { return FGamePath; }

 private:
  class TRunScope;

  // Runs a handler's body: shows an escaped error once, then carries out a
  // close that was asked for during a run that has now ended.
  void Handle(const std::function<void()>& Body) noexcept;
  void ChooseGameFolder();
  void SplitArchive();
  void MergeArchive();
  // The name in the archive-name field, which gets the default name when empty.
  std::string ArchiveName();
  // Runs Work with Browse and Start off; true when it ran to its end, false
  // when Exit stopped it (the program then ends).
  bool RunGuarded(const std::function<void()>& Work);

  // IFeedback of the runs: phases worded in Russian on the status line, and
  // the bar moved only when its picture changes.
  void BeginPhase(TPhase Phase, const std::string& Subject, std::int32_t Total) override;
  void SetDone(std::int32_t Done) override;
  void PumpEvents() override;
  void SetProgressMax(std::int32_t N);
  void SetProgress(std::int32_t I);

  IMainView& FView;
  std::string FGamePath;
  bool FRunning = false;
  bool FExitRequested = false;
  bool FCloseRequested = false;
  // The bar as last drawn, and what a done count means on it.
  std::int32_t FBarMax = 100;
  std::int32_t FBarPosition = 0;
  std::int32_t FBarWidth = 1;
  std::int32_t FDoneOffset = 0;
};

}  // namespace brisvane
