// The main window on Windows: its layout as created from the resource
// script, the controls and menu items wired to the behaviour, the menu's
// keys and shortcuts, drops, the preview window and the question box, and
// the view operations (texts, status, progress, enabling, boxes, pumping,
// ending).
// What the window decides is tested once, against a fake view, in
// tests/window.

#include <windows.h>
#include <commctrl.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cwctype>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "game/gamecheck.h"
#include "split/split_testutil.h"
#include "ui/mainformlogic.h"
#include "ui/messages.h"
#include "win32/formutil.h"
#include "win32/registrysettings.h"
#include "win32/resource.h"
#include "win32/resourcelanguage.h"
#include "win32/win32testutil.h"

namespace brisvane::test {
namespace {

namespace fs = std::filesystem;

const std::wstring Found = Message(TMsg::StatusFound);
const std::wstring NotFound = Message(TMsg::StatusNotFound);
const std::wstring BrowsePrompt = Message(TMsg::BrowsePrompt);

using MainFormTest = TWindowTest;

TEST_F(MainFormTest, StartsWithTheDefaults) {
  EXPECT_EQ(MainForm, Main.get());
  EXPECT_EQ(TextOf(MainWindow()), L"Brisvane");
  EXPECT_FALSE(IsWindowVisible(MainWindow()));  // shown by the program's loop
  EXPECT_EQ(TextOf(Control(control::GameFolderField)), L"");
  EXPECT_EQ(TextOf(Control(control::ArchiveNameField)), L"gta3_2.img");
  EXPECT_EQ(Status(), NotFound);
  for (int Box : {control::KindBox(TFileKind::Txd), control::KindBox(TFileKind::Dff), control::KindBox(TFileKind::Dat), control::KindBox(TFileKind::Ipl), control::KindBox(TFileKind::Col), control::KindBox(TFileKind::Ifp)})
    EXPECT_EQ(IsDlgButtonChecked(MainWindow(), Box), Box == control::KindBox(TFileKind::Txd) ? BST_CHECKED : BST_UNCHECKED) << Box;
  PBRANGE Range{};
  SendMessageW(Control(control::ProgressBar), PBM_GETRANGE, FALSE, reinterpret_cast<LPARAM>(&Range));
  EXPECT_EQ(Range.iLow, 0);
  EXPECT_EQ(Range.iHigh, 100);
  EXPECT_EQ(SendMessageW(Control(control::ProgressBar), PBM_GETPOS, 0, 0), 0);
  // The name field takes names of any length.
  EXPECT_GE(SendMessageW(Control(control::ArchiveNameField), EM_GETLIMITTEXT, 0, 0), 0x7FFFFFFE);
  // The program's icon in the title bar and on the task bar.
  EXPECT_NE(SendMessageW(MainWindow(), WM_GETICON, ICON_BIG, 0), 0);
  EXPECT_NE(SendMessageW(MainWindow(), WM_GETICON, ICON_SMALL, 0), 0);
}

TEST_F(MainFormTest, TheIconIsTheProgramsPictureOf48Pixels) {
  const auto Icon = static_cast<HICON>(
      LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDI_Application), IMAGE_ICON, 0, 0, 0));
  ASSERT_NE(Icon, nullptr);
  ICONINFO Info{};
  ASSERT_TRUE(GetIconInfo(Icon, &Info));
  BITMAP Colour{};
  GetObjectW(Info.hbmColor, sizeof Colour, &Colour);
  EXPECT_EQ(Colour.bmWidth, 48);
  EXPECT_EQ(Colour.bmHeight, 48);
  DeleteObject(Info.hbmColor);
  DeleteObject(Info.hbmMask);
  DestroyIcon(Icon);
}

// The manifest brings version 6 of the common controls (the desktop's
// visual style) and declares per-monitor DPI awareness: the system sends the program's comctl32.dll to that
// version's assembly. (Wine's comctl32 reports 5.80 in either version, so
// its DllGetVersion cannot tell them apart.) The program carries its
// version.
TEST_F(MainFormTest, CommonControlsSixAndTheVersionComeWithTheResources) {
  ACTCTX_SECTION_KEYED_DATA Redirected{};
  Redirected.cbSize = sizeof Redirected;
  ASSERT_TRUE(FindActCtxSectionStringW(0, nullptr, ACTIVATION_CONTEXT_SECTION_DLL_REDIRECTION, L"comctl32.dll",
                                       &Redirected));
  // The same manifest makes the program aware of each monitor's DPI.
  EXPECT_EQ(GetAwarenessFromDpiAwarenessContext(GetThreadDpiAwarenessContext()), DPI_AWARENESS_PER_MONITOR_AWARE);

  const fs::path Program = ProgramFolder() / "brisvane.exe";
  DWORD Handle = 0;
  const DWORD Size = GetFileVersionInfoSizeW(Program.c_str(), &Handle);
  ASSERT_GT(Size, 0u);
  std::vector<BYTE> Info(Size);
  ASSERT_TRUE(GetFileVersionInfoW(Program.c_str(), 0, Size, Info.data()));
  VS_FIXEDFILEINFO* Fixed = nullptr;
  UINT FixedSize = 0;
  ASSERT_TRUE(VerQueryValueW(Info.data(), L"\\", reinterpret_cast<void**>(&Fixed), &FixedSize));
  EXPECT_EQ(Fixed->dwFileVersionMS, (DWORD{BRISVANE_VERSION_MAJOR} << 16) | BRISVANE_VERSION_MINOR);
  wchar_t* Name = nullptr;
  UINT NameSize = 0;
  ASSERT_TRUE(VerQueryValueW(Info.data(), L"\\StringFileInfo\\041904B0\\ProductName",
                             reinterpret_cast<void**>(&Name), &NameSize));
  EXPECT_STREQ(Name, L"Brisvane");
  // Its description in both languages.
  wchar_t* Comments = nullptr;
  UINT CommentsSize = 0;
  ASSERT_TRUE(VerQueryValueW(Info.data(), L"\\StringFileInfo\\040904B0\\Comments",
                             reinterpret_cast<void**>(&Comments), &CommentsSize));
  EXPECT_EQ(std::wstring(Comments).rfind(L"Splits the model archive", 0), 0u);
}

// The manifests of both programs, as the system reads them from the files:
// the user's own rights (no VirtualStore), long paths, and Windows 7 to 11.
TEST(Manifest, BothProgramsDeclareTheirRightsLongPathsAndSystems) {
  for (const wchar_t* Exe : {L"brisvane.exe", L"brisvane-cli.exe"}) {
    SCOPED_TRACE(win32::Narrow(Exe));
    const HMODULE Module =
        LoadLibraryExW((ProgramFolder() / Exe).c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    ASSERT_NE(Module, nullptr);
    const HRSRC Resource = FindResourceW(Module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));  // RT_MANIFEST
    ASSERT_NE(Resource, nullptr);
    const auto* Bytes = static_cast<const char*>(LockResource(LoadResource(Module, Resource)));
    const std::string Manifest(Bytes, SizeofResource(Module, Resource));
    FreeLibrary(Module);
    for (const char* Wanted :
         {"<requestedExecutionLevel level=\"asInvoker\" uiAccess=\"false\"/>",
          "<longPathAware xmlns=\"http://schemas.microsoft.com/SMI/2016/WindowsSettings\">true</longPathAware>",
          "<supportedOS Id=\"{35138b9a-5d96-4fbd-8e2d-a2440225f93a}\"/>",   // Windows 7
          "<supportedOS Id=\"{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}\"/>",   // 8
          "<supportedOS Id=\"{1f676c76-80e1-4239-95bb-83d0f6d0da78}\"/>",   // 8.1
          "<supportedOS Id=\"{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}\"/>"})  // 10 and 11
      EXPECT_NE(Manifest.find(Wanted), std::string::npos) << Wanted;
  }
}

TEST_F(MainFormTest, HasAFixedBorderWithMinimiseButNoMaximise) {
  const auto Style = static_cast<DWORD>(GetWindowLongPtrW(MainWindow(), GWL_STYLE));
  EXPECT_TRUE(Style & WS_CAPTION);
  EXPECT_TRUE(Style & WS_SYSMENU);
  EXPECT_TRUE(Style & WS_MINIMIZEBOX);
  EXPECT_FALSE(Style & WS_MAXIMIZEBOX);
  EXPECT_FALSE(Style & WS_THICKFRAME);
  EXPECT_FALSE(Style & WS_CHILD);
  EXPECT_EQ(GetWindow(MainWindow(), GW_OWNER), nullptr);  // a task-bar window of its own
}

