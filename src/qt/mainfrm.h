#pragma once
// TMainForm: the main window under Qt. A thin view: it carries the controls
// of its .ui layout, forwards what the user does to the window's behaviour
// (TMainFormLogic) and shows what it is told through IMainView.

#include <QMainWindow>
#include <QString>
#include <QUrl>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "ui/mainformlogic.h"
#include "ui/mainview.h"
#include "ui_mainform.h"

class QActionGroup;
class QCloseEvent;
class QDragEnterEvent;
class QDragMoveEvent;
class QDropEvent;
class QEvent;
class QMimeData;

class TMainForm : public QMainWindow, public brisvane::IMainView, private Ui::TMainForm {
  Q_OBJECT

 public:
  // Shows the folder dialog with a prompt; an empty result is a cancel.
  // Replaceable so that tests can answer in place of the user.
  using TFolderChooser = std::function<QString(QWidget* Parent, const QString& Prompt)>;
  static TFolderChooser FolderChooser;
  // The system's folder dialog: folders only, no folder preselected.
  static QString ChooseFolderDialog(QWidget* Parent, const QString& Prompt);
  // Opens a folder in the desktop's file manager; false when it could not.
  // Replaceable like FolderChooser.
  using TFolderOpener = std::function<bool(const QUrl& Folder)>;
  static TFolderOpener FolderOpener;
  static bool OpenFolderInDesktop(const QUrl& Folder);

  // Settings keeps the user's choices (the language) and outlives the window.
  explicit TMainForm(brisvane::ISettingsStore& Settings, QWidget* Parent = nullptr);
  ~TMainForm() override;

  // What the window decides: the actions its event handlers call.
  brisvane::TMainFormLogic& Logic() noexcept { return FLogic; }

  // The event handlers of the form's controls.
  void Button1Click();  // Browse
  void Button2Click();  // Start
  void N3Click();       // About
  void N4Click();       // Exit
  void N5Click();       // Start, from the menu
  void N6Click();       // Browse, from the menu
  void N7Click();       // The way back
  void N9Click();       // Help -> Language -> Русский
  void N10Click();      // Help -> Language -> English
  void N11Click();      // Preview
  void N12Click();      // Open the game folder
  void N13Click();      // Check the game
  void N14Click();      // Tidy the archives
  void CheckBoxClick();  // a kind ticked or cleared

  // IMainView
  std::string GameFolderText() const override;
  void SetGameFolderText(const std::string& Text) override;
  std::string ArchiveNameText() const override;
  void SetArchiveNameText(const std::string& Text) override;
  bool KindTicked(brisvane::TFileKind Kind) const override;
  void SetKindTicked(brisvane::TFileKind Kind, bool Ticked) override;
  void SetRunControlsEnabled(bool Enabled) override;
  void SetStatus(const std::string& Text, const std::string& Tip) override;
  void SetProgressMax(std::int32_t N) override;
  void SetProgress(std::int32_t I) override;
  int ProgressBarWidth() const override;
  void PumpEvents() override;
  // "\r" breaks a line.
  void ShowMessageBox(const std::string& Text) override;
  void ShowErrorBox(const std::string& Text) override;
  std::optional<std::string> ChooseFolder(const std::string& Prompt) override;
  void ShowAbout() override;
  void ShowPreview(const std::string& Text) override;
  void ShowReport(const std::string& Caption, const std::string& Text) override;
  // A question box: Yes is the default button, Esc answers No.
  bool AskYesNo(const std::string& Text) override;
  bool OpenInFileManager(const std::string& Folder) override;
  // The first of the user's UI languages ("ru-RU"; LANGUAGE, LC_ALL, LC_MESSAGES, LANG).
  std::string SystemLanguage() const override;
  void ApplyLanguage(brisvane::TLanguage Language) override;
  void Quit(int ExitCode) override;
  void CloseWindow() override;

 protected:
  // The behaviour decides whether a close request is carried out now.
  void closeEvent(QCloseEvent* Event) override;
  // A new language: the layout's texts again, and the labels fitted to them.
  void changeEvent(QEvent* Event) override;
  // Files and folders dropped anywhere on the window, unless a run lasts.
  void dragEnterEvent(QDragEnterEvent* Event) override;
  void dragMoveEvent(QDragMoveEvent* Event) override;
  void dropEvent(QDropEvent* Event) override;
  // The menus' letters by the physical key whichever layout is active: a
  // key of the window or of its menus that gives another letter than the
  // Russian layout prints on it opens the menu or item of that letter.
  bool eventFilter(QObject* Watched, QEvent* Event) override;

 private:
  void FitToTexts();
  QCheckBox* KindBox(brisvane::TFileKind Kind) const;

  QActionGroup* FLanguages = nullptr;
  brisvane::TMainFormLogic FLogic;
};

// The program's one main window.
extern TMainForm* MainForm;
