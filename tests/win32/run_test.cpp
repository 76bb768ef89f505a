// Start driven through the real Windows window over a small game folder: a
// whole run (the same files as brisvane-cli.exe makes), the way back with its
// question, Exit and closing during a run, and the program itself started
// (with a game folder on its command line too), shown and ended.

#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <cwchar>
#include <set>
#include <utility>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "archive/fileops.h"
#include "common/damaged.h"
#include "game/gamecheck.h"
#include "split/split_testutil.h"
#include "split/tidy.h"
#include "ui/commandline.h"
#include "ui/messages.h"
#include "win32/formutil.h"
#include "win32/registrysettings.h"
#include "win32/resource.h"
#include "win32/win32testutil.h"

namespace brisvane::test {
namespace {

namespace fs = std::filesystem;

const std::vector<TFixtureEntry> GameEntries = {
    {"player.txd", 2}, {"bmx.dff", 3},  {"LAWN.TXD", 1}, {"hoop.col", 1},
    {"bmx.txd", 1},    {"city.ipl", 2}, {"readme", 1},   {"ped.ifp", 1},
};

class RunTest : public TWindowTest {
 protected:
  void SetUp() override {
    TWindowTest::SetUp();
    Game = MakeGame(Dir, "game", GameEntries);
    FolderAnswers = {win32::Widen(Game.Path)};
    Click(control::BrowseButton);
    ASSERT_EQ(Status(), Message(TMsg::StatusFound));
  }
  TGame Game;
};

// The fixture entry an archive entry came from, found by its name in any case.
const TFixtureEntry* FixtureOf(const std::string& Name, std::uint32_t* Index) {
  for (std::size_t i = 0; i < GameEntries.size(); ++i) {
    if (LowerAscii(GameEntries[i].Name) == Name) {
      *Index = static_cast<std::uint32_t>(i);
      return &GameEntries[i];
    }
  }
  return nullptr;
}

struct TStartCase {
  const char* Label;
  bool ViaMenu;
  const wchar_t* TypedName;
  const char* TargetName;
};

class StartTest : public RunTest, public ::testing::WithParamInterface<TStartCase> {};

TEST_P(StartTest, MovesTheTickedKindsAsBrisvaneCliDoes) {
  const TStartCase& C = GetParam();
  SetWindowTextW(Control(control::ArchiveNameField), C.TypedName);
  Click(control::KindBox(TFileKind::Dff));  // .dff besides the ticked .txd
  C.ViaMenu ? Command(control::StartItem) : Click(control::StartButton);

  ASSERT_EQ(Boxes.size(), 1u);
  EXPECT_FALSE(Boxes[0].Error);
  EXPECT_EQ(Boxes[0].Text.rfind(InLanguage(L"Архив gta3.img успешно разбит на 2 части:\r\n\r\n", L"gta3.img was split into 2 parts:\r\n\r\n"), 0), 0u);
  EXPECT_NE(Boxes[0].Text.find(win32::Widen(C.TargetName) + InLanguage(L" - 0,0 Mb", L" - 0.0 MB")), std::wstring::npos);
  EXPECT_EQ(Main->ArchiveNameText(), C.TargetName);
  // The ticked kinds moved, whole and in order; the rest stayed.
  const auto Target = EntriesOf(Game.Target(C.TargetName));
  EXPECT_EQ(NamesOf(Target), (std::vector<std::string>{"player.txd", "bmx.dff", "lawn.txd", "bmx.txd"}));
  const auto Source = EntriesOf(Game.Source());
  EXPECT_EQ(NamesOf(Source), (std::vector<std::string>{"hoop.col", "city.ipl", "readme", "ped.ifp"}));
  for (const auto* List : {&Target, &Source}) {
    for (const TStoredEntry& Entry : *List) {
      std::uint32_t Index = 0;
      const TFixtureEntry* Fixture = FixtureOf(Entry.Name, &Index);
      ASSERT_NE(Fixture, nullptr) << Entry.Name;
      EXPECT_EQ(Entry.Data, Pattern(static_cast<std::size_t>(Fixture->Sectors) * SectorSize, 1 + Index)) << Entry.Name;
    }
  }
  EXPECT_EQ(Status(), Message(TMsg::StatusDone));
  EXPECT_EQ(SendMessageW(Control(control::ProgressBar), PBM_GETPOS, 0, 0), 0);
  EXPECT_TRUE(IsWindowEnabled(Control(control::BrowseButton)));
  EXPECT_TRUE(IsWindowEnabled(Control(control::StartButton)));

  // brisvane-cli.exe on a fresh copy of the same game folder writes the same files.
  const TGame Other = MakeGame(Dir, "cli-game", GameEntries);
  TProgram Cli(ProgramFolder() / "brisvane-cli.exe", L"split \"" + win32::Widen(Other.Path) + L"\" --name " +
                                                        win32::Widen(C.TargetName) + L" --kinds txd,dff");
  const TProcessResult Result = Cli.Wait(60000);
  ASSERT_TRUE(Result.Ended);
  EXPECT_EQ(Result.ExitCode, 0u);
  EXPECT_EQ(Tree(fs::path(win32::Widen(Other.Path))), Tree(fs::path(win32::Widen(Game.Path))));
}

INSTANTIATE_TEST_SUITE_P(Win32, StartTest,
                         ::testing::Values(TStartCase{"ButtonDefaultName", false, L"gta3_2.img", "gta3_2.img"},
                                           TStartCase{"MenuDefaultName", true, L"gta3_2.img", "gta3_2.img"},
                                           TStartCase{"ButtonEmptyName", false, L"", "gta3_2.img"},
                                           TStartCase{"MenuOwnName", true, L"Extra.img", "Extra.img"}),
                         TLabelName());

// The way back from the menu: after a split, File -> Merge back says what it will do and
// asks; No changes nothing; Yes puts gta3.img and gta.dat back as they were
// (the entries in another order) and removes the archive.
TEST_F(RunTest, TheWayBackFromTheMenuAsksThenUndoesASplit) {
  const auto SourceBefore = EntriesOf(Game.Source());
  const TBytes DatBefore = ReadBytes(Game.GtaDat());
  Click(control::StartButton);
  ASSERT_EQ(Boxes.size(), 1u);
  const auto Split = Tree(fs::path(win32::Widen(Game.Path)));
  YesNo = {false, true};
  Command(control::MergeItem);
  ASSERT_EQ(Questions.size(), 1u);
  EXPECT_EQ(
      Questions[0].rfind(
          InLanguage(
              L"Возврат файлов из архива gta3_2.img в gta3.img:\r\n\r\nВ gta3.img вернутся файлы: 3\r\n",
              L"Moving the files of gta3_2.img back into gta3.img:\r\n\r\nEntries to go back into gta3.img: 3\r\n"),
          0),
      0u)
      << win32::Narrow(Questions[0]);
  EXPECT_EQ(Boxes.size(), 1u);
  EXPECT_EQ(Tree(fs::path(win32::Widen(Game.Path))), Split);
  Command(control::MergeItem);
  ASSERT_EQ(Questions.size(), 2u);
  ASSERT_EQ(Boxes.size(), 2u);
  EXPECT_FALSE(Boxes[1].Error) << win32::Narrow(Boxes[1].Text);
  EXPECT_EQ(Boxes[1].Text.rfind(InLanguage(L"Файлы из архива gta3_2.img возвращены в gta3.img:", L"The files of gta3_2.img are back in gta3.img:"), 0), 0u);
  EXPECT_EQ(ReadBytes(Game.GtaDat()), DatBefore);
  EXPECT_FALSE(fs::exists(fs::path(win32::Widen(Game.Target()))));
  EXPECT_EQ(EntriesOf(Game.Source()).size(), SourceBefore.size());
  EXPECT_EQ(Status(), Message(TMsg::StatusDone));
}

// File -> Tidy the archives lists what it lays out afresh and asks; No
// changes nothing, Yes mends gta3.img's broken links and says so.
TEST_F(RunTest, TidyingTheArchivesAsksThenMendsTheLinks) {
  WriteBytes(Game.Source(), DamagedImage(EditorDamage()[0]));
  const auto Before = Tree(fs::path(win32::Widen(Game.Path)));
  std::string Expected = TMessages::Of(TestLanguage()).TidyQuestion(PlanTidy({Game.Path, {}}));
  for (std::size_t At = 0; (At = Expected.find('\r', At)) != std::string::npos; At += 2) Expected.insert(At + 1, "\n");
  YesNo = {false, true};
  Command(control::TidyItem);
  ASSERT_EQ(Questions.size(), 1u);
  EXPECT_EQ(Questions[0], win32::Widen(Expected));
  EXPECT_NE(Questions[0].find(InLanguage(L"1. MODELS\\GTA3.IMG: битых связей: 2", L"1. MODELS\\GTA3.IMG: broken links: 2")),
            std::wstring::npos)
      << win32::Narrow(Questions[0]);
  EXPECT_TRUE(Boxes.empty());
  EXPECT_EQ(Tree(fs::path(win32::Widen(Game.Path))), Before);
  Command(control::TidyItem);
  ASSERT_EQ(Questions.size(), 2u);
  ASSERT_EQ(Boxes.size(), 1u);
  EXPECT_FALSE(Boxes[0].Error) << win32::Narrow(Boxes[0].Text);
  EXPECT_EQ(Boxes[0].Text.rfind(InLanguage(L"Архивы упорядочены. Записано заново архивов: 1,",
                                           L"The archives are tidied. Archives laid out afresh: 1,"),
                                0),
            0u)
      << win32::Narrow(Boxes[0].Text);
  EXPECT_EQ(Status(), Message(TMsg::StatusDone));
  const TGameCheck Check = CheckGame(Game.Path);
  ASSERT_TRUE(Check.Checks[0].Streaming.has_value());
  EXPECT_TRUE(Check.Checks[0].Streaming->Broken.empty());
  EXPECT_EQ(Check.Checks[0].Room.Unreferenced, 0);
}

// Exit chosen during a run (it waits in the queue for the run's first pump)
// stops the run, keeps the game whole, says so and ends the loop with code 0.
TEST_F(RunTest, ExitDuringARunEndsWithCodeZeroAndKeepsTheGame) {
  const TBytes SourceBefore = ReadBytes(Game.Source());
  const TBytes DatBefore = ReadBytes(Game.GtaDat());
  Click(control::KindBox(TFileKind::Dff));
  PostMessageW(MainWindow(), WM_COMMAND, MAKEWPARAM(control::ExitItem, 0), 0);
  Click(control::StartButton);
  EXPECT_TRUE(Main->QuitRequested());
  EXPECT_EQ(Main->Run(), 0);
  ASSERT_EQ(Boxes.size(), 1u);
  EXPECT_FALSE(Boxes[0].Error);
  EXPECT_EQ(Boxes[0].Text, InLanguage(L"Разбиение прервано. Все файлы игры остались прежними.",
                                      L"The split was stopped. Every file of the game is as it was."));
  EXPECT_FALSE(Main->Logic().Running());
  EXPECT_EQ(ReadBytes(Game.Source()), SourceBefore);
  EXPECT_EQ(ReadBytes(Game.GtaDat()), DatBefore);
  EXPECT_EQ(FolderNames(Game.Models()), std::set<std::string>{"gta3.img"});
}

// Closing the window during a run lets the run finish; the window closes then.
TEST_F(RunTest, ClosingDuringARunLetsItFinishFirst) {
  ShowWindow(MainWindow(), SW_SHOW);
  PostMessageW(MainWindow(), WM_SYSCOMMAND, SC_CLOSE, 0);
  Click(control::StartButton);
  EXPECT_FALSE(Main->QuitRequested());  // the close waits for the end of the run
  ASSERT_EQ(Boxes.size(), 1u);
  EXPECT_EQ(Boxes[0].Text.rfind(InLanguage(L"Архив gta3.img успешно", L"gta3.img was split"), 0), 0u);
  EXPECT_EQ(NamesOf(EntriesOf(Game.Target())), (std::vector<std::string>{"player.txd", "lawn.txd", "bmx.txd"}));
  EXPECT_EQ(Main->Run(), 0);  // the close carried out
}

// The messages sent to this thread's windows that set a button's shield.
std::vector<std::pair<HWND, LPARAM>> Shields;
LRESULT CALLBACK WatchShields(int Code, WPARAM WParam, LPARAM LParam) {
  const auto* Sent = reinterpret_cast<const CWPSTRUCT*>(LParam);
  if (Code == HC_ACTION && Sent->message == BCM_SETSHIELD) Shields.emplace_back(Sent->hwnd, Sent->lParam);
  return CallNextHookEx(nullptr, Code, WParam, LParam);
}

// A game folder this user may not write to (Program Files without
// administrator rights): the window says it is protected and offers to start
// again with administrator rights, its Yes button showing the shield. Yes
// starts this program through ShellExecuteExW with the verb "runas" and the
// game folder as its argument, and this one ends; nothing was written.
TEST_F(RunTest, AProtectedFolderOffersAStartWithAdministratorRights) {
  const TBytes SourceBefore = ReadBytes(Game.Source());
  const TBytes DatBefore = ReadBytes(Game.GtaDat());
  TFaultHookGuard Guard;
  SetIOFaultHook([](TIMGOperation Op, const std::string& File, std::int64_t) {
    return Op == TIMGOperation::Create && File.find(ProbeTemporaryPrefix) != std::string::npos ? AccessDeniedCode : 0;
  });
  TMainForm::ElevationAsker = &TMainForm::AskElevationDialog;
  struct TStarted {
    HWND Owner;
    std::wstring Verb, File, Parameters;
  };
  std::vector<TStarted> Started;
  TMainForm::ShellStarter = [&](SHELLEXECUTEINFOW& Info, DWORD&) {
    Started.push_back({Info.hwnd, Info.lpVerb, Info.lpFile, Info.lpParameters});
    return true;
  };
  Shields.clear();
  const HHOOK Hook = SetWindowsHookExW(WH_CALLWNDPROC, &WatchShields, nullptr, GetCurrentThreadId());
  ASSERT_NE(Hook, nullptr);
  TDialogSeen Seen;
  HWND Yes = nullptr;
  {
    TTicker Ticker(
        [&](int) {
          const HWND Box = FindDialog(L"Brisvane", MainWindow());
          if (Box == nullptr || !Seen.Caption.empty()) return;
          Seen = LookAt(Box);
          Yes = GetDlgItem(Box, IDYES);
          PostMessageW(Yes, BM_CLICK, 0, 0);
        },
        MainWindow());
    Click(control::StartButton);
  }
  UnhookWindowsHookEx(Hook);
  SetIOFaultHook(nullptr);

  const TMessages& Texts = TMessages::Of(TestLanguage());
  const std::string Models = Game.Path + "\\models";
  const std::string Offer = Texts.Format(
      TMsg::ElevateOffer, {Texts.DescribeError(TRunError(TRunErrorKind::FolderProtected, Models))});
  EXPECT_EQ(Seen.Labels, std::vector<std::wstring>{win32::MessageBoxText(Offer)});
  EXPECT_EQ(Seen.Buttons, (std::vector<std::wstring>{InLanguage(L"&Да", L"&Yes"), InLanguage(L"&Нет", L"&No")}));
  EXPECT_EQ(Shields, (std::vector<std::pair<HWND, LPARAM>>{{Yes, TRUE}}));
  ASSERT_EQ(Started.size(), 1u);
  wchar_t Self[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, Self, MAX_PATH);
  EXPECT_EQ(Started[0].Owner, MainWindow());
  EXPECT_EQ(Started[0].Verb, L"runas");
  EXPECT_EQ(Started[0].File, Self);
  EXPECT_EQ(Started[0].Parameters, L"\"" + win32::Widen(Game.Path) + L"\"");
  EXPECT_TRUE(Main->QuitRequested());
  EXPECT_TRUE(Boxes.empty());
  EXPECT_EQ(ReadBytes(Game.Source()), SourceBefore);
  EXPECT_EQ(ReadBytes(Game.GtaDat()), DatBefore);
  EXPECT_EQ(FolderNames(Game.Models()), std::set<std::string>{"gta3.img"});
}

// The game folder reaches the program started again as one argument, as
// CommandLineToArgvW reads it back: backslashes at the end, blanks and quotes.
TEST(ElevatedStart, TheFolderArrivesAsOneArgument) {
  for (const wchar_t* Folder : {L"C:\\Games\\GTA San Andreas", L"C:\\", L"D:\\Игры\\GTA \"SA\"\\",
                                L"\\\\server\\share\\a b\\\\"}) {
    const std::wstring Line = L"brisvane.exe " + TMainForm::QuotedArgument(Folder);
    int Count = 0;
    LPWSTR* Arguments = CommandLineToArgvW(Line.c_str(), &Count);
    ASSERT_NE(Arguments, nullptr);
    EXPECT_EQ(Count, 2) << win32::Narrow(Line);
    if (Count == 2) {
      EXPECT_STREQ(Arguments[1], Folder);
    }
    LocalFree(Arguments);
  }
}

// The program: a window titled "Brisvane" opens; closing it or Exit ends
// the program with code 0.
class ProgramTest : public ::testing::TestWithParam<bool> {};

TEST_P(ProgramTest, OpensAWindowTitledBrisvaneAndEndsWithCodeZero) {
  const bool ByExit = GetParam();
  TProgram Program(ProgramFolder() / "brisvane.exe", L"");
  const HWND Window = Program.WaitForWindow(L"Brisvane", 60000);
  ASSERT_NE(Window, nullptr);
  wchar_t Class[32] = {};
  GetClassNameW(Window, Class, 32);
  EXPECT_STREQ(Class, L"#32770");
  EXPECT_NE(GetMenu(Window), nullptr);
  EXPECT_FALSE(Program.Wait(0).Ended);  // it waits for the user
  if (ByExit) {
    PostMessageW(Window, WM_COMMAND, MAKEWPARAM(control::ExitItem, 0), 0);
  } else {
    PostMessageW(Window, WM_SYSCOMMAND, SC_CLOSE, 0);
  }
  const TProcessResult Result = Program.Wait(30000);
  ASSERT_TRUE(Result.Ended);
  EXPECT_EQ(Result.ExitCode, 0u);
}

INSTANTIATE_TEST_SUITE_P(Win32, ProgramTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& Info) { return Info.param ? "Exit" : "Closing"; });

// --help and --version are answered where the program's output goes, and no
// window opens.
class ProgramQuestionTest : public ::testing::TestWithParam<const wchar_t*> {};

TEST_P(ProgramQuestionTest, IsAnsweredOnTheOutputWithoutAWindow) {
  const std::wstring Option = GetParam();
  TTempDir Dir;
  const fs::path OutputPath = Dir.Path() / "output.txt";
  SECURITY_ATTRIBUTES Inherited{sizeof Inherited, nullptr, TRUE};
  const HANDLE Output = CreateFileW(OutputPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &Inherited, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(Output, INVALID_HANDLE_VALUE);
  TProcessResult Result;
  {
    TProgram Program(ProgramFolder() / "brisvane.exe", Option, Output);
    Result = Program.Wait(30000);
    EXPECT_EQ(Program.WaitForWindow(L"Brisvane", 0), nullptr);
  }
  CloseHandle(Output);
  ASSERT_TRUE(Result.Ended) << "the program waited: a window opened";
  EXPECT_EQ(Result.ExitCode, 0u);
  const TBytes Written = ReadBytes(OutputPath.string());
  const std::string Expected = Option == L"--version" ? WindowVersion() : WindowHelp();
  EXPECT_EQ(std::string(Written.begin(), Written.end()), Expected);
}

INSTANTIATE_TEST_SUITE_P(Win32, ProgramQuestionTest, ::testing::Values(L"--help", L"--version"),
                         [](const ::testing::TestParamInfo<const wchar_t*>& Info) {
                           return std::wstring(Info.param) == L"--help" ? "Help" : "Version";
                         });

// The text of a control of another program (WM_GETTEXT crosses processes).
std::wstring RemoteText(HWND Window) {
  wchar_t Text[2048] = {};
  SendMessageW(Window, WM_GETTEXT, 2048, reinterpret_cast<LPARAM>(Text));
  return Text;
}

// A visible dialog of the process other than Except, captioned Caption; waited for.
HWND WaitForBox(DWORD Process, HWND Except, const std::wstring& Caption, DWORD Milliseconds) {
  struct TSearch {
    DWORD Process;
    HWND Except;
    const std::wstring* Caption;
    HWND Found;
  } Search{Process, Except, &Caption, nullptr};
  for (const DWORD Start = GetTickCount(); GetTickCount() - Start < Milliseconds; Sleep(50)) {
    EnumWindows(
        [](HWND Window, LPARAM Data) -> BOOL {
          auto* S = reinterpret_cast<TSearch*>(Data);
          DWORD Owner = 0;
          GetWindowThreadProcessId(Window, &Owner);
          if (Owner != S->Process || Window == S->Except || !IsWindowVisible(Window) || TextOf(Window) != *S->Caption)
            return TRUE;
          S->Found = Window;
          return FALSE;
        },
        reinterpret_cast<LPARAM>(&Search));
    if (Search.Found != nullptr) return Search.Found;
  }
  return nullptr;
}

// The values the window keeps besides the language, removed.
void ForgetTheWindowsChoices() {
  for (const wchar_t* Name : {L"GameFolder", L"Kinds"})
    RegDeleteKeyValueW(HKEY_CURRENT_USER, L"Software\\Brisvane", Name);
}

// brisvane.exe FOLDER: the program starts with the folder handed over
// (relative to its current folder), Start splits it, and the folder and the
// ticked kinds are kept in the user's registry for the next start.
TEST(Program, TakesTheFolderOnItsCommandLineSplitsItAndKeepsIt) {
  TTempDir Dir;
  const TGame Game = MakeGame(Dir, "game", GameEntries);
  ForgetTheWindowsChoices();
  const fs::path Here = fs::current_path();
  fs::current_path(Dir.Path());
  {
    TProgram Program(ProgramFolder() / "brisvane.exe", L"game");
    fs::current_path(Here);
    const HWND Window = Program.WaitForWindow(L"Brisvane", 60000);
    ASSERT_NE(Window, nullptr);
    EXPECT_EQ(RemoteText(GetDlgItem(Window, control::GameFolderField)), win32::Widen(Game.Path));
    PostMessageW(GetDlgItem(Window, control::KindBox(TFileKind::Dff)), BM_CLICK, 0, 0);  // .dff besides .txd
    PostMessageW(GetDlgItem(Window, control::StartButton), BM_CLICK, 0, 0);
    const HWND Box = WaitForBox(Program.Id(), Window, L"Brisvane", 60000);
    ASSERT_NE(Box, nullptr);
    std::wstring Said;
    for (HWND Child = GetWindow(Box, GW_CHILD); Child != nullptr; Child = GetWindow(Child, GW_HWNDNEXT))
      Said += RemoteText(Child) + L"|";
    EXPECT_NE(Said.find(InLanguage(L"Архив gta3.img успешно разбит на 2 части:", L"gta3.img was split into 2 parts:")),
              std::wstring::npos)
        << win32::Narrow(Said);
    PostMessageW(Box, WM_COMMAND, IDOK, 0);
    EXPECT_EQ(NamesOf(EntriesOf(Game.Target())),
              (std::vector<std::string>{"player.txd", "bmx.dff", "lawn.txd", "bmx.txd"}));
    PostMessageW(Window, WM_COMMAND, MAKEWPARAM(control::ExitItem, 0), 0);
    const TProcessResult Result = Program.Wait(30000);
    ASSERT_TRUE(Result.Ended);
    EXPECT_EQ(Result.ExitCode, 0u);
  }
  fs::current_path(Here);
  EXPECT_EQ(win32::TRegistrySettings().Read("GameFolder"), std::optional<std::string>(Game.Path));
  EXPECT_EQ(win32::TRegistrySettings().Read("Kinds"), std::optional<std::string>("txd,dff"));
  {
    // The next start fills them in.
    TProgram Program(ProgramFolder() / "brisvane.exe", L"");
    const HWND Window = Program.WaitForWindow(L"Brisvane", 60000);
    ASSERT_NE(Window, nullptr);
    EXPECT_EQ(RemoteText(GetDlgItem(Window, control::GameFolderField)), win32::Widen(Game.Path));
    EXPECT_EQ(SendMessageW(GetDlgItem(Window, control::KindBox(TFileKind::Dff)), BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_EQ(SendMessageW(GetDlgItem(Window, control::KindBox(TFileKind::Dat)), BM_GETCHECK, 0, 0), BST_UNCHECKED);
    PostMessageW(Window, WM_COMMAND, MAKEWPARAM(control::ExitItem, 0), 0);
    EXPECT_TRUE(Program.Wait(30000).Ended);
  }
  ForgetTheWindowsChoices();
}

// The program starts in the language kept in HKEY_CURRENT_USER\Software\Brisvane
// unless BRISVANE_LANG names one; a setting of the wrong type is passed over.
// It writes nothing beside itself.
struct TLanguageCase {
  const char* Label;
  const wchar_t* Stored;  // REG_SZ; null: a REG_DWORD in its place
  const wchar_t* Override;  // BRISVANE_LANG; null: unset
  const wchar_t* Start;  // the Start button's text
};

class ProgramLanguageTest : public ::testing::TestWithParam<TLanguageCase> {};

TEST_P(ProgramLanguageTest, ComesFromTheRegistryOrTheEnvironment) {
  const TLanguageCase& Case = GetParam();
  const wchar_t* Key = L"Software\\Brisvane";
  if (Case.Stored != nullptr) {
    RegSetKeyValueW(HKEY_CURRENT_USER, Key, L"Language", REG_SZ, Case.Stored,
                    static_cast<DWORD>((std::wcslen(Case.Stored) + 1) * sizeof(wchar_t)));
  } else {
    const DWORD Number = 1;
    RegSetKeyValueW(HKEY_CURRENT_USER, Key, L"Language", REG_DWORD, &Number, sizeof Number);
  }
  SetEnvironmentVariableW(L"BRISVANE_LANG", Case.Override);
  const std::vector<std::wstring> Beside = FolderListing(ProgramFolder());
  {
    TProgram Program(ProgramFolder() / "brisvane.exe", L"");
    const HWND Window = Program.WaitForWindow(L"Brisvane", 60000);
    EXPECT_NE(Window, nullptr);
    if (Window != nullptr) {
      EXPECT_EQ(TextOf(GetDlgItem(Window, control::StartButton)), Case.Start);
      PostMessageW(Window, WM_COMMAND, MAKEWPARAM(control::ExitItem, 0), 0);
      EXPECT_TRUE(Program.Wait(30000).Ended);
    }
  }
  SetEnvironmentVariableW(L"BRISVANE_LANG", nullptr);
  RegDeleteKeyValueW(HKEY_CURRENT_USER, Key, L"Language");
  EXPECT_EQ(FolderListing(ProgramFolder()), Beside);
}

INSTANTIATE_TEST_SUITE_P(
    Win32, ProgramLanguageTest,
    ::testing::Values(TLanguageCase{"Stored", L"en", nullptr, L"Start"},
                      TLanguageCase{"OverriddenByTheEnvironment", L"en", L"ru", L"Старт"},
                      TLanguageCase{"BrokenSettingFallsBackToTheUsersLanguage", nullptr, nullptr,
                                    TestLanguage() == TLanguage::Russian ? L"Старт" : L"Start"}),
    TLabelName());

}  // namespace
}  // namespace brisvane::test