// The layout: every control where the design puts it. The resource script
// gives each designed pixel size as the nearest whole number of dialog
// units at the design's 6 x 13 base units (a tie to the smaller); the test
// follows that rule and maps the units with the window's real base units.
struct TPlace {
  const char* Name;
  int Id;
  int Left, Top, Width, Height;  // designed pixels, in the window's client area
};
const std::array<TPlace, 13> Places = {{
    {"Button1", control::BrowseButton, 272, 16, 65, 25},
    {"LabeledEdit1", control::GameFolderField, 8, 16, 257, 21},
    {"LabeledEdit2", control::ArchiveNameField, 8, 56, 257, 21},
    {"StatusBar1", control::StatusBar, 8, 160, 329, 20},
    {"ProgressBar1", control::ProgressBar, 232, 164, 102, 14},
    {"GroupBox1", control::KindsGroup, 8, 88, 329, 65},
    // The group box's children, at its left and top plus their own.
    {"CheckBox2", control::KindBox(TFileKind::Dff), 8 + 16, 88 + 40, 49, 17},
    {"CheckBox1", control::KindBox(TFileKind::Txd), 8 + 16, 88 + 16, 49, 17},
    {"CheckBox3", control::KindBox(TFileKind::Dat), 8 + 96, 88 + 16, 49, 17},
    {"CheckBox4", control::KindBox(TFileKind::Ipl), 8 + 96, 88 + 40, 49, 17},
    {"CheckBox5", control::KindBox(TFileKind::Col), 8 + 160, 88 + 16, 49, 17},
    {"Button2", control::StartButton, 8 + 238, 88 + 24, 67, 25},
    {"CheckBox6", control::KindBox(TFileKind::Ifp), 8 + 160, 88 + 40, 49, 17},
}};

TEST_F(MainFormTest, ControlsStandWhereTheLayoutPutsThem) {
  const SIZE Base = BaseUnits(MainWindow());
  std::printf("dialog base units: %ld x %ld\n", Base.cx, Base.cy);
  RECT Client{};
  GetClientRect(MainWindow(), &Client);
  EXPECT_EQ(Client.right, DesignedHorizontal(MainWindow(), 341));
  EXPECT_EQ(Client.bottom, DesignedVertical(MainWindow(), 182));
  for (const TPlace& Place : Places) {
    SCOPED_TRACE(Place.Name);
    const HWND Item = Control(Place.Id);
    ASSERT_NE(Item, nullptr);
    EXPECT_EQ(GetParent(Item), MainWindow());
    const RECT Rect = ClientRectOf(Item);
    EXPECT_EQ(Rect.left, DesignedHorizontal(MainWindow(), Place.Left));
    EXPECT_EQ(Rect.top, DesignedVertical(MainWindow(), Place.Top));
    EXPECT_EQ(Rect.right - Rect.left, DesignedHorizontal(MainWindow(), Place.Width));
    EXPECT_EQ(Rect.bottom - Rect.top, DesignedVertical(MainWindow(), Place.Height));
  }
}

TEST_F(MainFormTest, AtTheDesignsBaseUnitsTheSizesAreWithinAPixelOfTheDesign) {
  const SIZE Base = BaseUnits(MainWindow());
  if (Base.cx != 6 || Base.cy != 13) GTEST_SKIP() << "the window font has other base units";
  RECT Client{};
  GetClientRect(MainWindow(), &Client);
  EXPECT_EQ(Client.right, 341);
  EXPECT_EQ(Client.bottom, 182);
  for (const TPlace& Place : Places) {
    const RECT Rect = ClientRectOf(Control(Place.Id));
    EXPECT_NEAR(Rect.left, Place.Left, 1) << Place.Name;
    EXPECT_NEAR(Rect.top, Place.Top, 1) << Place.Name;
    EXPECT_NEAR(Rect.right - Rect.left, Place.Width, 1) << Place.Name;
    EXPECT_NEAR(Rect.bottom - Rect.top, Place.Height, 1) << Place.Name;
  }
}

// Each field's label stands above it, as wide as its text.
TEST_F(MainFormTest, LabelsStandAboveTheirFields) {
  const struct {
    int Label, Field;
    const wchar_t* Text;
  } Rows[] = {{control::GameFolderLabel, control::GameFolderField,
               TestLanguage() == TLanguage::Russian ? L"Путь к игре GTA San Andreas" : L"Path to GTA San Andreas"},
              {control::ArchiveNameLabel, control::ArchiveNameField,
               TestLanguage() == TLanguage::Russian ? L"Имя нового архива" : L"Name of the new archive"}};
  for (const auto& Row : Rows) {
    SCOPED_TRACE(Row.Label);
    const HWND Label = Control(Row.Label);
    EXPECT_EQ(TextOf(Label), Row.Text);
    const RECT LabelRect = ClientRectOf(Label);
    const RECT FieldRect = ClientRectOf(Control(Row.Field));
    EXPECT_EQ(LabelRect.left, FieldRect.left);
    EXPECT_NEAR(FieldRect.top - LabelRect.bottom, brisvane::win32::ScaledPixels(MainWindow(), 3), 1);
    EXPECT_EQ(LabelRect.right - LabelRect.left, TextExtent(Label, Row.Text).cx);
  }
}

// Two panels, 0 up to 220 designed pixels and 1 to the end, no size grip;
// the smooth progress bar lies over panel 1 and stays drawn on top.
TEST_F(MainFormTest, StatusBarHasTwoPanelsWithTheProgressBarOverTheSecond) {
  const HWND Bar = Control(control::StatusBar);
  const HWND Progress = Control(control::ProgressBar);
  std::array<int, 4> Parts{};
  ASSERT_EQ(SendMessageW(Bar, SB_GETPARTS, Parts.size(), reinterpret_cast<LPARAM>(Parts.data())), 2);
  EXPECT_EQ(Parts[0], brisvane::win32::ScaledPixels(MainWindow(), 220));
  EXPECT_EQ(Parts[1], -1);
  const auto BarStyle = static_cast<DWORD>(GetWindowLongPtrW(Bar, GWL_STYLE));
  EXPECT_FALSE(BarStyle & SBARS_SIZEGRIP);
  EXPECT_TRUE(BarStyle & CCS_NOPARENTALIGN);
  EXPECT_TRUE(BarStyle & WS_CLIPSIBLINGS);
  EXPECT_TRUE(GetWindowLongPtrW(Progress, GWL_STYLE) & PBS_SMOOTH);

  const RECT BarRect = ClientRectOf(Bar);
  const RECT ProgressRect = ClientRectOf(Progress);
  EXPECT_GE(ProgressRect.left, BarRect.left + Parts[0]);
  EXPECT_LE(ProgressRect.right, BarRect.right);
  EXPECT_GE(ProgressRect.top, BarRect.top);
  EXPECT_LE(ProgressRect.bottom, BarRect.bottom);
  // Above the status bar in the windows' order.
  bool Above = false;
  for (HWND Next = GetWindow(Progress, GW_HWNDNEXT); Next != nullptr; Next = GetWindow(Next, GW_HWNDNEXT))
    Above = Above || Next == Bar;
  EXPECT_TRUE(Above);
}

// Tab goes through the fields, the check boxes and Start in the designed
// order, through PumpEvents' dialog navigation, and never reaches the Browse button.
TEST_F(MainFormTest, TabFollowsTheDesignedOrderAndSkipsBrowse) {
  ShowWindow(MainWindow(), SW_SHOW);
  SetForegroundWindow(MainWindow());
  Main->PumpEvents();
  EXPECT_EQ(GetFocus(), Control(control::GameFolderField));
  const std::vector<int> Expected = {control::ArchiveNameField, control::KindBox(TFileKind::Dff), control::KindBox(TFileKind::Txd), control::KindBox(TFileKind::Dat), control::KindBox(TFileKind::Ipl),
                                     control::KindBox(TFileKind::Col),    control::StartButton,   control::KindBox(TFileKind::Ifp), control::GameFolderField};
  std::vector<int> Seen;
  for (std::size_t i = 0; i < Expected.size(); ++i) {
    PostMessageW(GetFocus(), WM_KEYDOWN, VK_TAB, 0);
    PostMessageW(GetFocus(), WM_KEYUP, VK_TAB, 0);
    Main->PumpEvents();
    Seen.push_back(GetDlgCtrlID(GetFocus()));
  }
  EXPECT_EQ(Seen, Expected);
  EXPECT_FALSE(GetWindowLongPtrW(Control(control::BrowseButton), GWL_STYLE) & WS_TABSTOP);
}

