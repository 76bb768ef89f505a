#pragma once
// TMainForm: the main window. It carries the game-folder field, the new
// archive's name, the six file kinds, Browse and Start, the status bar and
// the progress bar, and it is the feedback through which the split run shows
// its status and progress.

#include <QMainWindow>
#include <QString>

#include <cstdint>
#include <functional>
#include <string>

#include "archive/feedback.h"
#include "split/split.h"
#include "ui_mainform.h"

class QCloseEvent;

class TMainForm : public QMainWindow, public brisvane::IFeedback, private Ui::TMainForm {
  Q_OBJECT

 public:
  // Shows the folder dialog with a prompt; an empty result is a cancel.
  // Replaceable so that tests can answer in place of the user.
  using TFolderChooser = std::function<QString(QWidget* Parent, const QString& Prompt)>;
  static TFolderChooser FolderChooser;
  // The system's folder dialog: folders only, no folder preselected.
  static QString ChooseFolderDialog(QWidget* Parent, const QString& Prompt);

  explicit TMainForm(QWidget* Parent = nullptr);
  ~TMainForm() override;

  // The chosen folder as the game path, or the current text of LabeledEdit1
  // when the dialog is cancelled.
  QString GetPathFolder(const QString& Prompt);
  void Button1Click(QObject* Sender);  // Browse
  void Button2Click(QObject* Sender);  // Start
  void FormCreate(QObject* Sender);
  void N3Click(QObject* Sender);  // About
  void N4Click(QObject* Sender);  // Exit
  void N5Click(QObject* Sender);  // Start
  void N6Click(QObject* Sender);  // Browse

  // Feedback of the long operations.
  void SetStatus(const std::string& Text) override;
  void SetProgressMax(std::int32_t N) override;
  void SetProgress(std::int32_t I) override;
  // Handles the events already waiting; throws TOperationCancelled once Exit
  // was chosen during a run.
  void PumpEvents() override;
  // Modal box captioned with the application title, no icon, one OK button.
  // "\r" breaks a line.
  void ShowMessageBox(const QString& Text);

  // Every handler runs through here: an error that escapes it is shown in the
  // error box, and the program goes on.
  void RunHandler(const std::function<void()>& Handler) noexcept;
  void ShowErrorBox(const QString& Message);
  // The error box's text: a full stop is added when the message's last
  // character sorts after ".".
  static QString ErrorBoxText(const QString& Message);

  // True while a split run lasts.
  bool Running() const noexcept { return FRunning; }

 protected:
  // A close request during a run is kept and carried out when the run ends.
  void closeEvent(QCloseEvent* Event) override;

 private:
  class TRunScope;

  bool KindTicked(brisvane::TFileKind Kind) const;
  void SetRunControlsEnabled(bool Enabled);

  bool FRunning = false;
  bool FExitRequested = false;
  bool FCloseRequested = false;
};

// The program's one main window.
extern TMainForm* MainForm;

// The game folder the user chose (UTF-8); empty until the first choice.
const std::string& CurrentGamePath();
