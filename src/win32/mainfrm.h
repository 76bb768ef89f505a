#pragma once
// TMainForm: the main window on Windows. A thin view: a modeless dialog made
// from the IDD_MainForm template of brisvane.rc, which forwards what the user
// does to the window's behaviour (TMainFormLogic) and shows what it is told
// through IMainView.

#include <windows.h>
#include <shellapi.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ui/mainformlogic.h"
#include "ui/mainview.h"
#include "ui/settings.h"

class TMainForm final : public brisvane::IMainView {
 public:
  // Shows the folder dialog with a prompt: the chosen folder, or nothing
  // when cancelled. Replaceable so that tests can answer in place of the user.
  using TFolderChooser = std::function<std::optional<std::wstring>(HWND Owner, const std::wstring& Prompt)>;
  static TFolderChooser FolderChooser;
  // The system's folder picker: file-system folders only, titled Prompt.
  static std::optional<std::wstring> ChooseFolderDialog(HWND Owner, const std::wstring& Prompt);

  // Shows a modal box captioned with the program's title, one OK button, the
  // error icon when Error. Replaceable like FolderChooser.
  using TBoxShower = std::function<void(HWND Owner, const std::wstring& Text, bool Error)>;
  static TBoxShower BoxShower;
  static void ShowBoxDialog(HWND Owner, const std::wstring& Text, bool Error);

  // Asks Text with the buttons Yes and No of Language; true for Yes.
  // Replaceable like FolderChooser.
  using TQuestionAsker = std::function<bool(HWND Owner, brisvane::TLanguage Language, const std::wstring& Text)>;
  static TQuestionAsker QuestionAsker;
  static bool AskQuestionDialog(HWND Owner, brisvane::TLanguage Language, const std::wstring& Text);

  // Opens a folder in Explorer (ShellExecuteW, "explore"); false when it
  // could not. Replaceable like FolderChooser.
  using TFolderOpener = std::function<bool(HWND Owner, const std::wstring& Folder)>;
  static TFolderOpener FolderOpener;
  static bool OpenFolderInExplorer(HWND Owner, const std::wstring& Folder);

  // Asks like QuestionAsker, the Yes button carrying the shield of a step
  // that needs administrator rights (BCM_SETSHIELD). Replaceable like FolderChooser.
  static TQuestionAsker ElevationAsker;
  static bool AskElevationDialog(HWND Owner, brisvane::TLanguage Language, const std::wstring& Text);

  // Starts a program as ShellExecuteExW does, given what it is handed;
  // false with GetLastError's code in Code when it did not. Replaceable like
  // FolderChooser, so that tests see the call without starting anything.
  using TShellStarter = std::function<bool(SHELLEXECUTEINFOW& Info, DWORD& Code)>;
  static TShellStarter ShellStarter;
  static bool ShellExecuteStart(SHELLEXECUTEINFOW& Info, DWORD& Code);
  // The command line that hands Argument over as one argument, quoted as
  // CommandLineToArgvW reads it back.
  static std::wstring QuotedArgument(const std::wstring& Argument);

  // Creates the window hidden, with its start-up values (FormCreate).
  // Settings keeps the user's choices (the language) and outlives the window.
  explicit TMainForm(brisvane::ISettingsStore& Settings);
  ~TMainForm() override;
  TMainForm(const TMainForm&) = delete;
  TMainForm& operator=(const TMainForm&) = delete;

  HWND Handle() const noexcept { return FHandle; }
  // The control or menu item of that resource identifier (IDC_..., IDM_...).
  HWND Control(int Id) const noexcept { return GetDlgItem(FHandle, Id); }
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

  // Runs the event loop until the program is asked to end; returns the exit code.
  int Run();
  // Whether the program has been asked to end (by Quit or a quit message).
  bool QuitRequested() const noexcept { return FQuitRequested; }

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
  void ShowMessageBox(const std::string& Text) override;
  void ShowErrorBox(const std::string& Text) override;
  std::optional<std::string> ChooseFolder(const std::string& Prompt) override;
  void ShowAbout() override;
  void ShowPreview(const std::string& Text) override;
  void ShowReport(const std::string& Caption, const std::string& Text) override;
  bool AskYesNo(const std::string& Text) override;
  bool OpenInFileManager(const std::string& Folder) override;
  bool CanRestartElevated() const override { return true; }
  bool AskRestartElevated(const std::string& Text) override;
  // brisvane.exe again, through ShellExecuteExW with the verb "runas" and
  // the game folder as its argument.
  bool RestartElevated(const std::string& GameFolder, std::string& Failure) override;
  // The user's UI language ("ru-RU").
  std::string SystemLanguage() const override;
  // The caption, the controls' texts and the menu of the layouts in
  // Language, and the About window's.
  void ApplyLanguage(brisvane::TLanguage Language) override;
  void Quit(int ExitCode) override;
  void CloseWindow() override;

  // The tooltip over status panel 0.
  HWND StatusTipWindow() const { return FStatusTipWindow; }

  // The window's messages, from its dialog procedure.
  INT_PTR HandleMessage(HWND Window, UINT Message, WPARAM WParam, LPARAM LParam);

 private:
  void InitDialog();
  // Runs the handler of a button or menu item; false when the id has none.
  bool Command(int Id);
  // Files dropped onto the window.
  void DropFiles(HDROP Drop);
  // The position of Menu's item whose marked letter the Russian layout
  // prints on the key that typed Typed; -1 for none.
  static int ItemOnKey(HMENU Menu, wchar_t Typed);
  // Hands a message on: the menu's shortcuts while the main window has the
  // keyboard, then dialog navigation.
  void Dispatch(MSG& Message);
  void RequestQuit(int ExitCode) noexcept;

  HWND FHandle = nullptr;
  HACCEL FAccelerators = nullptr;
  HWND FStatusTipWindow = nullptr;  // the tooltip of status panel 0
  std::wstring FStatusTip;
  brisvane::TLanguage FLanguage = brisvane::TLanguage::Russian;
  bool FRunControlsEnabled = true;
  HICON FIconBig = nullptr;
  HICON FIconSmall = nullptr;
  bool FQuitRequested = false;
  int FExitCode = 0;
  brisvane::TMainFormLogic FLogic;
};

// The program's one main window.
extern TMainForm* MainForm;