TEST_F(MainFormTest, EnterAndEscapeDoNothing) {
  ShowWindow(MainWindow(), SW_SHOW);
  SetForegroundWindow(MainWindow());
  Main->PumpEvents();
  for (WPARAM Key : {WPARAM{VK_RETURN}, WPARAM{VK_ESCAPE}}) {
    PostMessageW(GetFocus(), WM_KEYDOWN, Key, 0);
    Main->PumpEvents();
  }
  EXPECT_TRUE(IsWindowVisible(MainWindow()));
  EXPECT_FALSE(Main->QuitRequested());
  EXPECT_TRUE(Boxes.empty());
  EXPECT_TRUE(Prompts.empty());
}

TEST_F(MainFormTest, TheGameFolderFieldTakesNoTyping) {
  EXPECT_TRUE(GetWindowLongPtrW(Control(control::GameFolderField), GWL_STYLE) & ES_READONLY);
  for (wchar_t Typed : std::wstring(L"abc")) SendMessageW(Control(control::GameFolderField), WM_CHAR, Typed, 0);
  EXPECT_EQ(TextOf(Control(control::GameFolderField)), L"");
  SetWindowTextW(Control(control::ArchiveNameField), L"");
  for (wchar_t Typed : std::wstring(L"мой.img")) SendMessageW(Control(control::ArchiveNameField), WM_CHAR, Typed, 0);
  EXPECT_EQ(Main->ArchiveNameText(), "мой.img");
}

std::wstring MenuText(HMENU Menu, int Position) {
  wchar_t Text[128] = {};
  GetMenuStringW(Menu, static_cast<UINT>(Position), Text, 128, MF_BYPOSITION);
  return Text;
}

TEST_F(MainFormTest, MenuHasItsItems) {
  const HMENU Bar = GetMenu(MainWindow());
  ASSERT_NE(Bar, nullptr);
  ASSERT_EQ(GetMenuItemCount(Bar), 2);
  // "&" marks each menu's and item's key; a shortcut follows a tab.
  EXPECT_EQ(MenuText(Bar, 0), InLanguage(L"&Файл", L"&File"));
  EXPECT_EQ(MenuText(Bar, 1), InLanguage(L"&Справка", L"&Help"));
  const HMENU Help = GetSubMenu(Bar, 1);
  ASSERT_EQ(GetMenuItemCount(Help), 2);
  EXPECT_EQ(MenuText(Help, 1), InLanguage(L"&Язык", L"&Language"));
  const struct {
    HMENU Menu;
    std::vector<std::pair<int, std::wstring>> Items;
  } Menus[] = {
      {GetSubMenu(Bar, 0),
       {{control::BrowseItem, InLanguage(L"&Указать папку игры\tCtrl+O", L"&Choose the game folder\tCtrl+O")},
        {control::StartItem, InLanguage(L"&Старт", L"&Start")},
        {control::PreviewItem, InLanguage(L"&Предпросмотр", L"&Preview")},
        {control::CheckGameItem, InLanguage(L"Проверить &игру", L"Chec&k the game")},
        {control::TidyItem, InLanguage(L"Упо&рядочить архивы", L"&Tidy the archives")},
        {control::MergeItem, InLanguage(L"&Вернуть файлы в gta3.img", L"&Move files back into gta3.img")},
        {control::OpenGameFolderItem, InLanguage(L"&Открыть папку игры", L"&Open the game folder")},
        {control::ExitItem, InLanguage(L"В&ыход\tCtrl+Q", L"E&xit\tCtrl+Q")}}},
      {Help, {{control::AboutItem, InLanguage(L"&О программе\tF1", L"&About\tF1")}}},
      {GetSubMenu(Help, 1), {{control::RussianItem, L"&Русский"}, {control::EnglishItem, L"&English"}}},
  };
  for (const auto& Menu : Menus) {
    ASSERT_NE(Menu.Menu, nullptr);
    ASSERT_EQ(GetMenuItemCount(Menu.Menu), static_cast<int>(Menu.Items.size()) + (Menu.Menu == Help ? 1 : 0));
    for (std::size_t i = 0; i < Menu.Items.size(); ++i) {
      const int Position = static_cast<int>(i);
      EXPECT_EQ(static_cast<int>(GetMenuItemID(Menu.Menu, Position)), Menu.Items[i].first);
      EXPECT_EQ(MenuText(Menu.Menu, Position), Menu.Items[i].second);
      // No separator or picture, and enabled; only the language in use ticked, with a bullet.
      const bool Ticked = Menu.Items[i].first == (TestLanguage() == TLanguage::Russian ? control::RussianItem : control::EnglishItem);
      EXPECT_EQ(GetMenuState(Menu.Menu, static_cast<UINT>(Position), MF_BYPOSITION),
                static_cast<UINT>(Ticked ? MF_CHECKED | MFT_RADIOCHECK : MF_STRING));
    }
  }
  // The shortcuts the menu shows are the program's accelerators.
  const HACCEL Table = LoadAcceleratorsW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDR_Accelerators));
  ASSERT_NE(Table, nullptr);
  std::vector<ACCEL> Keys(static_cast<std::size_t>(CopyAcceleratorTableW(Table, nullptr, 0)));
  CopyAcceleratorTableW(Table, Keys.data(), static_cast<int>(Keys.size()));
  std::set<std::tuple<int, int, int>> Seen;
  for (const ACCEL& Key : Keys) Seen.insert({Key.fVirt & ~FNOINVERT, Key.key, Key.cmd});
  EXPECT_EQ(Seen,
            (std::set<std::tuple<int, int, int>>{
                {FVIRTKEY | FCONTROL, 'O', control::BrowseItem}, {FVIRTKEY | FCONTROL, 'Q', control::ExitItem}, {FVIRTKEY, VK_F1, control::AboutItem}}));
}

// The letter a menu text marks with "&", as the keyboard types it.
wchar_t MarkedKey(const std::wstring& Text) {
  return static_cast<wchar_t>(towlower(Text.at(Text.find(L'&') + 1)));
}

// A visible menu of this thread, open on the screen; null when there is none.
HWND OpenMenu() {
  HWND Menu = nullptr;
  EnumThreadWindows(
      GetCurrentThreadId(),
      [](HWND Window, LPARAM Data) -> BOOL {
        wchar_t Class[16] = {};
        GetClassNameW(Window, Class, 16);
        if (!IsWindowVisible(Window) || std::wstring(Class) != L"#32768") return TRUE;
        *reinterpret_cast<HWND*>(Data) = Window;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&Menu));
  return Menu;
}

// Types each pair of keys as the keyboard sends them: Alt and the first
// opens a menu, the second then runs an item (the menu runs its own loop
// inside PumpEvents). An About window that opens is closed and counted;
// Stuck says that a menu never took its letter.
struct TMenuKeys {
  int Abouts = 0;
  bool Stuck = false;
};

TMenuKeys TypeMenuKeys(TMainForm& Main, TLogoForm& Logo, const std::vector<std::pair<wchar_t, wchar_t>>& Keys) {
  ShowWindow(Main.Handle(), SW_SHOW);
  SetForegroundWindow(Main.Handle());
  Main.PumpEvents();
  TMenuKeys Typed;
  wchar_t ItemKey = 0;  // typed once the menu is open
  TTicker Ticker(
      [&](int Tick) {
        if (Logo.Showing()) {
          ++Typed.Abouts;
          PostMessageW(Logo.Handle(), WM_SYSCOMMAND, SC_CLOSE, 0);
        }
        if (ItemKey != 0 && OpenMenu() != nullptr) {
          PostMessageW(Main.Handle(), WM_CHAR, ItemKey, 0);
          ItemKey = 0;
        }
        if (Tick == 150 && OpenMenu() != nullptr) {
          Typed.Stuck = true;
          SendMessageW(Main.Handle(), WM_CANCELMODE, 0, 0);
        }
      },
      Main.Handle());
  for (const auto& [MenuKey, Item] : Keys) {
    ItemKey = Item;
    PostMessageW(Main.Handle(), WM_SYSCHAR, MenuKey, static_cast<LPARAM>(KF_ALTDOWN) << 16);
    Main.PumpEvents();  // the menu's own loop, until the item is chosen
    Main.PumpEvents();  // the item's command
  }
  return Typed;
}

