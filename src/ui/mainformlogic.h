#pragma once
// TMainFormLogic: everything the main window decides, without a toolkit.
// The window's event handlers call the actions below and the window shows
// what it is told through IMainView. The actions never throw: an error that
// escapes one is shown once in the error box, and the program goes on.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/language.h"
#include "ui/mainview.h"
#include "ui/messages.h"
#include "ui/settings.h"

namespace brisvane {

// Of the layers below, named here and defined in archive/feedback.h and split/split.h.
enum class TPhase;
enum class TSplitOutcome;
struct TSplitRequest;

// The settings the window keeps besides the language: the last game folder
// that held a game (UTF-8, absolute), and the ticked kinds by extension in
// the check boxes' order ("txd,dff"; "" for none).
inline constexpr const char* GameFolderSetting = "GameFolder";
inline constexpr const char* KindsSetting = "Kinds";

class TMainFormLogic final {
 public:
  // Settings keeps the user's choices (the language, the game folder, the
  // kinds). LanguageOverride is BRISVANE_LANG's value, or null.
  TMainFormLogic(IMainView& View, ISettingsStore& Settings, const char* LanguageOverride = brisvane::LanguageOverride());
  TMainFormLogic(const TMainFormLogic&) = delete;
  TMainFormLogic& operator=(const TMainFormLogic&) = delete;

  // Once, after the window's controls exist: the language, the start-up
  // status and name, and the game folder and kinds kept from the last time
  // (a setting that is missing or broken leaves the defaults).
  void FormCreate();
  // The folder the user chose as a game path, or the game-folder field's
  // current text when the dialog was cancelled.
  std::string GetPathFolder(const std::string& Prompt);

  // Chooses the game folder and tells whether the game's files are there.
  void Browse();
  // The game folder handed over on the command line, relative to the
  // current folder: taken as if chosen with Browse.
  void OpenGameFolder(const std::string& Folder);
  // Whether a drop onto the window is taken now: not during a run.
  bool AcceptsDrops() const noexcept { return !FRunning; }
  // Files or folders dropped onto the window; the first counts. A folder is
  // taken as if chosen with Browse; a file selects the game folder it lies
  // in (models/gta3.img, gta_sa.exe ...), or else its own folder. Nothing
  // during a run.
  void Drop(const std::vector<std::string>& Paths);
  // The user ticked or cleared a kind: kept for the next start.
  void KindClicked();
  // File -> Preview: the split's plan with the kinds ticked now, shown in
  // the preview window; nothing is written. A refusal is shown as Start
  // shows it.
  void Preview();
  // File -> Check the game: the game folder as the game loads it (each
  // archive, the IDE files, the pools and what does not fit) in the report
  // window; only reads. Not during a run.
  void CheckGame();
  // File -> Tidy the archives: lays out afresh every archive the game loads
  // that it streams otherwise than it looks (split/tidy.h), after a question
  // that lists what it rewrites, what it leaves and what it gives back.
  void Tidy();
  // File -> Open the game folder: shows its models folder in the file manager.
  void ShowGameFolder();
  // Splits gta3.img: moves the entries of the ticked kinds into the named archive.
  void Start();
  // The way back: says what it will do and, asked to go on, merges the named
  // archive into gta3.img. A refusal is shown without the question.
  void Merge();
  // Shows the About window.
  void ShowAbout();
  // Ends the program; during a run, once the run has stopped and unwound.
  void Exit();
  // Help -> Language: the windows speak Language from now on, and at the
  // next start too. Also during a run.
  void ChooseLanguage(TLanguage Language);

  // The window asks before it closes. During a run the answer is no: the
  // close is kept and carried out once the run has ended.
  bool CloseRequested();

  bool Running() const noexcept { return FRunning; }
  TLanguage Language() const noexcept { return FLanguage; }
  // The texts in the window's language.
  const TMessages& Messages() const { return TMessages::Of(FLanguage); }
  // The game folder as stored by Browse; empty until the first choice.
  const std::string& GamePath() const noexcept { return FGamePath; }

 private:
  class TRunScope;
  class TRunFeedback;

  // Runs a handler's body: shows an escaped error once, then carries out a
  // close that was asked for during a run that has now ended.
  void Handle(const std::function<void()>& Body) noexcept;
  // Shows an error; a game folder this user may not write to gets the offer
  // to start again with administrator rights, where the view can.
  void ShowError(const std::exception& Error);
  void ChooseGameFolder();
  // Stores and shows the game folder, says whether the game is there, and
  // keeps a folder that holds it for the next start.
  void SetGameFolder(std::string Path);
  // A folder or file handed over (Path as stored from it): the game folder
  // it stands for, said so when that is a folder above the one given.
  void TakeHandedOver(const std::string& Path);
  void RestoreChoices();
  void PreviewSplit();
  void ShowGameCheck();
  // The box (and status) of a split refused for its source archive: missing or empty.
  void ShowSourceRefusal(TSplitOutcome Outcome);
  void SplitArchive();
  void MergeArchive();
  void TidyArchives();
  // The name in the archive-name field, which gets the default name when empty.
  std::string ArchiveName();
  // The split's request with what the window shows now.
  TSplitRequest SplitRequest();
  // Runs Work with Browse and Start off; true when it ran to its end, false
  // when Exit stopped it. A run Exit stopped has taken back what it did:
  // the text Stopped says so, and then the program ends.
  bool RunGuarded(const std::function<void()>& Work, TMsg Stopped);
  // After a run's final message: ends the program when Exit was chosen too late to stop the run.
  void EndIfExitCameTooLate();

  // The runs' feedback (TRunFeedback): phases worded on the status line,
  // and the bar moved only when its picture changes.
  void BeginPhase(TPhase Phase, const std::string& Subject, std::int32_t Total);
  void SetDone(std::int32_t Done);
  void PumpEvents();
  void SetProgressMax(std::int32_t N);
  void SetProgress(std::int32_t I);
  // Shows a status text, kept as its key so that a change of language shows
  // it again in the new one; TipSubjects fill in the whole reason, for the
  // statuses that give one.
  void SetStatus(TMsg Key, std::string Subject = {}, std::array<std::string, 2> TipSubjects = {});

  IMainView& FView;
  ISettingsStore& FSettings;
  std::optional<std::string> FLanguageOverride;
  TLanguage FLanguage = TLanguage::Russian;
  TMsg FStatus = TMsg::StatusNotFound;
  std::string FStatusSubject;
  std::array<std::string, 2> FStatusTipSubjects;
  // The game folder's build, which StatusFoundBuild names in the language of the moment.
  std::shared_ptr<const TSlotLimit> FFolderLimit;
  // The status line for the game folder: whether the game's files are there
  // (and which build they are), or which other edition or game it holds.
  TMsg ShowFolderStatus();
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
