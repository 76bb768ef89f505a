#include "win32/mainfrm.h"

#include <commctrl.h>
#include <shellapi.h>
#include <shobjidl.h>
#include <wrl/client.h>

#include <array>
#include <cwchar>
#include <stdexcept>


#include "win32/formutil.h"
#include "win32/logofrm.h"
#include "win32/previewfrm.h"
#include "win32/questionfrm.h"
#include "win32/resource.h"
#include "win32/resourcelanguage.h"
#include "ui/keys.h"

using brisvane::TLanguage;
using brisvane::win32::Narrow;
using brisvane::win32::Widen;
using Microsoft::WRL::ComPtr;

TMainForm* MainForm = nullptr;

namespace {

// What each button and menu item runs. A new command is one line here, one
// identifier in resource.h and one item in each language's menu of
// brisvane.rc. Run controls are off while a split runs.
struct TCommand {
  int Id;
  void (TMainForm::*Handler)();
  bool RunControl;
};
constexpr std::array Commands = {
    TCommand{IDC_Button1, &TMainForm::Button1Click, true},
    TCommand{IDC_Button2, &TMainForm::Button2Click, true},
    TCommand{IDM_N6, &TMainForm::N6Click, true},
    TCommand{IDM_N5, &TMainForm::N5Click, true},
    TCommand{IDM_N11, &TMainForm::N11Click, true},
    TCommand{IDM_N13, &TMainForm::N13Click, true},
    TCommand{IDM_N14, &TMainForm::N14Click, true},
    TCommand{IDM_N7, &TMainForm::N7Click, true},
    TCommand{IDM_N12, &TMainForm::N12Click, false},
    TCommand{IDM_N4, &TMainForm::N4Click, false},
    TCommand{IDM_N3, &TMainForm::N3Click, false},
    TCommand{IDM_N9, &TMainForm::N9Click, false},
    TCommand{IDM_N10, &TMainForm::N10Click, false},
    TCommand{IDC_CheckBox1, &TMainForm::CheckBoxClick, false},
    TCommand{IDC_CheckBox2, &TMainForm::CheckBoxClick, false},
    TCommand{IDC_CheckBox3, &TMainForm::CheckBoxClick, false},
    TCommand{IDC_CheckBox4, &TMainForm::CheckBoxClick, false},
    TCommand{IDC_CheckBox5, &TMainForm::CheckBoxClick, false},
    TCommand{IDC_CheckBox6, &TMainForm::CheckBoxClick, false},
};

// The notification code of a command from a shortcut (an accelerator).
constexpr WORD FromShortcut = 1;

// The check boxes of the kinds, in the order of TFileKind.
constexpr std::array<int, brisvane::FileKindCount> KindBoxes = {IDC_CheckBox1, IDC_CheckBox2, IDC_CheckBox3,
                                                               IDC_CheckBox4, IDC_CheckBox5, IDC_CheckBox6};

// The window's place on the screen and the end of status panel 0, in
// designed pixels.
constexpr int DesignedLeft = 290;
constexpr int DesignedTop = 143;
constexpr int Panel0Width = 220;

HINSTANCE Instance() { return GetModuleHandleW(nullptr); }

}  // namespace

TMainForm::TFolderChooser TMainForm::FolderChooser = &TMainForm::ChooseFolderDialog;
TMainForm::TBoxShower TMainForm::BoxShower = &TMainForm::ShowBoxDialog;
TMainForm::TQuestionAsker TMainForm::QuestionAsker = &TMainForm::AskQuestionDialog;
TMainForm::TFolderOpener TMainForm::FolderOpener = &TMainForm::OpenFolderInExplorer;
TMainForm::TQuestionAsker TMainForm::ElevationAsker = &TMainForm::AskElevationDialog;
TMainForm::TShellStarter TMainForm::ShellStarter = &TMainForm::ShellExecuteStart;