// The menus open by their keys: Alt and the marked letter of the window's
// language opens a menu, then its item's letter runs the item.
TEST_F(MainFormTest, TheMenuOpensByItsMnemonics) {
  const HMENU Bar = GetMenu(MainWindow());
  const auto Keys = [Bar](int Menu, int Item) {
    return std::pair{MarkedKey(MenuText(Bar, Menu)), MarkedKey(MenuText(GetSubMenu(Bar, Menu), Item))};
  };
  // Alt+Ф (Alt+F) У (C): Choose the game folder; Alt+С (Alt+H) О (A): About.
  const TMenuKeys Typed = TypeMenuKeys(*Main, *Logo, {Keys(0, 0), Keys(1, 0)});
  EXPECT_EQ(Prompts, std::vector<std::wstring>{BrowsePrompt});
  EXPECT_EQ(Typed.Abouts, 1);
  EXPECT_FALSE(Typed.Stuck);
}

// The Russian menus open by their keys with the Latin layout active: Alt
// and the key of Ф types "a", whose key the Russian layout marks Ф; then
// the key of У types "e".
TEST_F(MainFormTest, TheRussianMenusOpenByTheirKeysWithTheLatinLayout) {
  Main->Logic().ChooseLanguage(TLanguage::Russian);
  // Alt+A (Ф) E (У): Choose the game folder; Alt+C (С) J (О): About.
  const TMenuKeys Typed = TypeMenuKeys(*Main, *Logo, {{L'a', L'e'}, {L'c', L'j'}});
  EXPECT_EQ(Prompts, std::vector<std::wstring>{win32::Widen(TMessages::Of(TLanguage::Russian).Text(TMsg::BrowsePrompt))});
  EXPECT_EQ(Typed.Abouts, 1);
  EXPECT_FALSE(Typed.Stuck);
}

// Posts a key to the name field, with Ctrl held when Control says so, and pumps.
void PressKey(TMainForm& Main, WPARAM Key, bool Control) {
  BYTE State[256] = {};
  GetKeyboardState(State);
  State[VK_CONTROL] = Control ? 0x80 : 0;
  SetKeyboardState(State);
  PostMessageW(Main.Control(control::ArchiveNameField), WM_KEYDOWN, Key, 1);
  PostMessageW(Main.Control(control::ArchiveNameField), WM_KEYUP, Key, 1 | (3u << 30));
  Main.PumpEvents();
  State[VK_CONTROL] = 0;
  SetKeyboardState(State);
}

// Ctrl+O chooses the folder, F1 shows About, Ctrl+Q ends the program.
TEST_F(MainFormTest, TheShortcutsRunTheirItems) {
  ShowWindow(MainWindow(), SW_SHOW);
  SetForegroundWindow(MainWindow());
  Main->PumpEvents();
  PressKey(*Main, 'O', true);
  EXPECT_EQ(Prompts, std::vector<std::wstring>{BrowsePrompt});
  PressKey(*Main, 'O', false);  // O alone is typed into the name field
  EXPECT_EQ(Prompts.size(), 1u);
  int Abouts = 0;
  {
    TTicker Ticker(
        [&](int) {
          if (!Logo->Showing()) return;
          ++Abouts;
          PostMessageW(Logo->Handle(), WM_SYSCOMMAND, SC_CLOSE, 0);
        },
        MainWindow());
    PressKey(*Main, VK_F1, false);
  }
  EXPECT_EQ(Abouts, 1);
  EXPECT_FALSE(Main->QuitRequested());
  PressKey(*Main, 'Q', true);
  EXPECT_TRUE(Main->QuitRequested());
  EXPECT_EQ(Main->Run(), 0);
  EXPECT_TRUE(Boxes.empty());
}

// Alt+F4 closes the window, which ends the program as Exit does when no run lasts.
TEST_F(MainFormTest, AltF4EndsTheProgram) {
  ShowWindow(MainWindow(), SW_SHOW);
  SetForegroundWindow(MainWindow());
  Main->PumpEvents();
  PostMessageW(Control(control::ArchiveNameField), WM_SYSKEYDOWN, VK_F4, static_cast<LPARAM>(KF_ALTDOWN) << 16);
  EXPECT_EQ(Main->Run(), 0);
  EXPECT_TRUE(Boxes.empty());
}

// Files dropped onto the window, as Explorer drops them (WM_DROPFILES).
HGLOBAL DroppedFiles(const std::vector<std::wstring>& Paths) {
  std::size_t Characters = 1;
  for (const std::wstring& Path : Paths) Characters += Path.size() + 1;
  const HGLOBAL Memory = GlobalAlloc(GHND, sizeof(DROPFILES) + Characters * sizeof(wchar_t));
  auto* Drop = static_cast<DROPFILES*>(GlobalLock(Memory));
  Drop->pFiles = sizeof(DROPFILES);
  Drop->fWide = TRUE;
  auto* At = reinterpret_cast<wchar_t*>(reinterpret_cast<BYTE*>(Drop) + sizeof(DROPFILES));
  for (const std::wstring& Path : Paths) {
    std::copy(Path.begin(), Path.end(), At);
    At += Path.size() + 1;
  }
  GlobalUnlock(Memory);
  return Memory;
}

// The window takes drops: a dropped gta3.img selects its game folder;
// during a run the window takes none.
TEST_F(MainFormTest, ADroppedFileSelectsItsGameFolder) {
  const fs::path Game = Dir.Path() / fs::path(u8"Игры") / "GTA San Andreas";
  fs::create_directories(Game / "models");
  std::ofstream(Game / "models" / "gta3.img").put('x');
  EXPECT_TRUE(GetWindowLongPtrW(MainWindow(), GWL_EXSTYLE) & WS_EX_ACCEPTFILES);
  SendMessageW(MainWindow(), WM_DROPFILES,
               reinterpret_cast<WPARAM>(DroppedFiles({(Game / "models" / "gta3.img").wstring(), Dir.Path().wstring()})),
               0);
  EXPECT_EQ(TextOf(Control(control::GameFolderField)), Game.wstring());
  EXPECT_EQ(Main->Logic().GamePath(), Utf8(Game));
  EXPECT_EQ(Status(), Found);
  EXPECT_EQ(Settings.Values.at(GameFolderSetting), Utf8(Game));
  Main->SetRunControlsEnabled(false);
  EXPECT_FALSE(GetWindowLongPtrW(MainWindow(), GWL_EXSTYLE) & WS_EX_ACCEPTFILES);
  Main->SetRunControlsEnabled(true);
  EXPECT_TRUE(GetWindowLongPtrW(MainWindow(), GWL_EXSTYLE) & WS_EX_ACCEPTFILES);
  EXPECT_TRUE(Boxes.empty());
}

// A click on a kind's box is kept for the next start.
TEST_F(MainFormTest, TickedKindsAreKept) {
  Click(control::KindBox(TFileKind::Dff));
  Click(control::KindBox(TFileKind::Txd));
  Click(control::KindBox(TFileKind::Ifp));
  EXPECT_EQ(Settings.Values.at(KindsSetting), "dff,ifp");
  Main.reset();
  Logo.reset();
  Main = std::make_unique<TMainForm>(Settings);
  EXPECT_EQ(IsDlgButtonChecked(MainWindow(), control::KindBox(TFileKind::Txd)), BST_UNCHECKED);
  EXPECT_EQ(IsDlgButtonChecked(MainWindow(), control::KindBox(TFileKind::Dff)), BST_CHECKED);
  EXPECT_EQ(IsDlgButtonChecked(MainWindow(), control::KindBox(TFileKind::Ifp)), BST_CHECKED);
}

