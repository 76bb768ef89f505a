#pragma once
// Helpers of the window tests: answering modal boxes, standing in for the
// folder dialog, a small game folder and its archives read back
// (common/images.h).

#include <QByteArray>
#include <QList>
#include <QMessageBox>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/images.h"
#include "qt/logofrm.h"
#include "qt/mainfrm.h"
#include "ui/language.h"
#include "ui/messages.h"
#include "ui/settings.h"


namespace qttest {

// The windows' controls by what they are. The layouts keep the form
// designer's object names (Button1, N5 ...), which only the views' event
// handlers and these lines name.
namespace control {
// The main window.
inline constexpr const char* BrowseButton = "Button1";
inline constexpr const char* StartButton = "Button2";
inline constexpr const char* GameFolderField = "LabeledEdit1";
inline constexpr const char* GameFolderLabel = "LabeledEdit1Label";
inline constexpr const char* ArchiveNameField = "LabeledEdit2";
inline constexpr const char* ArchiveNameLabel = "LabeledEdit2Label";
inline constexpr const char* KindsGroup = "GroupBox1";
// The check box of a kind.
inline const char* KindBox(brisvane::TFileKind Kind) {
  static constexpr const char* Boxes[] = {"CheckBox1", "CheckBox2", "CheckBox3", "CheckBox4", "CheckBox5", "CheckBox6"};
  return Boxes[static_cast<int>(Kind)];
}
inline constexpr const char* ProgressBar = "ProgressBar1";
inline constexpr const char* StatusBar = "StatusBar1";
inline constexpr const char* StatusText = "StatusBar1Panel0";
inline constexpr const char* StatusSpare = "StatusBar1Panel1";
inline constexpr const char* MenuBar = "MainMenu1";
inline constexpr const char* FileMenu = "N1";
inline constexpr const char* BrowseItem = "N6";
inline constexpr const char* StartItem = "N5";
inline constexpr const char* PreviewItem = "N11";
inline constexpr const char* CheckGameItem = "N13";
inline constexpr const char* TidyItem = "N14";
inline constexpr const char* MergeItem = "N7";
inline constexpr const char* OpenGameFolderItem = "N12";
inline constexpr const char* ExitItem = "N4";
inline constexpr const char* HelpMenu = "N2";
inline constexpr const char* AboutItem = "N3";
inline constexpr const char* LanguageMenu = "N8";
inline constexpr const char* RussianItem = "N9";
inline constexpr const char* EnglishItem = "N10";
// The About window.
inline constexpr const char* TitleStartLabel = "Label14";  // BRIS
inline constexpr const char* TitleEndLabel = "Label15";    // VANE
inline constexpr const char* VersionLabel = "Label3";
inline constexpr const char* PictureLabel = "Image1";
inline constexpr const char* CreditLabel = "Label1";
inline constexpr const char* WebAddressLabel = "Label11";
inline constexpr const char* TeamLabel = "Label2";
// The preview window.
inline constexpr const char* PreviewText = "Memo1";
inline constexpr const char* PreviewCloseButton = "Button1";
}  // namespace control

// What a modal message box showed before it was answered.
struct TBoxSeen {
  QString Title;
  QString Text;
  QMessageBox::Icon Icon = QMessageBox::NoIcon;
  int ButtonCount = 0;
  bool OkIsDefault = false;
  bool OkIsEscape = false;
  // The buttons' texts without their "&", in the box's order; the default's and Esc's.
  QStringList Buttons;
  QString Default;
  QString Escape;
};

// Watches for modal windows while it lives. A message box is recorded and
// answered with its OK button, a question with the next of Answers (No when
// none is left); any other modal window is handed to OnModal (when set) or
// closed.
class TModalWatcher : public QObject {
  Q_OBJECT

 public:
  TModalWatcher();
  QList<TBoxSeen> Boxes;
  QList<QMessageBox::StandardButton> Answers;
  std::function<void(QWidget*)> OnModal;

 private:
  void Poll();
  QTimer FTimer;
};

// Answers the folder dialog in place of the user while it lives: each call
// takes the next answer (an empty answer is a cancel) and records the prompt.
class TFolderAnswers {
 public:
  explicit TFolderAnswers(QStringList answers);
  ~TFolderAnswers();
  TFolderAnswers(const TFolderAnswers&) = delete;
  TFolderAnswers& operator=(const TFolderAnswers&) = delete;
  QStringList Prompts;

 private:
  QStringList FAnswers;
};

// The language the suite runs in: the one BRISVANE_LANG names (CTest runs
// each suite once in Russian and once in English), Russian when unset.
brisvane::TLanguage TestLanguage();
// The text of the test's language.
QString InLanguage(const char* russian, const char* english);
// A text of the windows' catalogue in the test's language.
QString Message(brisvane::TMsg key);

// The main window and the About window as the program creates them, over
// settings kept in memory.
struct TWindows {
  TWindows();
  ~TWindows();
  brisvane::TMemorySettings Settings;
  std::unique_ptr<TMainForm> Main;
  std::unique_ptr<TLogoForm> Logo;
};

// Base of the window test classes: a fresh temporary folder and fresh
// windows per test, and the main window's controls by name.
class TWindowFixture : public QObject {
 protected:
  void SetUpWindows();
  void TearDownWindows();
  TMainForm* Main() const { return FWindows->Main.get(); }
  TLogoForm* Logo() const { return FWindows->Logo.get(); }
  brisvane::TMemorySettings& Settings() const { return FWindows->Settings; }
  QString TempPath() const { return FDir->path(); }
  // The main window's control of that name; the test stops when there is none.
  template <typename T>
  T* Find(const char* name) const {
    T* control = Main()->findChild<T*>(QString::fromLatin1(name));
    if (control == nullptr) qFatal("no control %s", name);
    return control;
  }
  // The text of status panel 0.
  QString Status() const;

 private:
  std::unique_ptr<QTemporaryDir> FDir;
  std::unique_ptr<TWindows> FWindows;
};

// A bool column "viaMenu" with a row for the button and one for the menu item.
void AddButtonAndMenuRows();

using brisvane::test::TFixtureEntry;
using brisvane::test::TStoredEntry;

// A game folder under Root (common/images.h): models/gta3.img holding the
// entries in order (names in their own letter case, data of a pattern) and
// data/gta.dat with a comment and the game's first lines.
void MakeGameFolder(const QString& root, const std::vector<TFixtureEntry>& entries);

// The live entries of an archive file in directory order, with their data.
std::vector<TStoredEntry> ReadArchive(const QString& path);
QStringList EntryNames(const std::vector<TStoredEntry>& entries);

QByteArray ReadFile(const QString& path);

// Starts a program offscreen from Folder, with Arguments, its user settings
// kept under Config (XDG_CONFIG_HOME).
void StartProgram(QProcess& program, const QString& exe, const QString& folder, const QString& config,
                  const QStringList& arguments);
// The files of a folder, names only, sorted.
QStringList FilesIn(const QString& folder);

}  // namespace qttest