std::optional<std::wstring> TMainForm::ChooseFolderDialog(HWND Owner, const std::wstring& Prompt) {
  // A dialog that cannot be shown counts as a cancel.
  ComPtr<IFileOpenDialog> Dialog;
  if (FAILED(CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&Dialog))))
    return std::nullopt;
  FILEOPENDIALOGOPTIONS Options = 0;
  if (FAILED(Dialog->GetOptions(&Options)) ||
      FAILED(Dialog->SetOptions(Options | FOS_PICKFOLDERS | FOS_FORCEFILESYSTEM)) ||
      FAILED(Dialog->SetTitle(Prompt.c_str())) || Dialog->Show(Owner) != S_OK)
    return std::nullopt;
  ComPtr<IShellItem> Item;
  PWSTR Path = nullptr;
  if (FAILED(Dialog->GetResult(&Item)) || FAILED(Item->GetDisplayName(SIGDN_FILESYSPATH, &Path)))
    return std::nullopt;
  std::wstring Chosen(Path);
  CoTaskMemFree(Path);
  return Chosen;
}

void TMainForm::ShowBoxDialog(HWND Owner, const std::wstring& Text, bool Error) {
  MessageBoxW(Owner, Text.c_str(), brisvane::win32::ApplicationTitle, MB_OK | (Error ? MB_ICONERROR : 0u));
}

bool TMainForm::AskQuestionDialog(HWND Owner, TLanguage Language, const std::wstring& Text) {
  return TQuestionForm::Ask(Owner, Language, Text);
}

bool TMainForm::AskElevationDialog(HWND Owner, TLanguage Language, const std::wstring& Text) {
  return TQuestionForm::Ask(Owner, Language, Text, true);
}

bool TMainForm::ShellExecuteStart(SHELLEXECUTEINFOW& Info, DWORD& Code) {
  if (ShellExecuteExW(&Info)) return true;
  Code = GetLastError();
  return false;
}

std::wstring TMainForm::QuotedArgument(const std::wstring& Argument) {
  // Backslashes before a quotation mark are doubled, and so are those at the
  // end, before the closing one ("C:\" stays C:\ rather than swallowing it).
  std::wstring Quoted = L"\"";
  std::size_t Backslashes = 0;
  for (const wchar_t C : Argument) {
    if (C == L'\\') {
      ++Backslashes;
      continue;
    }
    Quoted.append(C == L'"' ? Backslashes * 2 + 1 : Backslashes, L'\\');
    Backslashes = 0;
    Quoted += C;
  }
  Quoted.append(Backslashes * 2, L'\\');
  return Quoted + L"\"";
}

bool TMainForm::AskRestartElevated(const std::string& Text) {
  return ElevationAsker && ElevationAsker(FHandle, FLanguage, brisvane::win32::MessageBoxText(Text));
}

bool TMainForm::RestartElevated(const std::string& GameFolder, std::string& Failure) {
  Failure.clear();
  std::wstring Program(MAX_PATH, L'\0');
  for (;;) {
    const DWORD Length = GetModuleFileNameW(nullptr, Program.data(), static_cast<DWORD>(Program.size()));
    if (Length == 0) {
      Failure = brisvane::SystemErrorText(static_cast<int>(GetLastError()));
      return false;
    }
    if (Length < Program.size()) {
      Program.resize(Length);
      break;
    }
    Program.resize(Program.size() * 2);
  }
  const std::wstring Parameters = QuotedArgument(Widen(GameFolder));
  SHELLEXECUTEINFOW Info{};
  Info.cbSize = sizeof Info;
  Info.fMask = SEE_MASK_NOASYNC;
  Info.hwnd = FHandle;
  Info.lpVerb = L"runas";  // the system asks for administrator rights
  Info.lpFile = Program.c_str();
  Info.lpParameters = Parameters.c_str();
  Info.nShow = SW_SHOWNORMAL;
  DWORD Code = 0;
  if (ShellStarter && ShellStarter(Info, Code)) return true;
  // The user answering No to the system's question is no failure to report.
  if (Code != ERROR_CANCELLED) Failure = brisvane::SystemErrorText(static_cast<int>(Code));
  return false;
}