// File -> Open the game folder hands the models folder to Explorer.
TEST_F(MainFormTest, OpenTheGameFolderHandsModelsToExplorer) {
  const fs::path Game = Dir.Path() / fs::path(u8"Игры");
  fs::create_directories(Game / "models");
  FolderAnswers = {Game.wstring()};
  Command(control::BrowseItem);
  Command(control::OpenGameFolderItem);
  EXPECT_EQ(OpenedFolders, std::vector<std::wstring>{(Game / "models").wstring()});
  EXPECT_TRUE(Boxes.empty());
}

// Help -> Language: the caption, every control, the menu and the About
// window change at once, with the status line; what the user entered, the
// ticks and the run controls' state stay; the choice is kept.
TEST_F(MainFormTest, LanguageMenuChangesEveryTextAtOnce) {
  SetWindowTextW(Control(control::GameFolderField), L"C:\\Игры\\GTA");
  SetWindowTextW(Control(control::ArchiveNameField), L"my.img");
  Click(control::KindBox(TFileKind::Dat));
  Main->SetRunControlsEnabled(false);
  const struct {
    int Item;
    TLanguage Language;
    const char* Code;
  } Steps[] = {{control::EnglishItem, TLanguage::English, "en"}, {control::RussianItem, TLanguage::Russian, "ru"}};
  for (const auto& Step : Steps) {
    SCOPED_TRACE(Step.Code);
    Command(Step.Item);
    const bool English = Step.Language == TLanguage::English;
    const auto Text = [English](const wchar_t* Russian, const wchar_t* InEnglish) {
      return std::wstring(English ? InEnglish : Russian);
    };
    EXPECT_EQ(TextOf(Control(control::BrowseButton)), Text(L"Обзор...", L"Browse…"));
    EXPECT_EQ(TextOf(Control(control::StartButton)), Text(L"Старт", L"Start"));
    EXPECT_EQ(TextOf(Control(control::GameFolderLabel)), Text(L"Путь к игре GTA San Andreas", L"Path to GTA San Andreas"));
    EXPECT_EQ(TextOf(Control(control::KindsGroup)),
              Text(L" Типы файлов которые будут перемещены в новый архив ", L" Files to move to the new archive "));
    EXPECT_EQ(TextOf(Control(control::KindBox(TFileKind::Txd))), L"*.TXD");
    EXPECT_EQ(TextOf(MainWindow()), L"Brisvane");
    const HMENU Bar = GetMenu(MainWindow());
    EXPECT_EQ(MenuText(Bar, 0), Text(L"&Файл", L"&File"));
    EXPECT_EQ(MenuText(GetSubMenu(Bar, 0), 2), Text(L"&Предпросмотр", L"&Preview"));
    EXPECT_EQ(MenuText(GetSubMenu(Bar, 0), 3), Text(L"Проверить &игру", L"Chec&k the game"));
    EXPECT_EQ(MenuText(GetSubMenu(Bar, 0), 4), Text(L"Упо&рядочить архивы", L"&Tidy the archives"));
    EXPECT_EQ(MenuText(GetSubMenu(Bar, 0), 5), Text(L"&Вернуть файлы в gta3.img", L"&Move files back into gta3.img"));
    EXPECT_EQ(MenuText(GetSubMenu(Bar, 1), 1), Text(L"&Язык", L"&Language"));
    EXPECT_TRUE(GetMenuState(Bar, static_cast<UINT>(Step.Item), MF_BYCOMMAND) & MF_CHECKED);
    EXPECT_TRUE(GetMenuState(Bar, control::StartItem, MF_BYCOMMAND) & MF_GRAYED);  // still during the "run"
    EXPECT_FALSE(GetMenuState(Bar, control::AboutItem, MF_BYCOMMAND) & MF_GRAYED);
    EXPECT_EQ(Status(), win32::Widen(TMessages::Of(Step.Language).Text(TMsg::StatusNotFound)));
    EXPECT_EQ(TextOf(Logo->Control(control::TeamLabel)), Text(L"Команда Brisvane", L"The Brisvane team"));
    EXPECT_EQ(TextOf(Control(control::GameFolderField)), L"C:\\Игры\\GTA");
    EXPECT_EQ(TextOf(Control(control::ArchiveNameField)), L"my.img");
    EXPECT_EQ(IsDlgButtonChecked(MainWindow(), control::KindBox(TFileKind::Dat)), BST_CHECKED);
    EXPECT_EQ(Settings.Values.at(LanguageSetting), Step.Code);
    const HWND Label = Control(control::GameFolderLabel);
    EXPECT_EQ(ClientRectOf(Label).right - ClientRectOf(Label).left, TextExtent(Label, TextOf(Label)).cx);
  }
  EXPECT_TRUE(Boxes.empty());
}

// Both languages' layouts hold the same controls in the same places, and
// the window made from one shows what its template says.
TEST_F(MainFormTest, BothLanguagesHoldTheSameLayouts) {
  for (int Dialog : {IDD_MainForm, IDD_LogoForm, IDD_PreviewForm, IDD_QuestionForm}) {
    SCOPED_TRACE(Dialog);
    const win32::TDialogTemplate Russian = win32::ReadDialogTemplate(Dialog, TLanguage::Russian);
    const win32::TDialogTemplate English = win32::ReadDialogTemplate(Dialog, TLanguage::English);
    if (Dialog == IDD_PreviewForm) {
      EXPECT_EQ(Russian.Caption, L"Предпросмотр");
      EXPECT_EQ(English.Caption, L"Preview");
    } else {
      EXPECT_EQ(Russian.Caption, English.Caption);
    }
    ASSERT_EQ(Russian.Controls.size(), English.Controls.size());
    EXPECT_GE(Russian.Controls.size(), 2u);
    for (std::size_t i = 0; i < Russian.Controls.size(); ++i) {
      const win32::TTemplateControl& R = Russian.Controls[i];
      const win32::TTemplateControl& E = English.Controls[i];
      SCOPED_TRACE(R.Id);
      EXPECT_EQ(R.Id, E.Id);
      EXPECT_EQ(R.Class, E.Class);
      EXPECT_EQ(R.Style, E.Style);
      EXPECT_EQ(std::vector<short>({R.Left, R.Top, R.Width, R.Height}),
                std::vector<short>({E.Left, E.Top, E.Width, E.Height}));
    }
    // The windows that live as long as the program show what their template says.
    if (Dialog != IDD_MainForm && Dialog != IDD_LogoForm) continue;
    const win32::TDialogTemplate Shown = win32::ReadDialogTemplate(Dialog, TestLanguage());
    const HWND Window = Dialog == IDD_MainForm ? MainWindow() : Logo->Handle();
    for (const win32::TTemplateControl& Item : Shown.Controls) {
      const HWND Child = GetDlgItem(Window, Item.Id);
      ASSERT_NE(Child, nullptr) << Item.Id;
      wchar_t Class[64] = {};
      GetClassNameW(Child, Class, 64);
      EXPECT_EQ(_wcsicmp(Class, Item.Class.c_str()), 0) << Item.Id;
      if (!Item.Text.empty()) {
        EXPECT_EQ(TextOf(Child), Item.Text) << Item.Id;
      }
    }
  }
}

