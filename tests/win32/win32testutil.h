#pragma once
// Helpers of the Windows window tests: the real windows per test with the
// folder dialog and the message boxes answered through their seams, clicks
// and menu commands as messages, a timer that acts while a modal window
// runs its own loop, and other programs started and watched.

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/testutil.h"
#include "ui/language.h"
#include "ui/messages.h"
#include "ui/settings.h"
#include "win32/logofrm.h"
#include "win32/mainfrm.h"
#include "win32/resource.h"

namespace brisvane::test {

// The windows' controls and menu items by what they are. The layouts keep
// the form designer's names (IDC_Button1, IDM_N5 ...), which only the
// views' event handlers and these lines name.
namespace control {
// The main window.
inline constexpr int BrowseButton = IDC_Button1;
inline constexpr int StartButton = IDC_Button2;
inline constexpr int GameFolderField = IDC_LabeledEdit1;
inline constexpr int GameFolderLabel = IDC_LabeledEdit1Label;
inline constexpr int ArchiveNameField = IDC_LabeledEdit2;
inline constexpr int ArchiveNameLabel = IDC_LabeledEdit2Label;
inline constexpr int KindsGroup = IDC_GroupBox1;
// The check box of a kind.
constexpr int KindBox(TFileKind Kind) {
  constexpr int Boxes[] = {IDC_CheckBox1, IDC_CheckBox2, IDC_CheckBox3, IDC_CheckBox4, IDC_CheckBox5, IDC_CheckBox6};
  return Boxes[static_cast<int>(Kind)];
}
inline constexpr int ProgressBar = IDC_ProgressBar1;
inline constexpr int StatusBar = IDC_StatusBar1;
inline constexpr int BrowseItem = IDM_N6;
inline constexpr int StartItem = IDM_N5;
inline constexpr int PreviewItem = IDM_N11;
inline constexpr int CheckGameItem = IDM_N13;
inline constexpr int TidyItem = IDM_N14;
inline constexpr int MergeItem = IDM_N7;
inline constexpr int OpenGameFolderItem = IDM_N12;
inline constexpr int ExitItem = IDM_N4;
inline constexpr int AboutItem = IDM_N3;
inline constexpr int RussianItem = IDM_N9;
inline constexpr int EnglishItem = IDM_N10;
// The About window.
inline constexpr int TitleStartLabel = IDC_Label14;  // BRIS
inline constexpr int TitleEndLabel = IDC_Label15;    // VANE
inline constexpr int VersionLabel = IDC_Label3;
inline constexpr int PictureLabel = IDC_Image1;
inline constexpr int CreditLabel = IDC_Label1;
inline constexpr int WebAddressLabel = IDC_Label11;
inline constexpr int TeamLabel = IDC_Label2;
// The preview window.
inline constexpr int PreviewText = IDC_Memo1;
}  // namespace control

std::string Utf8(const std::filesystem::path& Path);
std::wstring TextOf(HWND Window);
// The folder of the running test executable, where the programs lie too.
std::filesystem::path ProgramFolder();

// The language the windows start in for this run: the user's UI language,
// which Wine takes from the locale (CTest runs the suite once with an
// English and once with a Russian one).
TLanguage TestLanguage();
// The text of the test's language.
std::wstring InLanguage(const wchar_t* Russian, const wchar_t* English);
// A text of the windows' catalogue in the test's language.
std::wstring Message(TMsg Key);

// A box as the seam was asked to show it.
struct TBoxAsked {
  std::wstring Text;
  bool Error = false;
};

// A fresh temporary folder and fresh windows per test (the main window and
// the About window, as the program creates them, over settings kept in
// memory), with the folder dialog answered from FolderAnswers, the boxes
// recorded in Boxes, the questions answered from YesNo and the folders to
// open recorded in OpenedFolders.
class TWindowTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  HWND MainWindow() const { return Main->Handle(); }
  HWND Control(int Id) const { return Main->Control(Id); }
  // A click on a button or check box, as the user makes it.
  void Click(int Id) const;
  // A menu command, as choosing the item sends it.
  void Command(int Id) const;
  // Status panel 0.
  std::wstring Status() const;