bool TMainForm::OpenFolderInExplorer(HWND Owner, const std::wstring& Folder) {
  // Values above 32 mean success.
  return reinterpret_cast<INT_PTR>(ShellExecuteW(Owner, L"explore", Folder.c_str(), nullptr, nullptr, SW_SHOWNORMAL)) >
         32;
}

TMainForm::TMainForm(brisvane::ISettingsStore& Settings) : FLogic(*this, Settings) {
  // Made in the program's own language; FormCreate gives it the user's.
  FHandle = brisvane::win32::CreateDialogIn(IDD_MainForm, TLanguage::Russian, nullptr,
                                            &brisvane::win32::FormDialogProc<TMainForm>,
                                            reinterpret_cast<LPARAM>(this));
  if (FHandle == nullptr) throw std::runtime_error("cannot create the main window");
  if (MainForm == nullptr) MainForm = this;
  FLogic.FormCreate();
}

void TMainForm::Button1Click() { FLogic.Browse(); }
void TMainForm::Button2Click() { FLogic.Start(); }
void TMainForm::N3Click() { FLogic.ShowAbout(); }
void TMainForm::N4Click() { FLogic.Exit(); }
void TMainForm::N5Click() { FLogic.Start(); }
void TMainForm::N6Click() { FLogic.Browse(); }
void TMainForm::N7Click() { FLogic.Merge(); }
void TMainForm::N9Click() { FLogic.ChooseLanguage(TLanguage::Russian); }
void TMainForm::N10Click() { FLogic.ChooseLanguage(TLanguage::English); }
void TMainForm::N11Click() { FLogic.Preview(); }
void TMainForm::N12Click() { FLogic.ShowGameFolder(); }
void TMainForm::N13Click() { FLogic.CheckGame(); }
void TMainForm::N14Click() { FLogic.Tidy(); }
void TMainForm::CheckBoxClick() { FLogic.KindClicked(); }

TMainForm::~TMainForm() {
  if (MainForm == this) MainForm = nullptr;
  DestroyWindow(FHandle);  // with its menu, whichever language's it is
  if (FIconBig != nullptr) DestroyIcon(FIconBig);
  if (FIconSmall != nullptr) DestroyIcon(FIconSmall);
}

void TMainForm::InitDialog() {
  const HWND Status = Control(IDC_StatusBar1);
  // The status bar in the desktop's status-bar font rather than the window's.
  SendMessageW(Status, WM_SETFONT, 0, FALSE);
  const std::array<int, 2> Parts = {brisvane::win32::ScaledPixels(FHandle, Panel0Width), -1};
  SendMessageW(Status, SB_SETPARTS, Parts.size(), reinterpret_cast<LPARAM>(Parts.data()));
  SendMessageW(Control(IDC_ProgressBar1), PBM_SETRANGE32, 0, 100);
  // A tooltip over panel 0, for a status too long for it or one that gives a reason.
  FStatusTipWindow = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX,
                                     CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, FHandle, nullptr,
                                     Instance(), nullptr);
  TOOLINFOW Tool{};
  Tool.cbSize = sizeof Tool;
  Tool.uFlags = TTF_SUBCLASS;
  Tool.hwnd = Status;
  SendMessageW(Status, SB_GETRECT, 0, reinterpret_cast<LPARAM>(&Tool.rect));
  Tool.lpszText = FStatusTip.data();
  SendMessageW(FStatusTipWindow, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&Tool));
  SendMessageW(FStatusTipWindow, TTM_SETMAXTIPWIDTH, 0, brisvane::win32::ScaledPixels(FHandle, 400));
  // Dialog templates have no checked state: the one box ticked at start.
  CheckDlgButton(FHandle, IDC_CheckBox1, BST_CHECKED);
  // The name field takes names of any length.
  SendMessageW(Control(IDC_LabeledEdit2), EM_SETLIMITTEXT, 0, 0);
  for (int Label : {IDC_LabeledEdit1Label, IDC_LabeledEdit2Label}) brisvane::win32::FitLabelToText(Control(Label));

  FIconBig = static_cast<HICON>(LoadImageW(Instance(), MAKEINTRESOURCEW(IDI_Application), IMAGE_ICON,
                                           GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON), 0));
  FIconSmall = static_cast<HICON>(LoadImageW(Instance(), MAKEINTRESOURCEW(IDI_Application), IMAGE_ICON,
                                             GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), 0));
  SendMessageW(FHandle, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(FIconBig));
  SendMessageW(FHandle, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(FIconSmall));

  brisvane::win32::MoveToDesignedPlace(FHandle, DesignedLeft, DesignedTop);
  FAccelerators = LoadAcceleratorsW(Instance(), MAKEINTRESOURCEW(IDR_Accelerators));
  DragAcceptFiles(FHandle, TRUE);
}