// File -> Preview shows the plan in the preview window of the window's
// language, read-only, and writes nothing; its button, Enter and Esc close it.
TEST_F(MainFormTest, ThePreviewWindowShowsThePlan) {
  const TGame Game = MakeGame(Dir, "game", {{"car.txd", 2}, {"car.dff", 1}, {"map.ipl", 1}});
  FolderAnswers = {win32::Widen(Game.Path)};
  Command(control::BrowseItem);
  ShowWindow(MainWindow(), SW_SHOW);
  const auto Before = Tree(fs::path(win32::Widen(Game.Path)));
  const std::string Plan = TMessages::Of(TestLanguage()).Preview(PlanSplit(Request(Game)));
  for (const WPARAM CloseBy : {WPARAM{IDOK}, WPARAM{VK_RETURN}, WPARAM{VK_ESCAPE}}) {
    SCOPED_TRACE(CloseBy);
    std::wstring Caption, Text, Button;
    bool ReadOnly = false;
    bool MainDisabled = false;
    {
      TTicker Ticker(
          [&](int) {
            const HWND Preview = FindDialog(InLanguage(L"Предпросмотр", L"Preview"), MainWindow());
            if (Preview == nullptr || !Caption.empty()) return;
            Caption = TextOf(Preview);
            const HWND Memo = GetDlgItem(Preview, control::PreviewText);
            Text = win32::WindowText(Memo);
            ReadOnly = (GetWindowLongPtrW(Memo, GWL_STYLE) & ES_READONLY) != 0;
            Button = TextOf(GetDlgItem(Preview, IDOK));
            MainDisabled = !IsWindowEnabled(MainWindow());
            if (CloseBy == IDOK) {
              PostMessageW(GetDlgItem(Preview, IDOK), BM_CLICK, 0, 0);
            } else {
              PostMessageW(GetFocus(), WM_KEYDOWN, CloseBy, 0);
            }
          },
          MainWindow());
      Command(control::PreviewItem);
    }
    EXPECT_EQ(Caption, InLanguage(L"Предпросмотр", L"Preview"));
    EXPECT_EQ(Text, win32::MessageBoxText(Plan));
    EXPECT_TRUE(ReadOnly);
    EXPECT_EQ(Button, InLanguage(L"Закрыть", L"Close"));
    EXPECT_TRUE(MainDisabled);
    EXPECT_TRUE(IsWindowEnabled(MainWindow()));
  }
  EXPECT_EQ(Tree(fs::path(win32::Widen(Game.Path))), Before);
  EXPECT_TRUE(Boxes.empty());
}

// File -> Check the game shows the check in the same window, captioned for
// it in the window's language, and writes nothing.
TEST_F(MainFormTest, TheCheckOfTheGameShowsItsReport) {
  const TGame Game = MakeGame(Dir, "game", {{"car.txd", 2}, {"car.dff", 1}, {"map.ipl", 1}});
  FolderAnswers = {win32::Widen(Game.Path)};
  Command(control::BrowseItem);
  ShowWindow(MainWindow(), SW_SHOW);
  const auto Before = Tree(fs::path(win32::Widen(Game.Path)));
  const std::string Report = TMessages::Of(TestLanguage()).GameCheck(CheckGame(Game.Path));
  const std::wstring Title = InLanguage(L"Проверка игры", L"Check of the game");
  std::wstring Caption, Text;
  {
    TTicker Ticker(
        [&](int) {
          const HWND Window = FindDialog(Title, MainWindow());
          if (Window == nullptr || !Caption.empty()) return;
          Caption = TextOf(Window);
          Text = win32::WindowText(GetDlgItem(Window, control::PreviewText));
          PostMessageW(GetDlgItem(Window, IDOK), BM_CLICK, 0, 0);
        },
        MainWindow());
    Command(control::CheckGameItem);
  }
  EXPECT_EQ(Caption, Title);
  EXPECT_EQ(Text, win32::MessageBoxText(Report));
  EXPECT_EQ(Tree(fs::path(win32::Widen(Game.Path))), Before);
  EXPECT_TRUE(Boxes.empty());
}

// The question box: the text, the question icon, Yes and No in the
// window's language; Yes and Enter answer yes, No, Esc and the close box no.
// A long text makes the box taller, with every line shown.
TEST_F(MainFormTest, TheQuestionBoxAnswersYesOrNo) {
  ShowWindow(MainWindow(), SW_SHOW);
  TMainForm::QuestionAsker = &TMainForm::AskQuestionDialog;
  std::string Long = "Первая строка";
  for (int i = 0; i < 12; ++i) Long += "\rещё одна строка вопроса, длинная настолько, чтобы переноситься по словам";
  const struct {
    const char* Label;
    WPARAM Answer;  // a button's id, or a key
    bool Yes;
  } Cases[] = {{"Yes", IDYES, true}, {"No", IDNO, false}, {"Enter", VK_RETURN, true}, {"Escape", VK_ESCAPE, false}};
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Label);
    TDialogSeen Seen;
    bool FitsItsText = false;
    {
      TTicker Ticker(
          [&](int) {
            const HWND Box = FindDialog(L"Brisvane", MainWindow());
            if (Box == nullptr || !Seen.Caption.empty()) return;
            Seen = LookAt(Box);
            EXPECT_EQ(GetWindow(Box, GW_OWNER), MainWindow());
            const HWND Label = GetDlgItem(Box, IDC_QuestionText);
            const RECT Place = ClientRectOf(Label);
            RECT Needed{0, 0, Place.right - Place.left, 0};
            const HDC Context = GetDC(Label);
            const HGDIOBJ Old = SelectObject(Context, reinterpret_cast<HGDIOBJ>(SendMessageW(Label, WM_GETFONT, 0, 0)));
            const std::wstring Text = TextOf(Label);
            DrawTextW(Context, Text.c_str(), -1, &Needed, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX | DT_EXPANDTABS);
            SelectObject(Context, Old);
            ReleaseDC(Label, Context);
            RECT Client{};
            GetClientRect(Box, &Client);
            FitsItsText = Needed.bottom <= Place.bottom - Place.top &&
                          Place.bottom <= ClientRectOf(GetDlgItem(Box, IDYES)).top &&
                          ClientRectOf(GetDlgItem(Box, IDYES)).bottom <= Client.bottom;
            if (Case.Answer == IDYES || Case.Answer == IDNO) {
              PostMessageW(GetDlgItem(Box, static_cast<int>(Case.Answer)), BM_CLICK, 0, 0);
            } else {
              PostMessageW(GetFocus(), WM_KEYDOWN, Case.Answer, 0);
            }
          },
          MainWindow());
      EXPECT_EQ(Main->AskYesNo(Long), Case.Yes);
    }
    EXPECT_EQ(Seen.Caption, L"Brisvane");
    EXPECT_EQ(Seen.Labels, std::vector<std::wstring>{win32::MessageBoxText(Long)});
    EXPECT_EQ(Seen.Buttons, (std::vector<std::wstring>{InLanguage(L"&Да", L"&Yes"), InLanguage(L"&Нет", L"&No")}));
    EXPECT_TRUE(Seen.Icon);
    EXPECT_TRUE(FitsItsText);
  }
}

// The settings live in the user's registry; a value of another type reads
// as nothing, and a write that cannot be made is dropped.
TEST_F(MainFormTest, SettingsAreKeptInTheUsersRegistry) {
  const std::wstring Key = L"Software\\BrisvaneTest-" + std::to_wstring(GetCurrentProcessId());
  win32::TRegistrySettings Registry(HKEY_CURRENT_USER, Key);
  EXPECT_EQ(Registry.Read("Language"), std::nullopt);
  Registry.Write("Language", "en");
  EXPECT_EQ(Registry.Read("Language"), std::optional<std::string>("en"));
  EXPECT_EQ(win32::TRegistrySettings(HKEY_CURRENT_USER, Key).Read("Language"), std::optional<std::string>("en"));
  const DWORD Number = 7;
  ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, Key.c_str(), L"Language", REG_DWORD, &Number, sizeof Number),
            ERROR_SUCCESS);
  EXPECT_EQ(Registry.Read("Language"), std::nullopt);
  RegDeleteTreeW(HKEY_CURRENT_USER, Key.c_str());
  RegDeleteKeyW(HKEY_CURRENT_USER, Key.c_str());
  // A key that may not be written: nothing is kept, nothing is thrown.
  win32::TRegistrySettings Nowhere(HKEY_LOCAL_MACHINE, L"\\no\\such\\\\key");
  Nowhere.Write("Language", "ru");
  EXPECT_EQ(Nowhere.Read("Language"), std::nullopt);
}

// Browse through its button and File -> Browse: the folder dialog is asked with the
// prompt; the chosen folder (here outside ASCII) reaches the behaviour as
// UTF-8 and shows in the field; a cancel keeps it.
TEST_F(MainFormTest, BrowseIsWiredToTheButtonAndTheMenu) {
  const fs::path Game = Dir.Path() / fs::path(u8"Игры") / "GTA San Andreas";
  fs::create_directories(Game / "models");
  std::ofstream(Game / "models" / "gta3.img").put('x');
  for (int Id : {control::BrowseButton, control::BrowseItem}) {
    SCOPED_TRACE(Id);
    SetWindowTextW(Control(control::GameFolderField), L"");
    Prompts.clear();
    FolderAnswers = {Game.wstring(), std::nullopt};
    Id == control::BrowseButton ? Click(Id) : Command(Id);
    EXPECT_EQ(Prompts, std::vector<std::wstring>{BrowsePrompt});
    EXPECT_EQ(TextOf(Control(control::GameFolderField)), Game.wstring());
    EXPECT_EQ(Main->Logic().GamePath(), Utf8(Game));
    EXPECT_EQ(Status(), Found);
    Id == control::BrowseButton ? Click(Id) : Command(Id);  // cancelled
    EXPECT_EQ(TextOf(Control(control::GameFolderField)), Game.wstring());
    EXPECT_EQ(Prompts.size(), 2u);
  }
  EXPECT_TRUE(Boxes.empty());
}