  TTempDir Dir;
  TMemorySettings Settings;
  std::unique_ptr<TMainForm> Main;
  std::unique_ptr<TLogoForm> Logo;
  // Answers of the folder dialog in turn (nothing: a cancel), and the prompts asked.
  std::deque<std::optional<std::wstring>> FolderAnswers;
  std::vector<std::wstring> Prompts;
  std::vector<TBoxAsked> Boxes;
  // Answers of the question box in turn (none left: No), and the questions asked.
  std::deque<bool> YesNo;
  std::vector<std::wstring> Questions;
  // The folders handed to Explorer (none is opened), and whether it could.
  std::vector<std::wstring> OpenedFolders;
  bool Opened = true;

 private:
  HRESULT FCom = E_FAIL;
};

// Runs Action on the test's thread every few milliseconds while it lives,
// from whatever message loop runs then (a modal window's, a message box's),
// with the number of the tick from 0. After Seconds it fails the test and
// closes every visible dialog of the thread but the main window, so that a
// modal loop that would never end does end.
class TTicker {
 public:
  TTicker(std::function<void(int Tick)> Action, HWND MainWindow, int Seconds = 15);
  ~TTicker();
  TTicker(const TTicker&) = delete;
  TTicker& operator=(const TTicker&) = delete;

 private:
  static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD);
  static TTicker* Current;
  std::function<void(int)> FAction;
  HWND FMainWindow;
  DWORD FDeadline;
  int FTicks = 0;
  UINT_PTR FTimer = 0;
};

// A visible window of this thread, other than Except, of the dialog class,
// whose caption is Caption; null when there is none.
HWND FindDialog(const std::wstring& Caption, HWND Except = nullptr);

// What a dialog shows: its caption, the texts of its labels and buttons,
// whether it shows an icon.
struct TDialogSeen {
  std::wstring Caption;
  std::vector<std::wstring> Labels;
  std::vector<std::wstring> Buttons;
  bool Icon = false;
};
TDialogSeen LookAt(HWND Dialog);

// The layouts' rule: a designed pixel size is given as the nearest whole
// number of dialog units at the design's base units (6 x 13 pixels per 4 x
// 8 units; a tie to the smaller). The pixels that rule gives with a
// dialog's real base units:
int DesignedHorizontal(HWND Dialog, int Pixels);
int DesignedVertical(HWND Dialog, int Pixels);
// The dialog's base units in pixels (per 4 units across, per 8 down).
SIZE BaseUnits(HWND Dialog);
// A child's rectangle in its parent's client area.
RECT ClientRectOf(HWND Child);
// The width and height of Text in Window's font.
SIZE TextExtent(HWND Window, const std::wstring& Text);

// Another program, started with Arguments from the command line.
struct TProcessResult {
  bool Ended = false;
  DWORD ExitCode = 0;
};
class TProgram {
 public:
  // Output: an inheritable handle the program's standard output goes to
  // (none: it has none, as when Explorer starts it).
  TProgram(const std::filesystem::path& Exe, const std::wstring& Arguments, HANDLE Output = nullptr);
  ~TProgram();
  TProgram(const TProgram&) = delete;
  TProgram& operator=(const TProgram&) = delete;
  DWORD Id() const { return FInfo.dwProcessId; }
  TProcessResult Wait(DWORD Milliseconds);
  // The program's visible top-level window with that caption, waited for.
  HWND WaitForWindow(const std::wstring& Caption, DWORD Milliseconds);

 private:
  PROCESS_INFORMATION FInfo{};
};

// The names of a folder's files and folders, sorted.
std::vector<std::wstring> FolderListing(const std::filesystem::path& Folder);

// Every file of a folder tree with its bytes, by path relative to Root.
std::map<std::wstring, TBytes> Tree(const std::filesystem::path& Root);

}  // namespace brisvane::test