INT_PTR TMainForm::HandleMessage(HWND Window, UINT Message, WPARAM WParam, LPARAM LParam) {
  switch (Message) {
    case WM_INITDIALOG:
      FHandle = Window;
      InitDialog();
      return TRUE;  // the focus goes to the first tab stop, LabeledEdit1
    case WM_COMMAND:
      // Buttons and check boxes report a click, menu items a command, both
      // as code 0; the menu's shortcuts come as code 1.
      if ((HIWORD(WParam) == BN_CLICKED || HIWORD(WParam) == FromShortcut) && Command(LOWORD(WParam))) return TRUE;
      // Enter and Esc arrive as IDOK and IDCANCEL: the window has no default
      // or cancel button, so they do nothing.
      return LOWORD(WParam) == IDOK || LOWORD(WParam) == IDCANCEL;
    case WM_CLOSE:
      // The behaviour decides whether a close is carried out now.
      if (FLogic.CloseRequested()) RequestQuit(0);
      return TRUE;
    case WM_DROPFILES:
      DropFiles(reinterpret_cast<HDROP>(WParam));
      return TRUE;
    case WM_MENUCHAR:
      // A letter no item of the menu (or the menu bar) is marked with: the
      // item marked with the Russian layout's letter on the same key, so that
      // the Russian menus open by their keys whichever layout is active.
      if (const int Item = ItemOnKey(reinterpret_cast<HMENU>(LParam), static_cast<wchar_t>(LOWORD(WParam))); Item >= 0) {
        SetWindowLongPtrW(Window, DWLP_MSGRESULT, MAKELRESULT(Item, MNC_EXECUTE));
        return TRUE;
      }
      return FALSE;
    default:
      (void)LParam;
      return FALSE;
  }
}

int TMainForm::ItemOnKey(HMENU Menu, wchar_t Typed) {
  // The key that typed the letter in the active layout, and the Russian letter on it.
  const SHORT Key = VkKeyScanW(Typed);
  if (Key == -1 || Menu == nullptr) return -1;
  const char32_t Letter = brisvane::RussianLetterOnKey(MapVirtualKeyW(LOBYTE(Key), MAPVK_VK_TO_VSC));
  if (Letter == 0) return -1;
  const int Count = GetMenuItemCount(Menu);
  for (int Item = 0; Item < Count; ++Item) {
    wchar_t Text[128] = {};
    if (GetMenuStringW(Menu, static_cast<UINT>(Item), Text, 128, MF_BYPOSITION) <= 0) continue;
    // The marked letter: the one after a single "&".
    for (const wchar_t* At = wcschr(Text, L'&'); At != nullptr && At[1] != 0; At = wcschr(At + 2, L'&')) {
      if (At[1] == L'&') continue;
      // CharLowerW lowers a single character given in place of the pointer.
      const auto Lowered = reinterpret_cast<ULONG_PTR>(CharLowerW(reinterpret_cast<LPWSTR>(static_cast<ULONG_PTR>(At[1]))));
      if (static_cast<char32_t>(static_cast<wchar_t>(Lowered)) == Letter) return Item;
      break;
    }
  }
  return -1;
}