// Start through its button and File -> Start: without a game folder it is refused in a
// plain box.
TEST_F(MainFormTest, StartIsWiredToTheButtonAndTheMenu) {
  for (int Id : {control::StartButton, control::StartItem}) {
    Boxes.clear();
    Id == control::StartButton ? Click(Id) : Command(Id);
    ASSERT_EQ(Boxes.size(), 1u) << Id;
    EXPECT_EQ(Boxes[0].Text, Message(TMsg::SourceMissing));
    EXPECT_FALSE(Boxes[0].Error);
  }
}

TEST_F(MainFormTest, CheckBoxesAnswerForTheirKinds) {
  const std::array<int, FileKindCount> Ids = {control::KindBox(TFileKind::Txd), control::KindBox(TFileKind::Dff), control::KindBox(TFileKind::Dat),
                                              control::KindBox(TFileKind::Ipl), control::KindBox(TFileKind::Col), control::KindBox(TFileKind::Ifp)};
  const std::array<const wchar_t*, FileKindCount> Captions = {L"*.TXD", L"*.DFF", L"*.DAT",
                                                              L"*.IPL", L"*.COL", L"*.IFP"};
  for (std::size_t k = 0; k < Ids.size(); ++k) {
    EXPECT_EQ(TextOf(Control(Ids[k])), Captions[k]);
    for (std::size_t b = 0; b < Ids.size(); ++b) {
      // A click toggles a box.
      if ((IsDlgButtonChecked(MainWindow(), Ids[b]) == BST_CHECKED) != (b == k)) Click(Ids[b]);
    }
    for (std::size_t Kind = 0; Kind < Ids.size(); ++Kind)
      EXPECT_EQ(Main->KindTicked(static_cast<TFileKind>(Kind)), Kind == k) << k << " " << Kind;
  }
  EXPECT_TRUE(Boxes.empty());
}

// The run controls are Browse, Start, the preview, the way back and their
// menu items; the rest stays usable, and the focus leaves a control that is
// switched off.
TEST_F(MainFormTest, RunControlsAreTheButtonsAndTheirMenuItems) {
  ShowWindow(MainWindow(), SW_SHOW);
  SetForegroundWindow(MainWindow());
  SetFocus(Control(control::StartButton));
  const HMENU Menu = GetMenu(MainWindow());
  const auto MenuEnabled = [Menu](int Id) { return (GetMenuState(Menu, static_cast<UINT>(Id), MF_BYCOMMAND) & MF_GRAYED) == 0; };

  Main->SetRunControlsEnabled(false);
  EXPECT_FALSE(IsWindowEnabled(Control(control::BrowseButton)));
  EXPECT_FALSE(IsWindowEnabled(Control(control::StartButton)));
  EXPECT_FALSE(MenuEnabled(control::StartItem));
  EXPECT_FALSE(MenuEnabled(control::BrowseItem));
  EXPECT_FALSE(MenuEnabled(control::MergeItem));
  EXPECT_FALSE(MenuEnabled(control::PreviewItem));
  EXPECT_FALSE(MenuEnabled(control::CheckGameItem));
  EXPECT_FALSE(MenuEnabled(control::TidyItem));
  EXPECT_TRUE(MenuEnabled(control::AboutItem));
  EXPECT_TRUE(MenuEnabled(control::ExitItem));
  EXPECT_TRUE(MenuEnabled(control::OpenGameFolderItem));
  EXPECT_TRUE(IsWindowEnabled(Control(control::KindBox(TFileKind::Txd))));
  EXPECT_TRUE(IsWindowEnabled(Control(control::ArchiveNameField)));
  EXPECT_NE(GetFocus(), Control(control::StartButton));
  EXPECT_TRUE(IsWindowEnabled(GetFocus()));

  Main->SetRunControlsEnabled(true);
  EXPECT_TRUE(IsWindowEnabled(Control(control::BrowseButton)));
  EXPECT_TRUE(IsWindowEnabled(Control(control::StartButton)));
  EXPECT_TRUE(MenuEnabled(control::StartItem));
  EXPECT_TRUE(MenuEnabled(control::BrowseItem));
  EXPECT_TRUE(MenuEnabled(control::MergeItem));
  EXPECT_TRUE(MenuEnabled(control::PreviewItem));
  EXPECT_TRUE(MenuEnabled(control::CheckGameItem));
  EXPECT_TRUE(MenuEnabled(control::TidyItem));
}

// The whole of what status panel 0 shows: its text fits the panel in the
// status bar's font (Brisvane's own statuses always, in both languages; a
// longer one is cut with an ellipsis), and the tooltip over the panel says
// the reason or, for a text cut, the whole text.
TEST_F(MainFormTest, StatusTextsAreShownWhole) {
  const HWND Bar = Control(control::StatusBar);
  RECT Panel{};
  SendMessageW(Bar, SB_GETRECT, 0, reinterpret_cast<LPARAM>(&Panel));
  const int Room = Panel.right - Panel.left - 2 * GetSystemMetrics(SM_CXEDGE);
  const auto Width = [Bar](const std::wstring& Text) {
    const HDC Context = GetDC(Bar);
    const HGDIOBJ Old = SelectObject(Context, reinterpret_cast<HGDIOBJ>(SendMessageW(Bar, WM_GETFONT, 0, 0)));
    SIZE Extent{};
    GetTextExtentPoint32W(Context, Text.c_str(), static_cast<int>(Text.size()), &Extent);
    SelectObject(Context, Old);
    ReleaseDC(Bar, Context);
    return static_cast<int>(Extent.cx);
  };
  const auto Tip = [this, Bar] {
    std::wstring Text(1024, L'\0');
    TOOLINFOW Tool{};
    Tool.cbSize = sizeof Tool;
    Tool.hwnd = Bar;
    Tool.lpszText = Text.data();
    SendMessageW(Main->StatusTipWindow(), TTM_GETTEXTW, Text.size(), reinterpret_cast<LPARAM>(&Tool));
    Text.resize(wcslen(Text.c_str()));
    return Text;
  };
  const TMessages& Texts = TMessages::Of(TestLanguage());
  const std::pair<TMsg, const char*> Added[] = {{TMsg::StatusMerging, "gta3_2.img"}, {TMsg::StatusDefinitiveEdition, ""},
                                                {TMsg::StatusViceCity, ""}, {TMsg::StatusGta3, ""},
                                                {TMsg::StatusFoundAbove, ""},
                                                {TMsg::StatusSplitStopped, "gta3_2.img"},
                                                {TMsg::StatusSplitUntidy, "gta3_2.img"},
                                                {TMsg::StatusFoundBuild, "1.0 US Compact"},
                                                {TMsg::StatusFoundBuild, "сборка неизвестна"}};
  for (const auto& [Key, Subject] : Added) {
    const std::string Text = Texts.Format(Key, {Subject});
    Main->SetStatus(Text, "the reason");
    EXPECT_EQ(Status(), win32::Widen(Text));
    EXPECT_LE(Width(Status()), Room) << Text;
    EXPECT_EQ(Tip(), L"the reason");
  }
  const std::pair<TMsg, const char*> Fixed[] = {{TMsg::StatusFound, ""},       {TMsg::StatusNotFound, ""},
                                                {TMsg::StatusSourceEmpty, ""}, {TMsg::StatusCreating, "gta3_2.img"},
                                                {TMsg::StatusRebuilding, "gta3.img"}, {TMsg::StatusDone, ""},
                                                {TMsg::StatusCreating, "a modpack's textures, second part.img"}};
  for (const auto& [Key, Subject] : Fixed) {
    const std::wstring Text = win32::Widen(Texts.Format(Key, {Subject}));
    Main->SetStatus(win32::Narrow(Text), "");
    EXPECT_LE(Width(Status()), Room) << win32::Narrow(Text);
    if (Status() == Text) {
      EXPECT_EQ(Tip(), L"");
    } else {
      ASSERT_FALSE(Status().empty());
      EXPECT_EQ(Status().back(), L'\u2026');
      EXPECT_EQ(Text.rfind(Status().substr(0, Status().size() - 1), 0), 0u);
      EXPECT_EQ(Tip(), Text);
    }
  }
  EXPECT_NE(Status(), win32::Widen(Texts.Format(TMsg::StatusCreating, {"a modpack's textures, second part.img"})));
  // Through the window's behaviour: a Vice City folder, named, with the reason.
  fs::create_directories(Dir.Path() / "vc" / "data");
  WriteBytes((Dir.Path() / "vc" / "data" / "gta_vc.dat").string(), {});
  Main->Logic().OpenGameFolder(Utf8(Dir.Path() / "vc"));
  EXPECT_EQ(Status(), Message(TMsg::StatusViceCity));
  EXPECT_EQ(Tip(), Message(TMsg::TipViceCity));
}