bool TMainForm::Command(int Id) {
  for (const TCommand& Entry : Commands) {
    if (Entry.Id == Id) {
      (this->*Entry.Handler)();
      return true;
    }
  }
  return false;
}

void TMainForm::DropFiles(HDROP Drop) {
  std::vector<std::wstring> Dropped;
  const UINT Count = DragQueryFileW(Drop, 0xFFFFFFFF, nullptr, 0);
  for (UINT i = 0; i < Count; ++i) {
    const UINT Length = DragQueryFileW(Drop, i, nullptr, 0);
    std::wstring Path(static_cast<std::size_t>(Length) + 1, L'\0');
    Path.resize(DragQueryFileW(Drop, i, Path.data(), Length + 1));
    Dropped.push_back(std::move(Path));
  }
  DragFinish(Drop);
  std::vector<std::string> Paths;
  for (const std::wstring& Path : Dropped) Paths.push_back(Narrow(Path));
  FLogic.Drop(Paths);
}

void TMainForm::Dispatch(MSG& Message) {
  if (FAccelerators != nullptr && Message.hwnd != nullptr && GetAncestor(Message.hwnd, GA_ROOT) == FHandle &&
      TranslateAcceleratorW(FHandle, FAccelerators, &Message) != 0)
    return;
  brisvane::win32::DispatchWithDialogNavigation(Message);
}

int TMainForm::Run() {
  MSG Message;
  while (!FQuitRequested) {
    const BOOL Got = GetMessageW(&Message, nullptr, 0, 0);
    if (Got == 0) {
      RequestQuit(static_cast<int>(Message.wParam));
    } else if (Got > 0) {
      Dispatch(Message);
    } else {
      throw std::runtime_error("GetMessage failed");
    }
  }
  return FExitCode;
}

void TMainForm::RequestQuit(int ExitCode) noexcept {
  if (FQuitRequested) return;  // the first request gives the exit code
  FQuitRequested = true;
  FExitCode = ExitCode;
}

std::string TMainForm::GameFolderText() const {
  return Narrow(brisvane::win32::WindowText(Control(IDC_LabeledEdit1)));
}

void TMainForm::SetGameFolderText(const std::string& Text) {
  SetWindowTextW(Control(IDC_LabeledEdit1), Widen(Text).c_str());
}

std::string TMainForm::ArchiveNameText() const {
  return Narrow(brisvane::win32::WindowText(Control(IDC_LabeledEdit2)));
}

void TMainForm::SetArchiveNameText(const std::string& Text) {
  SetWindowTextW(Control(IDC_LabeledEdit2), Widen(Text).c_str());
}

bool TMainForm::KindTicked(brisvane::TFileKind Kind) const {
  return IsDlgButtonChecked(FHandle, KindBoxes.at(static_cast<std::size_t>(Kind))) == BST_CHECKED;
}

void TMainForm::SetKindTicked(brisvane::TFileKind Kind, bool Ticked) {
  CheckDlgButton(FHandle, KindBoxes.at(static_cast<std::size_t>(Kind)), Ticked ? BST_CHECKED : BST_UNCHECKED);
}

void TMainForm::SetRunControlsEnabled(bool Enabled) {
  FRunControlsEnabled = Enabled;
  const HWND Focus = GetFocus();
  bool FocusLost = false;
  const HMENU Menu = GetMenu(FHandle);
  for (const TCommand& Entry : Commands) {
    if (!Entry.RunControl) continue;
    if (const HWND Button = Control(Entry.Id); Button != nullptr) {
      FocusLost = FocusLost || (!Enabled && Button == Focus);
      EnableWindow(Button, Enabled);
    } else {
      EnableMenuItem(Menu, static_cast<UINT>(Entry.Id), static_cast<UINT>(MF_BYCOMMAND | (Enabled ? MF_ENABLED : MF_GRAYED)));
    }
  }
  // A disabled control keeps no keyboard input: the focus moves on.
  if (FocusLost) SendMessageW(FHandle, WM_NEXTDLGCTL, 0, FALSE);
  // Drops are refused while a run lasts: the pointer says so.
  DragAcceptFiles(FHandle, Enabled);
}

namespace {

// The width status panel 0 has for its text, in pixels: the panel less its
// edges and the common controls' margin on each side.
int StatusTextRoom(HWND Status) {
  RECT Panel{};
  SendMessageW(Status, SB_GETRECT, 0, reinterpret_cast<LPARAM>(&Panel));
  std::array<int, 3> Borders{};  // horizontal, vertical, between panels
  SendMessageW(Status, SB_GETBORDERS, 0, reinterpret_cast<LPARAM>(Borders.data()));
  return Panel.right - Panel.left - 2 * (GetSystemMetrics(SM_CXEDGE) + Borders[0] + 2);
}

}  // namespace

void TMainForm::SetStatus(const std::string& Text, const std::string& Tip) {
  const HWND Status = Control(IDC_StatusBar1);
  // A text wider than the panel is cut with an ellipsis, and shown whole in
  // the panel's tooltip (unless a whole reason is given for that).
  const std::wstring Whole = Widen(Text);
  std::wstring NewText = Whole;
  if (const HDC Context = GetDC(Status); Context != nullptr) {
    const HGDIOBJ Old = SelectObject(Context, brisvane::win32::ControlFont(Status));
    const int Room = StatusTextRoom(Status);
    const auto Width = [Context](const std::wstring& Line) {
      SIZE Extent{};
      GetTextExtentPoint32W(Context, Line.c_str(), static_cast<int>(Line.size()), &Extent);
      return static_cast<int>(Extent.cx);
    };
    if (Width(Whole) > Room) {
      std::size_t Keep = Whole.size();
      while (Keep > 0 && Width(Whole.substr(0, Keep) + L"\u2026") > Room) --Keep;
      NewText = Whole.substr(0, Keep) + L"\u2026";
    }
    SelectObject(Context, Old);
    ReleaseDC(Status, Context);
  }
  FStatusTip = !Tip.empty() ? Widen(Tip) : NewText != Whole ? Whole : std::wstring();
  if (FStatusTipWindow != nullptr) {
    TOOLINFOW Tool{};
    Tool.cbSize = sizeof Tool;
    Tool.hwnd = Status;
    Tool.lpszText = FStatusTip.data();
    SendMessageW(FStatusTipWindow, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&Tool));
  }
  const auto Length = LOWORD(SendMessageW(Status, SB_GETTEXTLENGTHW, 0, 0));
  std::wstring Shown(static_cast<std::size_t>(Length) + 1, L'\0');
  SendMessageW(Status, SB_GETTEXTW, 0, reinterpret_cast<LPARAM>(Shown.data()));
  Shown.resize(Length);
  if (Shown != NewText) SendMessageW(Status, SB_SETTEXTW, 0, reinterpret_cast<LPARAM>(NewText.c_str()));
}

void TMainForm::SetProgressMax(std::int32_t N) {
  const HWND Bar = Control(IDC_ProgressBar1);
  const auto Max = N < 0 ? 0 : N;
  const auto Position = static_cast<std::int32_t>(SendMessageW(Bar, PBM_GETPOS, 0, 0));
  SendMessageW(Bar, PBM_SETRANGE32, 0, Max);
  // A position beyond the new maximum shows as a full bar.
  if (Position > Max) SendMessageW(Bar, PBM_SETPOS, static_cast<WPARAM>(Max), 0);
}