// SetStatus repaints only for a new text.
TEST_F(MainFormTest, SetStatusWithTheSameTextCausesNoRepaint) {
  ShowWindow(MainWindow(), SW_SHOW);
  Main->PumpEvents();
  const HWND Bar = Control(control::StatusBar);
  int Paints = 0;
  const SUBCLASSPROC CountPaints = [](HWND Window, UINT Message, WPARAM WParam, LPARAM LParam, UINT_PTR,
                                     DWORD_PTR Count) -> LRESULT {
    if (Message == WM_PAINT) ++*reinterpret_cast<int*>(Count);
    return DefSubclassProc(Window, Message, WParam, LParam);
  };
  ASSERT_TRUE(SetWindowSubclass(Bar, CountPaints, 1, reinterpret_cast<DWORD_PTR>(&Paints)));
  Main->SetStatus(win32::Narrow(NotFound), "");
  Main->PumpEvents();
  EXPECT_EQ(Paints, 0);
  Main->SetStatus(win32::Narrow(Found), "");
  Main->PumpEvents();
  EXPECT_GT(Paints, 0);
  EXPECT_EQ(Status(), Found);
  RemoveWindowSubclass(Bar, CountPaints, 1);
}

TEST_F(MainFormTest, ProgressOperations) {
  const HWND Bar = Control(control::ProgressBar);
  const auto Position = [Bar] { return SendMessageW(Bar, PBM_GETPOS, 0, 0); };
  const auto Maximum = [Bar] { return SendMessageW(Bar, PBM_GETRANGE, FALSE, 0); };
  Main->SetProgressMax(0);  // an archive of one entry
  Main->SetProgress(0);
  EXPECT_EQ(Maximum(), 0);
  EXPECT_EQ(Position(), 0);
  Main->SetProgressMax(10);
  Main->SetProgress(7);
  EXPECT_EQ(Position(), 7);
  Main->SetProgressMax(5);  // a position beyond the new maximum: a full bar
  EXPECT_EQ(SendMessageW(Bar, PBM_GETRANGE, TRUE, 0), 0);
  EXPECT_EQ(Maximum(), 5);
  EXPECT_EQ(Position(), 5);
  RECT Client{};
  GetClientRect(Bar, &Client);
  EXPECT_EQ(Main->ProgressBarWidth(), Client.right);
  EXPECT_GT(Main->ProgressBarWidth(), 90);
}

// The behaviour's line breaks (a lone "\r") reach the box as "\r\n"; an
// error box carries the error icon.
TEST_F(MainFormTest, BoxesGetTheirTextWithWindowsLineBreaks) {
  Main->ShowMessageBox("первая\r\rтретья\r\nчетвёртая");
  Main->ShowErrorBox("Не удалось открыть файл «a»\rвторая строка.");
  ASSERT_EQ(Boxes.size(), 2u);
  EXPECT_EQ(Boxes[0].Text, L"первая\r\n\r\nтретья\r\nчетвёртая");
  EXPECT_FALSE(Boxes[0].Error);
  EXPECT_EQ(Boxes[1].Text, L"Не удалось открыть файл «a»\r\nвторая строка.");
  EXPECT_TRUE(Boxes[1].Error);
}

// The real box: captioned with the title, owned by the main window, the
// text in its lines, one OK button, the error icon only for an error.
TEST_F(MainFormTest, TheRealMessageBoxShowsTheTextAndClosesWithOk) {
  ShowWindow(MainWindow(), SW_SHOW);
  TMainForm::BoxShower = &TMainForm::ShowBoxDialog;
  for (bool Error : {false, true}) {
    SCOPED_TRACE(Error);
    std::vector<TDialogSeen> Seen;
    bool MainDisabled = false;
    {
      TTicker Ticker(
          [&](int) {
            const HWND Box = FindDialog(L"Brisvane", MainWindow());
            if (Box == nullptr) return;
            Seen.push_back(LookAt(Box));
            MainDisabled = !IsWindowEnabled(MainWindow());
            EXPECT_EQ(GetWindow(Box, GW_OWNER), MainWindow());
            SendMessageW(GetDlgItem(Box, IDOK), BM_CLICK, 0, 0);
          },
          MainWindow());
      Error ? Main->ShowErrorBox("Строка\rвторая") : Main->ShowMessageBox("Строка\rвторая");
    }
    ASSERT_EQ(Seen.size(), 1u);
    EXPECT_EQ(Seen[0].Caption, L"Brisvane");
    EXPECT_EQ(Seen[0].Labels, std::vector<std::wstring>{L"Строка\r\nвторая"});
    EXPECT_EQ(Seen[0].Buttons.size(), 1u);
    EXPECT_EQ(Seen[0].Icon, Error);
    EXPECT_TRUE(MainDisabled);
    EXPECT_TRUE(IsWindowEnabled(MainWindow()));
  }
}

// The real folder picker is titled with the prompt; cancelled, it gives nothing.
TEST_F(MainFormTest, TheRealFolderPickerIsTitledWithThePrompt) {
  ShowWindow(MainWindow(), SW_SHOW);
  bool Shown = false;
  std::optional<std::wstring> Chosen = L"not asked";
  {
    TTicker Ticker(
        [&](int) {
          const HWND Picker = FindDialog(BrowsePrompt);
          if (Picker == nullptr) return;
          Shown = true;
          PostMessageW(Picker, WM_COMMAND, IDCANCEL, 0);
        },
        MainWindow(), 30);
    Chosen = TMainForm::ChooseFolderDialog(MainWindow(), BrowsePrompt);
  }
  EXPECT_TRUE(Shown);
  EXPECT_EQ(Chosen, std::nullopt);
}

// Exit asks nothing and ends the loop with code 0; so does closing the window.
TEST_F(MainFormTest, ExitAndClosingEndTheLoopWithCodeZero) {
  for (bool ByClosing : {false, true}) {
    SCOPED_TRACE(ByClosing);
    TearDown();
    SetUp();
    ShowWindow(MainWindow(), SW_SHOW);
    if (ByClosing) {
      PostMessageW(MainWindow(), WM_SYSCOMMAND, SC_CLOSE, 0);
    } else {
      PostMessageW(MainWindow(), WM_COMMAND, MAKEWPARAM(control::ExitItem, 0), 0);
    }
    EXPECT_EQ(Main->Run(), 0);
    EXPECT_TRUE(Boxes.empty());
  }
}

// A quit request met while pumping is kept for the loop, and pumping goes on.
TEST_F(MainFormTest, PumpEventsKeepsAQuitRequestForTheLoop) {
  PostQuitMessage(3);
  PostMessageW(MainWindow(), WM_COMMAND, MAKEWPARAM(control::BrowseItem, 0), 0);
  Main->PumpEvents();
  EXPECT_EQ(Prompts.size(), 1u);  // handled after the quit request
  EXPECT_TRUE(Main->QuitRequested());
  MSG Message;
  EXPECT_FALSE(PeekMessageW(&Message, nullptr, 0, 0, PM_NOREMOVE));
  EXPECT_EQ(Main->Run(), 3);
}

}  // namespace
}  // namespace brisvane::test