void TMainForm::SetProgress(std::int32_t I) {
  SendMessageW(Control(IDC_ProgressBar1), PBM_SETPOS, static_cast<WPARAM>(I), 0);
}

int TMainForm::ProgressBarWidth() const {
  RECT Client{};
  GetClientRect(Control(IDC_ProgressBar1), &Client);
  return Client.right - Client.left;
}

void TMainForm::PumpEvents() {
  MSG Message;
  while (PeekMessageW(&Message, nullptr, 0, 0, PM_REMOVE)) {
    if (Message.message == WM_QUIT) {
      // Ends the event loop once control is back there.
      RequestQuit(static_cast<int>(Message.wParam));
      continue;
    }
    Dispatch(Message);
  }
}

void TMainForm::ShowMessageBox(const std::string& Text) {
  if (BoxShower) BoxShower(FHandle, brisvane::win32::MessageBoxText(Text), false);
}

void TMainForm::ShowErrorBox(const std::string& Text) {
  if (BoxShower) BoxShower(FHandle, brisvane::win32::MessageBoxText(Text), true);
}

std::optional<std::string> TMainForm::ChooseFolder(const std::string& Prompt) {
  const std::optional<std::wstring> Chosen = FolderChooser ? FolderChooser(FHandle, Widen(Prompt)) : std::nullopt;
  if (!Chosen || Chosen->empty()) return std::nullopt;
  return Narrow(*Chosen);
}

void TMainForm::ShowAbout() {
  if (LogoForm != nullptr) LogoForm->ShowModal();
}

void TMainForm::ShowPreview(const std::string& Text) {
  TPreviewForm::Show(FHandle, FLanguage, brisvane::win32::MessageBoxText(Text));
}

void TMainForm::ShowReport(const std::string& Caption, const std::string& Text) {
  TPreviewForm::Show(FHandle, FLanguage, brisvane::win32::MessageBoxText(Text), Widen(Caption));
}

bool TMainForm::AskYesNo(const std::string& Text) {
  return QuestionAsker && QuestionAsker(FHandle, FLanguage, brisvane::win32::MessageBoxText(Text));
}

bool TMainForm::OpenInFileManager(const std::string& Folder) {
  return FolderOpener && FolderOpener(FHandle, Widen(Folder));
}

std::string TMainForm::SystemLanguage() const { return brisvane::win32::UserLanguage(); }

void TMainForm::ApplyLanguage(TLanguage Language) {
  FLanguage = Language;
  brisvane::win32::ApplyDialogTexts(FHandle, IDD_MainForm, Language);
  for (int Label : {IDC_LabeledEdit1Label, IDC_LabeledEdit2Label}) brisvane::win32::FitLabelToText(Control(Label));
  // The language's own menu in place of the one shown, with the same items
  // off during a run and the language ticked.
  const HMENU Old = GetMenu(FHandle);
  SetMenu(FHandle, brisvane::win32::LoadMenuIn(IDR_MainMenu1, Language));
  if (Old != nullptr) DestroyMenu(Old);
  SetRunControlsEnabled(FRunControlsEnabled);
  CheckMenuRadioItem(GetMenu(FHandle), IDM_N9, IDM_N10, Language == TLanguage::Russian ? IDM_N9 : IDM_N10,
                     MF_BYCOMMAND);
  DrawMenuBar(FHandle);
  // Labels that grew or shrank leave parts of their old text behind otherwise.
  RedrawWindow(FHandle, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
  if (LogoForm != nullptr) LogoForm->ApplyLanguage(Language);
}

void TMainForm::Quit(int ExitCode) { RequestQuit(ExitCode); }

void TMainForm::CloseWindow() { PostMessageW(FHandle, WM_CLOSE, 0, 0); }
