// What the main window decides, driven through a fake view: Browse, the
// folder handed over (command line, drops), what is remembered, Start with
// its refusals and messages, the preview, the way back's question, the run
// guard, Exit and closing during a run, About, the game folder opened,
// errors, and the progress bar's drawing.

#include <gtest/gtest.h>

#include <array>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "archive/imgerror.h"
#include "archive/iofaults.h"
#include "common/damaged.h"
#include "common/gamereference.h"
#include "common/executables.h"
#include "common/gameview.h"
#include "game/folder.h"
#include "game/gamecheck.h"
#include "game/gtadatedit.h"
#include "split/journal.h"
#include "split/merge.h"
#include "split/runerror.h"
#include "split/split.h"
#include "split/split_testutil.h"
#include "split/tidy.h"
#include "ui/mainformlogic.h"
#include "ui/mainview.h"
#include "ui/messages.h"
#include "ui/settings.h"

namespace brisvane::test {
namespace {

const std::string Found = "Файлы игры найдены...";
const std::string NotFound = "Файлы игры не найдены...";

// A window without a toolkit: it keeps what it is told and logs it in order.
class TFakeView : public IMainView {
 public:
  std::string Folder;
  std::string Name;
  std::array<bool, FileKindCount> Ticked{true, false, false, false, false, false};
  bool ControlsEnabled = true;
  std::string Status;
  std::string StatusTip;
  std::int32_t Max = 100;
  std::int32_t Position = 0;
  int Width = 1000;
  // "status ...", "max N", "progress I", "controls on|off", "box ...",
  // "error ...", "about", "preview ...", "ask ...", "open ...", "quit N",
  // "close"; pumps are counted, not logged.
  std::vector<std::string> Log;
  std::vector<std::string> Boxes;
  std::vector<std::string> Errors;
  // The preview window's texts, the questions asked and the answers to
  // give in turn (none left: No), and the folders opened (answering Opened).
  std::vector<std::string> Previews;
  std::vector<std::pair<std::string, std::string>> Reports;  // caption, text
  std::vector<std::string> Questions;
  std::deque<bool> YesNo;
  std::vector<std::string> OpenedFolders;
  bool Opened = true;
  std::vector<int> Quits;
  int Closes = 0;
  int Pumps = 0;
  // Answers of the folder dialog in turn (nothing: a cancel), and the prompts asked.
  std::deque<std::optional<std::string>> Answers;
  std::vector<std::string> Prompts;
  // Runs inside PumpEvents, with the number of the pump from 0.
  std::function<void(int)> OnPump;
  std::function<void()> OnAbout;
  // The system's UI language, and the languages the window was told to show in turn.
  std::string System = "ru_RU";
  std::vector<TLanguage> Languages;

  std::string GameFolderText() const override { return Folder; }
  void SetGameFolderText(const std::string& Text) override { Folder = Text; }
  std::string ArchiveNameText() const override { return Name; }
  void SetArchiveNameText(const std::string& Text) override { Name = Text; }
  bool KindTicked(TFileKind Kind) const override { return Ticked.at(static_cast<std::size_t>(Kind)); }
  void SetKindTicked(TFileKind Kind, bool On) override { Ticked.at(static_cast<std::size_t>(Kind)) = On; }
  void SetRunControlsEnabled(bool Enabled) override {
    ControlsEnabled = Enabled;
    Log.push_back(Enabled ? "controls on" : "controls off");
  }
  void SetStatus(const std::string& Text, const std::string& Tip) override {
    Status = Text;
    StatusTip = Tip;
    Log.push_back("status " + Text);
  }
  void SetProgressMax(std::int32_t N) override {
    Max = N;
    if (Position > N) Position = N;
    Log.push_back("max " + std::to_string(N));
  }
  void SetProgress(std::int32_t I) override {
    Position = I;
    Log.push_back("progress " + std::to_string(I));
  }
  int ProgressBarWidth() const override { return Width; }
  void PumpEvents() override {
    const int pump = Pumps++;
    if (OnPump) OnPump(pump);
  }
  void ShowMessageBox(const std::string& Text) override {
    Boxes.push_back(Text);
    Log.push_back("box " + Text);
  }
  void ShowErrorBox(const std::string& Text) override {
    Errors.push_back(Text);
    Log.push_back("error " + Text);
  }
  std::optional<std::string> ChooseFolder(const std::string& Prompt) override {
    Prompts.push_back(Prompt);
    if (Answers.empty()) return std::nullopt;
    std::optional<std::string> answer = Answers.front();
    Answers.pop_front();
    return answer;
  }
  void ShowAbout() override {
    Log.push_back("about");
    if (OnAbout) OnAbout();
  }
  void ShowPreview(const std::string& Text) override {
    Previews.push_back(Text);
    Log.push_back("preview " + Text);
  }
  void ShowReport(const std::string& Caption, const std::string& Text) override {
    Reports.push_back({Caption, Text});
    Log.push_back("report " + Caption);
  }
  bool AskYesNo(const std::string& Text) override {
    Questions.push_back(Text);
    Log.push_back("ask " + Text);
    if (YesNo.empty()) return false;
    const bool yes = YesNo.front();
    YesNo.pop_front();
    return yes;
  }
  bool OpenInFileManager(const std::string& Path) override {
    OpenedFolders.push_back(Path);
    Log.push_back("open " + Path);
    return Opened;
  }
  std::string SystemLanguage() const override { return System; }
  void ApplyLanguage(TLanguage Language) override { Languages.push_back(Language); }
  void Quit(int ExitCode) override {
    Quits.push_back(ExitCode);
    Log.push_back("quit " + std::to_string(ExitCode));
  }
  void CloseWindow() override {
    ++Closes;
    Log.push_back("close");
  }
  // Starting again with administrator rights: whether the view can, the
  // offers made and their answers in turn (none left: No), the folders
  // handed over, and how a start ends (started, or its failure: "" declined).
  bool CanElevate = false;
  std::vector<std::string> ElevationOffers;
  std::deque<bool> ElevateAnswers;
  std::vector<std::string> Restarts;
  std::optional<std::string> RestartFailure;
  bool CanRestartElevated() const override { return CanElevate; }
  bool AskRestartElevated(const std::string& Text) override {
    ElevationOffers.push_back(Text);
    Log.push_back("offer " + Text);
    if (ElevateAnswers.empty()) return false;
    const bool yes = ElevateAnswers.front();
    ElevateAnswers.pop_front();
    return yes;
  }
  bool RestartElevated(const std::string& GameFolder, std::string& Failure) override {
    Restarts.push_back(GameFolder);
    Failure = RestartFailure.value_or("");
    return !RestartFailure;
  }

  int Count(const std::string& prefix) const {
    int n = 0;
    for (const std::string& line : Log) n += line.rfind(prefix, 0) == 0 ? 1 : 0;
    return n;
  }
};

const std::vector<TFixtureEntry> GameEntries = {
    {"player.txd", 2}, {"bmx.dff", 3},  {"LAWN.TXD", 1}, {"hoop.col", 1},
    {"bmx.txd", 1},    {"city.ipl", 2}, {"readme", 1},   {"ped.ifp", 1},
};

// A fresh view and behaviour over a game folder of GameEntries.
class MainFormLogicTest : public ::testing::Test {
 protected:
  TTempDir Dir;
  TGame Game = MakeGame(Dir, "game", GameEntries);
  TFakeView View;
  TMemorySettings Settings;
  TMainFormLogic Logic{View, Settings, nullptr};

  void SetUp() override { Logic.FormCreate(); }

  void ChooseGame() {
    View.Answers.push_back(Game.Path);
    Logic.Browse();
    ASSERT_EQ(View.Status, Found);
    View.Log.clear();
  }
  std::vector<std::string> TargetNames(const std::string& name = DefaultArchiveName) const {
    return NamesOf(EntriesOf(Game.Target(name)));
  }
};

// ---------------------------------------------------------------------------
// Start-up and Browse.

TEST_F(MainFormLogicTest, StartsWithTheStatusAndTheDefaultName) {
  EXPECT_EQ(View.Status, NotFound);
  EXPECT_EQ(View.Name, "gta3_2.img");
  EXPECT_TRUE(View.Folder.empty());
  EXPECT_TRUE(Logic.GamePath().empty());
  EXPECT_FALSE(Logic.Running());
}

struct TBrowseCase {
  const char* Label;
  const char* Archive;  // relative path to create, empty for none
  bool AsFolder;
  bool Found;
};

class BrowseTest : public MainFormLogicTest, public ::testing::WithParamInterface<TBrowseCase> {};

TEST_P(BrowseTest, StoresTheFolderAndTestsForTheArchive) {
  const TBrowseCase& c = GetParam();
  const std::filesystem::path folder = Dir.Path() / "Game Folder";
  std::filesystem::create_directories(folder);
  if (*c.Archive != '\0') {
    const std::filesystem::path archive = folder / c.Archive;
    std::filesystem::create_directories(c.AsFolder ? archive : archive.parent_path());
    if (!c.AsFolder) WriteBytes(archive.string(), {});
  }
  View.Answers.push_back(folder.string());
  Logic.Browse();
  EXPECT_EQ(View.Prompts, std::vector<std::string>{"Укажите директорию расположения игры GTA SA"});
  EXPECT_EQ(View.Folder, folder.string());
  EXPECT_EQ(Logic.GamePath(), folder.string());
  EXPECT_EQ(View.Status, c.Found ? Found : NotFound);
  EXPECT_TRUE(View.Errors.empty());
}

INSTANTIATE_TEST_SUITE_P(
    MainFormLogic, BrowseTest,
    ::testing::Values(TBrowseCase{"ArchiveThere", "models/gta3.img", false, true},
                      TBrowseCase{"OtherLetterCase", "Models/GTA3.IMG", false, true},
                      TBrowseCase{"NoArchive", "", false, false},
                      TBrowseCase{"ArchiveIsAFolder", "models/gta3.img", true, false},
                      TBrowseCase{"AnotherName", "models/gta3.im", false, false}),
    [](const ::testing::TestParamInfo<BrowseTest::ParamType>& param) { return std::string(param.param.Label); });

TEST_F(MainFormLogicTest, ACancelKeepsTheFolderAndTestsItAgain) {
  View.Answers = {std::nullopt, Game.Path, std::nullopt};
  Logic.Browse();  // cancelled before any choice
  EXPECT_TRUE(View.Folder.empty());
  EXPECT_TRUE(Logic.GamePath().empty());
  EXPECT_EQ(View.Status, NotFound);
  Logic.Browse();
  EXPECT_EQ(View.Status, Found);
  std::filesystem::remove(Game.Source());
  Logic.Browse();  // cancelled: the same folder, tested afresh
  EXPECT_EQ(View.Folder, Game.Path);
  EXPECT_EQ(Logic.GamePath(), Game.Path);
  EXPECT_EQ(View.Status, NotFound);
  EXPECT_EQ(View.Prompts.size(), 3u);
}

TEST_F(MainFormLogicTest, AChosenPathOfTwoCharactersGetsASeparator) {
  const std::string sep = PathSeparator();
  const std::vector<std::pair<std::string, std::string>> table = {
      {"D:", "D:" + sep}, {"/g", "/g" + sep}, {"/gm", "/gm"}, {"/", "/"}, {"/games/gta/", "/games/gta/"}};
  for (const auto& [chosen, stored] : table) {
    View.Answers.push_back(chosen);
    Logic.Browse();
    EXPECT_EQ(View.Folder, stored) << chosen;
    EXPECT_EQ(Logic.GamePath(), stored) << chosen;
  }
}

// ---------------------------------------------------------------------------
// Start: refusals.

TEST_F(MainFormLogicTest, StartWithoutTheArchiveIsRefusedBeforeAnythingElse) {
  for (const bool folderChosen : {false, true}) {
    if (folderChosen) {
      View.Answers.push_back(Dir.Path().string());  // a folder without models/gta3.img
      Logic.Browse();
    }
    View.Name.clear();
    View.SetStatus("текст до старта", "");
    View.Log.clear();
    Logic.Start();
    Logic.Start();
    EXPECT_EQ(View.Log, (std::vector<std::string>{"box Не найден GTA3.IMG файл", "box Не найден GTA3.IMG файл"}));
    EXPECT_TRUE(View.Name.empty());
    EXPECT_EQ(View.Status, "текст до старта");
  }
  EXPECT_EQ(FolderNames(Game.Models()), std::set<std::string>{"gta3.img"});
}

TEST_F(MainFormLogicTest, AnEmptySourceIsRefusedWithItsStatusAndMessage) {
  WriteBytes(Game.Source(), BuildImage({}));
  ChooseGame();
  View.Name.clear();
  Logic.Start();
  EXPECT_EQ(View.Name, "gta3_2.img");  // the default went into the empty field
  EXPECT_EQ(View.Log, (std::vector<std::string>{
                          "controls off", "controls on", "status В архиве gta3.img нет ни одного файла...",
                          "box Разбиение архива gta3.img невозможно, т.к.\r архиве gta3.img нет ни одного файла..."}));
  EXPECT_EQ(FolderNames(Game.Models()), std::set<std::string>{"gta3.img"});
}

struct TFailureCase {
  const char* Label;
  std::function<void(const TGame&)> Spoil;
  std::string Name;
};

class FailedStartTest : public MainFormLogicTest, public ::testing::WithParamInterface<TFailureCase> {};

TEST_P(FailedStartTest, ShowsOneErrorBoxChangesNothingAndTheWindowGoesOn) {
  GetParam().Spoil(Game);
  const TBytes source = ReadBytes(Game.Source());
  const TBytes gtaDat = ReadBytes(Game.GtaDat());
  ChooseGame();
  View.Name = GetParam().Name;
  Logic.Start();
  ASSERT_EQ(View.Errors.size(), 1u);
  EXPECT_TRUE(View.Boxes.empty());
  EXPECT_FALSE(View.Errors[0].empty());
  EXPECT_EQ(View.Errors[0].back(), '.');  // the error-box rule was applied
  EXPECT_TRUE(View.ControlsEnabled);
  EXPECT_FALSE(Logic.Running());
  EXPECT_EQ(ReadBytes(Game.Source()), source);
  EXPECT_EQ(ReadBytes(Game.GtaDat()), gtaDat);
  EXPECT_EQ(FolderNames(Game.Models()), std::set<std::string>{"gta3.img"});
  // A second try says the same.
  Logic.Start();
  ASSERT_EQ(View.Errors.size(), 2u);
  EXPECT_EQ(View.Errors[1], View.Errors[0]);
}

INSTANTIATE_TEST_SUITE_P(
    MainFormLogic, FailedStartTest,
    ::testing::Values(TFailureCase{"NotAnArchive", [](const TGame& g) { WriteBytes(g.Source(), TBytes(4096, 'x')); },
                                   "gta3_2.img"},
                      TFailureCase{"NameOfTheSource", [](const TGame&) {}, "GTA3.IMG"},
                      TFailureCase{"NameWithASeparator", [](const TGame&) {}, "../gta3_2.img"},
                      TFailureCase{"NameOfATemporaryFile", [](const TGame&) {}, "IMGNew-1234567890abcdef.tmp"},
                      TFailureCase{"NameOfAMergesRecord", [](const TGame&) {}, "gta3_2.img.brisvane-merge"}),
    TLabelName());

TEST_F(MainFormLogicTest, TheErrorBoxSaysWhatFailed) {
  ChooseGame();
  View.Name = "GTA3.IMG";
  Logic.Start();
  ASSERT_EQ(View.Errors.size(), 1u);
  EXPECT_EQ(View.Errors[0], ErrorBoxText(TMessages::Of(TLanguage::Russian)
                                             .DescribeError(TRunError(TRunErrorKind::NameIsSource, "GTA3.IMG"))));
}

// A name this program keeps for its own files: the box says why, in the window's language.
TEST_F(MainFormLogicTest, TheErrorBoxSaysANameIsOneBrisvaneKeepsForItsOwnFiles) {
  ChooseGame();
  View.Name = "IMGNEW-1234567890ABCDEF.TMP";
  Logic.Start();
  ASSERT_EQ(View.Errors.size(), 1u);
  EXPECT_NE(View.Errors[0].find("Такие имена Brisvane оставляет за своими временными файлами"), std::string::npos)
      << View.Errors[0];
}

TEST_F(MainFormLogicTest, AnErrorOutsideTheLibraryIsShownToo) {
  struct TThrowingView : TFakeView {
    std::optional<std::string> ChooseFolder(const std::string&) override { throw 42; }
  } view;
  TMemorySettings settings;
  TMainFormLogic logic(view, settings, nullptr);
  logic.Browse();
  EXPECT_EQ(view.Errors, std::vector<std::string>{"Непредвиденная ошибка."});
}

// ---------------------------------------------------------------------------
// Start: a run.

TEST_F(MainFormLogicTest, StartMovesTheTickedKindsAndReports) {
  ChooseGame();
  View.Name.clear();
  View.Ticked[static_cast<std::size_t>(TFileKind::Dff)] = true;
  Logic.Start();

  TSplitResult expected;
  expected.SourcePath = SourceArchivePath(Game.Path);
  expected.TargetPath = Game.Path + PathSeparator() + "models" + PathSeparator() + "gta3_2.img";
  ASSERT_EQ(View.Boxes.size(), 1u) << (View.Errors.empty() ? "" : View.Errors[0]);
  EXPECT_EQ(View.Boxes[0], "Архив gta3.img успешно разбит на 2 части:\r\r" + expected.SourcePath + " - 0,0 Mb\r" +
                               expected.TargetPath + " - 0,0 Mb\r\r" +
                               "Перемещено файлов: 4. В начало gta.dat добавлена строка IMG MODELS\\GTA3_2.IMG.\r"
                               "Игра: исполняемый файл игры не найден");
  EXPECT_EQ(View.Name, "gta3_2.img");
  EXPECT_EQ(TargetNames(), (std::vector<std::string>{"player.txd", "bmx.dff", "lawn.txd", "bmx.txd"}));
  EXPECT_EQ(NamesOf(EntriesOf(Game.Source())), (std::vector<std::string>{"hoop.col", "city.ipl", "readme", "ped.ifp"}));
  EXPECT_EQ(GtaDatLines(AsText(ReadBytes(Game.GtaDat())))[0], "IMG MODELS\\GTA3_2.IMG");

  // The bar: the new archive's 4 entries as they are copied (entry i at
  // position i of 3), then the compaction's 4 entries of 4. The position 0
  // the bar already shows at the start is not drawn again.
  ASSERT_GE(View.Log.size(), 6u);
  EXPECT_EQ(std::vector<std::string>(View.Log.begin(), View.Log.begin() + 3),
            (std::vector<std::string>{"controls off", "max 3", "status Создание архива... gta3_2.img"}));
  const std::vector<std::string> ending = {"controls on", "progress 0", "status Завершено...", "box " + View.Boxes[0]};
  EXPECT_EQ(std::vector<std::string>(View.Log.end() - 4, View.Log.end()), ending);
  const auto compaction = std::find(View.Log.begin(), View.Log.end(), "status Ребилд архива... gta3.img");
  ASSERT_NE(compaction, View.Log.end());
  EXPECT_EQ(*(compaction - 1), "max 4");
  EXPECT_EQ(*(compaction - 2), "progress 3");  // the new archive's bar ends full
  EXPECT_EQ(*(View.Log.end() - 5), "progress 4");  // and so does the compaction's
  EXPECT_GE(View.Pumps, 2);  // in both copies
  EXPECT_TRUE(View.ControlsEnabled);
}

// A Start that would move nothing is refused with a clear message, and writes nothing.
TEST_F(MainFormLogicTest, AStartWithNothingToMoveIsRefusedAndWritesNothing) {
  ChooseGame();
  AgeTree(Game.Path);
  const auto before = TreeState(Game.Path);
  View.Ticked = {};
  Logic.Start();
  ASSERT_EQ(View.Errors.size(), 1u);
  EXPECT_EQ(View.Errors[0], ErrorBoxText(TMessages::Of(TLanguage::Russian).Text(TMsg::NoKindTicked)));
  View.Ticked[static_cast<std::size_t>(TFileKind::Dat)] = true;  // no .dat entry in the archive
  Logic.Start();
  ASSERT_EQ(View.Errors.size(), 2u);
  EXPECT_NE(View.Errors[1].find("нет файлов отмеченных типов"), std::string::npos) << View.Errors[1];
  EXPECT_TRUE(View.Boxes.empty());
  EXPECT_EQ(TreeState(Game.Path), before);
}

TEST_F(MainFormLogicTest, AnArchiveOfOneEntryGivesAMaximumOfZero) {
  WriteBytes(Game.Source(), BuildImage({{"a.txd", 1}}));
  ChooseGame();
  Logic.Start();
  ASSERT_EQ(View.Boxes.size(), 1u);
  EXPECT_EQ(View.Log.at(1), "max 0");
  EXPECT_EQ(View.Position, 0);
}

TEST_F(MainFormLogicTest, ProgressThatFillsNoFurtherPixelIsNotDrawn) {
  std::vector<TFixtureEntry> many;
  for (int i = 0; i < 600; ++i) many.push_back({Numbered("e", i) + (i % 2 ? ".txd" : ".dff"), 1});
  WriteBytes(Game.Source(), BuildImage(many));
  View.Width = 50;
  // Each phase's positions as the pumps see them, and its maximum.
  std::vector<std::vector<std::int32_t>> seen;
  std::vector<std::int32_t> maxima;
  std::size_t phases = 0;
  View.OnPump = [&](int) {
    const std::size_t now = static_cast<std::size_t>(View.Count("max "));
    if (now != phases) {
      phases = now;
      seen.emplace_back();
      maxima.push_back(View.Max);
    }
    seen.back().push_back(View.Position);
  };
  ChooseGame();
  Logic.Start();
  ASSERT_EQ(View.Boxes.size(), 1u);
  ASSERT_EQ(seen.size(), 2u);  // the new archive's copy, the compaction
  // About one drawing per pixel in each phase instead of one per entry (the
  // compaction starts by emptying the full bar), and the final 0.
  EXPECT_LE(View.Count("progress "), 50 + 51 + 1);
  EXPECT_GE(View.Count("progress "), 2 * 49);
  for (std::size_t p = 0; p < seen.size(); ++p) {
    SCOPED_TRACE(p);
    EXPECT_EQ(maxima[p], p == 0 ? 299 : 300);
    // The bar only moves forward within a phase, and ends full.
    for (std::size_t i = 1; i < seen[p].size(); ++i) EXPECT_LE(seen[p][i - 1], seen[p][i]);
    EXPECT_EQ(seen[p].back(), maxima[p]);
  }
}

// ---------------------------------------------------------------------------
// During a run.

TEST_F(MainFormLogicTest, DuringARunBrowseAndStartAreOffAndATickedKindWaitsForTheNextRun) {
  ChooseGame();
  std::vector<bool> enabled;
  bool running = false;
  View.OnPump = [&](int pump) {
    if (pump != 0) return;
    running = Logic.Running();
    enabled.push_back(View.ControlsEnabled);
    // The run planned its moves before it wrote anything: this counts for the next run.
    View.Ticked[static_cast<std::size_t>(TFileKind::Col)] = true;
    View.Answers.push_back(Dir.Path().string());
    Logic.Browse();
    Logic.Start();
  };
  Logic.Start();
  EXPECT_TRUE(running);
  EXPECT_EQ(enabled, std::vector<bool>{false});
  EXPECT_TRUE(View.Prompts.size() == 1u);  // only the choice before the run
  EXPECT_EQ(Logic.GamePath(), Game.Path);
  ASSERT_EQ(View.Boxes.size(), 1u);  // the final message only
  EXPECT_TRUE(View.Errors.empty());
  EXPECT_EQ(TargetNames(), (std::vector<std::string>{"player.txd", "lawn.txd", "bmx.txd"}));
  EXPECT_TRUE(View.ControlsEnabled);
}

struct TExitCase {
  const char* Label;
  TPhase Phase;  // Exit is chosen in the first pump of this phase
};

class ExitDuringARunTest : public MainFormLogicTest, public ::testing::WithParamInterface<TExitCase> {};

TEST_P(ExitDuringARunTest, StopsAtTheNextPumpTakesBackWhatItDidSaysSoAndQuitsWithZero) {
  const bool merge = GetParam().Phase == TPhase::Merging;
  if (merge) {
    // The way back of a split made before.
    TNullFeedback quiet;
    ASSERT_EQ(RunSplit(TSplitRequest{Game.Path, "", [](TFileKind k) { return k == TFileKind::Txd; }}, quiet).Outcome,
              TSplitOutcome::Done);
  }
  std::map<std::string, TBytes> before;
  for (const auto& [file, state] : TreeState(Game.Path)) before[file] = state.Bytes;
  ChooseGame();
  View.Ticked[static_cast<std::size_t>(TFileKind::Dff)] = true;
  const std::string phaseStatus = GetParam().Phase == TPhase::Moving     ? "Создание архива... "
                                  : GetParam().Phase == TPhase::Merging ? "Возврат архива... "
                                                                         : "Ребилд архива... ";
  bool chosen = false;
  View.OnPump = [&](int) {
    if (chosen || View.Status.rfind(phaseStatus, 0) != 0) return;
    chosen = true;
    Logic.Exit();
    EXPECT_TRUE(View.Quits.empty());  // not inside the run
  };
  if (merge) {
    View.YesNo = {true};
    Logic.Merge();
  } else {
    Logic.Start();
  }
  ASSERT_TRUE(chosen);
  EXPECT_EQ(View.Quits, std::vector<int>{0});
  EXPECT_EQ(View.Boxes, std::vector<std::string>{TMessages::Of(TLanguage::Russian).Text(
                            merge ? TMsg::MergeStopped : TMsg::SplitStopped)});
  // One message, before the program ends.
  ASSERT_GE(View.Log.size(), 2u);
  EXPECT_EQ(View.Log[View.Log.size() - 2], "box " + View.Boxes[0]);
  EXPECT_EQ(View.Log.back(), "quit 0");
  EXPECT_TRUE(View.Errors.empty());
  EXPECT_FALSE(Logic.Running());
  EXPECT_TRUE(View.ControlsEnabled);
  // A stopped run is a failed one: every file as it was, also when the new
  // archive was complete and registered already.
  std::map<std::string, TBytes> after;
  for (const auto& [file, state] : TreeState(Game.Path)) after[file] = state.Bytes;
  EXPECT_EQ(after, before);
}

INSTANTIATE_TEST_SUITE_P(MainFormLogic, ExitDuringARunTest,
                         ::testing::Values(TExitCase{"MovingEntries", TPhase::Moving},
                                           TExitCase{"CompactingTheSource", TPhase::Compacting},
                                           TExitCase{"MergingBack", TPhase::Merging}),
                         TLabelName());

// Exit chosen while the compacted copy takes gta3.img's place is too late
// to stop: the split completes, its final message says so first, and then
// the program ends.
TEST_F(MainFormLogicTest, ExitTooLateToStopIsSaidInTheFinalMessageAndThenQuits) {
  ChooseGame();
  TFaultHookGuard guard;
  bool chosen = false;
  SetSystemCallHook([&](TSystemCall call, TIMGOperation, const std::string& file, std::int64_t) {
    if (call == TSystemCall::Rename && !chosen && file.find(RebuildTemporaryPrefix) != std::string::npos) {
      chosen = true;
      Logic.Exit();
    }
    return 0;
  });
  Logic.Start();
  SetSystemCallHook(nullptr);
  ASSERT_TRUE(chosen);
  ASSERT_EQ(View.Boxes.size(), 1u);
  const TMessages& texts = TMessages::Of(TLanguage::Russian);
  EXPECT_EQ(View.Boxes[0].rfind(texts.Text(TMsg::SplitStopTooLate) + "\r\r", 0), 0u) << View.Boxes[0];
  EXPECT_EQ(View.Log.back(), "quit 0");
  EXPECT_EQ(TargetNames(), (std::vector<std::string>{"player.txd", "lawn.txd", "bmx.txd"}));
}

TEST_F(MainFormLogicTest, ExitWhenIdleQuitsAtOnceAndAsksNothing) {
  Logic.Exit();
  EXPECT_EQ(View.Log, (std::vector<std::string>{"status " + NotFound, "quit 0"}));
}

TEST_F(MainFormLogicTest, ClosingDuringARunLetsItFinishFirst) {
  ChooseGame();
  std::vector<bool> answers;
  View.OnPump = [&](int pump) {
    if (pump == 0) answers.push_back(Logic.CloseRequested());
  };
  Logic.Start();
  EXPECT_EQ(answers, std::vector<bool>{false});
  ASSERT_EQ(View.Boxes.size(), 1u);
  // The close is carried out once the run and its message are over.
  EXPECT_EQ(View.Log.back(), "close");
  EXPECT_EQ(View.Closes, 1);
  EXPECT_EQ(TargetNames(), (std::vector<std::string>{"player.txd", "lawn.txd", "bmx.txd"}));
  EXPECT_TRUE(Logic.CloseRequested());  // idle: the window may close
  EXPECT_EQ(View.Closes, 1);
}

TEST_F(MainFormLogicTest, AboutShowsTheAboutWindowAlsoDuringARun) {
  Logic.ShowAbout();
  EXPECT_EQ(View.Count("about"), 1);
  ChooseGame();
  View.OnPump = [&](int pump) {
    if (pump == 0) Logic.ShowAbout();
  };
  Logic.Start();
  EXPECT_EQ(View.Count("about"), 1);  // the log was cleared by ChooseGame
  EXPECT_EQ(View.Boxes.size(), 1u);
}


// ---------------------------------------------------------------------------
// The language.

struct TStartCase {
  const char* Label;
  const char* Override;  // BRISVANE_LANG, null when unset
  const char* Stored;    // the setting, null when missing
  const char* System;
  TLanguage Expected;
};

class StartLanguageTest : public ::testing::TestWithParam<TStartCase> {};

TEST_P(StartLanguageTest, TheWindowStartsInTheLanguageChosen) {
  const TStartCase& c = GetParam();
  TFakeView view;
  view.System = c.System;
  TMemorySettings settings;
  if (c.Stored != nullptr) settings.Values[LanguageSetting] = c.Stored;
  const auto before = settings.Values;
  TMainFormLogic logic(view, settings, c.Override);
  logic.FormCreate();
  EXPECT_EQ(logic.Language(), c.Expected);
  EXPECT_EQ(view.Languages, std::vector<TLanguage>{c.Expected});
  EXPECT_EQ(view.Status, TMessages::Of(c.Expected).Text(TMsg::StatusNotFound));
  EXPECT_TRUE(view.Errors.empty());  // a broken setting is no error
  EXPECT_EQ(settings.Values, before);  // and starting writes nothing
}

INSTANTIATE_TEST_SUITE_P(
    MainFormLogic, StartLanguageTest,
    ::testing::Values(TStartCase{"RussianSystem", nullptr, nullptr, "ru_RU.UTF-8", TLanguage::Russian},
                      TStartCase{"UkrainianSystem", nullptr, nullptr, "uk_UA", TLanguage::Russian},
                      TStartCase{"BelarusianSystem", nullptr, nullptr, "be-BY", TLanguage::Russian},
                      TStartCase{"KazakhSystem", nullptr, nullptr, "kk", TLanguage::Russian},
                      TStartCase{"GermanSystem", nullptr, nullptr, "de_DE.UTF-8", TLanguage::English},
                      TStartCase{"EnglishSystem", nullptr, nullptr, "en-US", TLanguage::English},
                      TStartCase{"CSystem", nullptr, nullptr, "C", TLanguage::English},
                      TStartCase{"NoSystemLanguage", nullptr, nullptr, "", TLanguage::English},
                      TStartCase{"StoredChoiceOverSystem", nullptr, "en", "ru_RU", TLanguage::English},
                      TStartCase{"StoredRussianOverSystem", nullptr, "ru", "fr_FR", TLanguage::Russian},
                      TStartCase{"BrokenStoredChoice", nullptr, "klingon", "uk_UA", TLanguage::Russian},
                      TStartCase{"EmptyStoredChoice", nullptr, "", "de", TLanguage::English},
                      TStartCase{"OverrideOverAll", "en", "ru", "ru_RU", TLanguage::English},
                      TStartCase{"OverrideInCapitals", "RU", "en", "en_GB", TLanguage::Russian},
                      TStartCase{"BrokenOverride", "xx", "en", "ru_RU", TLanguage::English},
                      TStartCase{"EmptyOverride", "", nullptr, "ru_RU", TLanguage::Russian}),
    TLabelName());

// A split a journal says was stopped is what the status line says first,
// and its tip what the next run does with it; the folder is a game's.
TEST_F(MainFormLogicTest, TheStatusLineSaysASplitWasStopped) {
  WriteBytes(Game.Target() + SplitJournalSuffix, AsBytes(JournalText({DefaultArchiveName, {}})));
  View.Answers.push_back(Game.Path);
  Logic.Browse();
  EXPECT_EQ(View.Status, "Прервано: gta3_2.img...");
  EXPECT_EQ(View.StatusTip.rfind("Разбиение в gta3_2.img было прервано до замены gta3.img", 0), 0u) << View.StatusTip;
  EXPECT_EQ(Settings.Values.at(GameFolderSetting), Game.Path);
  Logic.ChooseLanguage(TLanguage::English);
  EXPECT_EQ(View.Status, "Stopped split: gta3_2.img...");
  RemoveFile(Game.Target() + SplitJournalSuffix);
  View.Answers.push_back(Game.Path);
  Logic.Browse();
  EXPECT_EQ(View.Status, "Game files found...");
}

// A split killed once its new archive had its name: the way back asks to
// take it back first, does, and says that this was all.
TEST_F(MainFormLogicTest, TheWayBackTakesBackAStoppedSplitAndSaysSo) {
  ChooseGame();
  const auto before = TreeState(Game.Path);
  WriteBytes(Game.Target(), BuildImage({{"a.txd", 1}}, 900));
  const std::optional<TArchiveIdentity> identity = IdentityOf(Game.Target());
  ASSERT_TRUE(identity);
  WriteBytes(Game.Target() + SplitJournalSuffix,
             AsBytes(JournalText({DefaultArchiveName, {{TStepKind::TargetNew, *identity, {}, {}}}})));
  View.YesNo.push_back(true);
  Logic.Merge();
  const TMessages& texts = TMessages::Of(TLanguage::Russian);
  ASSERT_EQ(View.Questions.size(), 1u);
  EXPECT_EQ(View.Questions[0].rfind(texts.Format(TMsg::MergeAskStoppedSplit, {DefaultArchiveName}), 0), 0u)
      << View.Questions[0];
  ASSERT_EQ(View.Boxes.size(), 1u);
  EXPECT_EQ(View.Boxes[0], texts.Format(TMsg::StoppedSplitOnlyTakenBack, {DefaultArchiveName}));
  EXPECT_TRUE(View.Errors.empty());
  EXPECT_EQ(TreeState(Game.Path), before);
}

// The status line names the game's build, in the language of the moment;
// without an executable it reads as it always did.
TEST_F(MainFormLogicTest, TheStatusLineNamesTheBuild) {
  WriteExecutable(Game.Path + "/gta_sa.exe", TGameBuild::Us10Compact);
  View.Answers.push_back(Game.Path);
  Logic.Browse();
  EXPECT_EQ(View.Status, "Игра: 1.0 US Compact...");
  EXPECT_EQ(View.StatusTip, "Игра: 1.0 US (Compact), gta_sa.exe");
  EXPECT_EQ(Settings.Values.at(GameFolderSetting), Game.Path);
  // The limit adjuster on it: where the limit comes from is in the tip.
  WriteFiles(Game.Path, {{"$fastman92limitAdjuster.asi", "MZ"},
                         {"fastman92limitAdjuster_GTASA.ini", "[IMG LIMITS]\r\nMax number of IMG archives = 12\r\n"}});
  View.Answers.push_back(Game.Path);
  Logic.Browse();
  const std::string sep = PathSeparator();
  EXPECT_EQ(View.StatusTip, "Игра: 1.0 US (Compact), gta_sa.exe. Предел задан fastman92 limit adjuster (" + Game.Path +
                                sep + "$fastman92limitAdjuster.asi) в " + Game.Path + sep +
                                "fastman92limitAdjuster_GTASA.ini");
  WriteExecutable(Game.Path + "/gta_sa.exe", TGameBuild::Unknown);
  View.Answers.push_back(Game.Path);
  Logic.Browse();
  EXPECT_EQ(View.Status, "Игра: сборка неизвестна...");
  EXPECT_EQ(View.StatusTip,
            "Игра: gta_sa.exe, сборка, которую Brisvane не знает. fastman92 limit adjuster установлен, но Brisvane не "
            "может узнать сборку игры и считает 8 архивов, которые игра загружает без него");
  Logic.ChooseLanguage(TLanguage::English);
  EXPECT_EQ(View.Status, "Game: unknown build...");
  EXPECT_EQ(View.StatusTip.substr(0, 51), "Game: gta_sa.exe, of a build Brisvane does not know");
  std::filesystem::remove(std::filesystem::path(Game.Path + "/gta_sa.exe"));
  View.Answers.push_back(Game.Path);
  Logic.Browse();
  EXPECT_EQ(View.Status, "Game files found...");
  EXPECT_EQ(View.StatusTip, "");
}

TEST_F(MainFormLogicTest, ALanguageChosenAppliesAtOnceAndIsRemembered) {
  ChooseGame();
  View.Languages.clear();
  Logic.ChooseLanguage(TLanguage::English);
  EXPECT_EQ(View.Languages, std::vector<TLanguage>{TLanguage::English});
  EXPECT_EQ(View.Status, "Game files found...");  // the status line is shown anew
  EXPECT_EQ(Settings.Values.at(LanguageSetting), "en");
  // Everything from now on speaks English: the prompt, refusals, errors.
  View.Answers.push_back(Game.Path);
  Logic.Browse();
  EXPECT_EQ(View.Prompts.back(), "Choose the folder where GTA San Andreas is installed");
  View.Name = "GTA3.IMG";
  Logic.Start();
  ASSERT_EQ(View.Errors.size(), 1u);
  EXPECT_EQ(View.Errors[0], "Invalid name for the new archive: “GTA3.IMG”. That is the source archive's name: "
                            "choose another one.");

  Logic.ChooseLanguage(TLanguage::Russian);
  EXPECT_EQ(View.Status, Found);
  EXPECT_EQ(Settings.Values.at(LanguageSetting), "ru");

  // The next start takes the choice, whatever the system's language.
  TFakeView next;
  next.System = "en_US";
  TMainFormLogic again(next, Settings, nullptr);
  again.FormCreate();
  EXPECT_EQ(again.Language(), TLanguage::Russian);
}

TEST_F(MainFormLogicTest, ALanguageChosenDuringARunShowsThePhaseAndTheResultInIt) {
  ChooseGame();
  std::vector<std::string> statuses;
  View.OnPump = [&](int pump) {
    if (pump != 0) return;
    statuses.push_back(View.Status);
    Logic.ChooseLanguage(TLanguage::English);
    statuses.push_back(View.Status);
  };
  Logic.Start();
  EXPECT_EQ(statuses, (std::vector<std::string>{"Создание архива... gta3_2.img", "Creating archive... gta3_2.img"}));
  EXPECT_TRUE(View.ControlsEnabled);
  ASSERT_EQ(View.Boxes.size(), 1u);
  EXPECT_EQ(View.Boxes[0].rfind("gta3.img was split into 2 parts:", 0), 0u) << View.Boxes[0];
  EXPECT_EQ(View.Status, "Done...");
}

// ---------------------------------------------------------------------------
// The folder handed over: the command line and drops.

// Runs a test body with the current folder set to Folder, and back.
class TCurrentFolder {
 public:
  explicit TCurrentFolder(const std::filesystem::path& Folder) : FOld(std::filesystem::current_path()) {
    std::filesystem::current_path(Folder);
  }
  ~TCurrentFolder() { std::filesystem::current_path(FOld); }
  TCurrentFolder(const TCurrentFolder&) = delete;
  TCurrentFolder& operator=(const TCurrentFolder&) = delete;

 private:
  std::filesystem::path FOld;
};

struct TArgumentCase {
  const char* Label;
  const char* Argument;  // "<game>" stands for the game folder's full path
  const char* Shown;     // the folder stored and shown, relative to the temporary folder ("" for none)
  bool Found;
};

class OpenGameFolderTest : public MainFormLogicTest, public ::testing::WithParamInterface<TArgumentCase> {};

TEST_P(OpenGameFolderTest, TakesTheFolderAsIfChosenWithBrowse) {
  const TArgumentCase& c = GetParam();
  std::filesystem::create_directories(Dir.Path() / "empty");
  // Relative paths resolve against the current folder: the temporary one.
  const TCurrentFolder here(Dir.Path());
  std::string argument = c.Argument;
  if (const std::size_t at = argument.find("<game>"); at != std::string::npos) argument.replace(at, 6, Game.Path);
  Logic.OpenGameFolder(argument);
  const std::string shown = *c.Shown == '\0' ? std::string() : (Dir.Path() / c.Shown).lexically_normal().string();
  EXPECT_EQ(View.Folder, shown);
  EXPECT_EQ(Logic.GamePath(), shown);
  EXPECT_EQ(View.Status, c.Found ? Found : NotFound);
  EXPECT_TRUE(View.Errors.empty());
  EXPECT_TRUE(View.Prompts.empty());  // no dialog
  // Only a folder that holds the game is remembered.
  if (c.Found) {
    EXPECT_EQ(Settings.Values.at(GameFolderSetting), shown);
  } else {
    EXPECT_EQ(Settings.Values.count(GameFolderSetting), 0u);
  }
}

INSTANTIATE_TEST_SUITE_P(
    MainFormLogic, OpenGameFolderTest,
    ::testing::Values(TArgumentCase{"FullPath", "<game>", "game", true},
                      TArgumentCase{"Relative", "game", "game", true},
                      TArgumentCase{"RelativeWithDots", "./empty/../game/", "game", true},
                      TArgumentCase{"TrailingSeparator", "<game>/", "game", true},
                      // A file handed over (the desktop entry's %f, a drop onto brisvane.exe): its game folder.
                      TArgumentCase{"ItsArchive", "<game>/models/gta3.img", "game", true},
                      TArgumentCase{"ItsGtaDat", "game/data/gta.dat", "game", true},
                      TArgumentCase{"NoGameThere", "empty", "empty", false},
                      TArgumentCase{"NoSuchFolder", "gone", "gone", false},
                      TArgumentCase{"Nothing", "", "", false}),
    TLabelName());

// A folder inside the game folder (models, data, a mod's), as modders often
// choose by mistake, stands for the game folder above it, and the status
// says so, with the whole story where the pointer rests on it; the same
// through Browse, the command line and a drop. A cancelled Browse keeps it.
TEST_F(MainFormLogicTest, AFolderInsideTheGameStandsForTheGameFolderAndSaysSo) {
  const std::string inner = Game.Path + PathSeparator() + "models";
  const std::string deeper = Game.Path + PathSeparator() + "modloader" + PathSeparator() + "cars";
  std::filesystem::create_directories(std::filesystem::path(deeper));
  for (const std::string& folder : {inner, deeper}) {
    for (const int way : {0, 1, 2}) {
      SCOPED_TRACE(folder + " way " + std::to_string(way));
      View.Folder.clear();
      View.Status.clear();
      if (way == 0) {
        View.Answers.push_back(folder);
        Logic.Browse();
      } else if (way == 1) {
        Logic.OpenGameFolder(folder);
      } else {
        Logic.Drop({folder});
      }
      EXPECT_EQ(Logic.GamePath(), Game.Path);
      EXPECT_EQ(View.Folder, Game.Path);
      EXPECT_EQ(View.Status, "Файлы игры найдены выше...");
      EXPECT_EQ(View.StatusTip, "«" + folder + "» находится внутри папки игры: взята папка игры «" + Game.Path + "»");
      EXPECT_EQ(Settings.Values.at(GameFolderSetting), Game.Path);
      EXPECT_TRUE(View.Errors.empty());
    }
  }
  Logic.ChooseLanguage(TLanguage::English);
  EXPECT_EQ(View.Status, "Game files found a folder up...");
  EXPECT_EQ(View.StatusTip, "“" + deeper + "” lies inside the game folder: the game folder “" + Game.Path + "” is taken");
  // Cancelled: the folder stays, and so does the word.
  Logic.Browse();
  EXPECT_EQ(Logic.GamePath(), Game.Path);
  // The game folder itself, or a file in it, needs no word.
  Logic.OpenGameFolder(Game.Path + "/models/gta3.img");
  EXPECT_EQ(View.Status, "Game files found...");
  EXPECT_EQ(View.StatusTip, "");
  // A folder of no game stays as it is, and so does one of another edition.
  const std::string elsewhere = (Dir.Path() / "elsewhere").string();
  std::filesystem::create_directories(std::filesystem::path(elsewhere));
  Logic.OpenGameFolder(elsewhere);
  EXPECT_EQ(Logic.GamePath(), elsewhere);
  EXPECT_EQ(View.Status, "Game files not found...");
  const std::string vc = Game.Path + PathSeparator() + "vc";
  std::filesystem::create_directories(std::filesystem::path(vc) / "data");
  WriteBytes(vc + "/data/gta_vc.dat", AsBytes("x"));
  Logic.OpenGameFolder(vc);
  EXPECT_EQ(Logic.GamePath(), vc);
  EXPECT_EQ(View.Status, "GTA Vice City: not supported...");
}

TEST_F(MainFormLogicTest, DuringARunNoFolderIsTakenAndDropsAreRefused) {
  ChooseGame();
  const std::string other = (Dir.Path() / "other").string();
  std::filesystem::create_directories(other);
  std::vector<bool> accepted;
  View.OnPump = [&](int pump) {
    if (pump != 0) return;
    accepted.push_back(Logic.AcceptsDrops());
    Logic.Drop({other});
    Logic.OpenGameFolder(other);
  };
  Logic.Start();
  EXPECT_EQ(accepted, std::vector<bool>{false});
  EXPECT_EQ(Logic.GamePath(), Game.Path);
  EXPECT_EQ(View.Folder, Game.Path);
  EXPECT_TRUE(Logic.AcceptsDrops());  // again after the run
  ASSERT_EQ(View.Boxes.size(), 1u);
}

struct TDropCase {
  const char* Label;
  std::vector<std::string> Dropped;  // relative to the temporary folder
  const char* Selected;             // likewise
  bool Found;
};

class DropTest : public MainFormLogicTest, public ::testing::WithParamInterface<TDropCase> {};

TEST_P(DropTest, SelectsTheGameFolderOfWhatWasDropped) {
  const TDropCase& c = GetParam();
  // Beside the game: its executable, a mod folder inside it, and a folder
  // and a file that belong to no game.
  WriteBytes(Game.Path + "/gta_sa.exe", {});
  std::filesystem::create_directories(Dir.Path() / "game" / "modloader" / "cars");
  WriteBytes((Dir.Path() / "game" / "modloader" / "cars" / "car.dff").string(), {});
  std::filesystem::create_directories(Dir.Path() / "elsewhere");
  WriteBytes((Dir.Path() / "elsewhere" / "notes.txt").string(), {});
  std::vector<std::string> dropped;
  for (const std::string& path : c.Dropped) dropped.push_back((Dir.Path() / path).string());
  EXPECT_TRUE(Logic.AcceptsDrops());
  Logic.Drop(dropped);
  const std::string selected = (Dir.Path() / c.Selected).string();
  EXPECT_EQ(Logic.GamePath(), selected);
  EXPECT_EQ(View.Folder, selected);
  // The empty executable is of no build Brisvane knows.
  EXPECT_EQ(View.Status, c.Found ? "Игра: сборка неизвестна..." : NotFound);
  EXPECT_TRUE(View.Errors.empty());
}

INSTANTIATE_TEST_SUITE_P(
    MainFormLogic, DropTest,
    ::testing::Values(TDropCase{"TheGameFolder", {"game"}, "game", true},
                      TDropCase{"ItsArchive", {"game/models/gta3.img"}, "game", true},
                      TDropCase{"ItsExecutable", {"game/gta_sa.exe"}, "game", true},
                      TDropCase{"ItsGtaDat", {"game/data/gta.dat"}, "game", true},
                      TDropCase{"AFileDeeperInside", {"game/modloader/cars/car.dff"}, "game", true},
                      TDropCase{"AFolderWithoutAGame", {"elsewhere"}, "elsewhere", false},
                      TDropCase{"AFileOfNoGame", {"elsewhere/notes.txt"}, "elsewhere", false},
                      TDropCase{"SeveralTheFirstCounts", {"game/gta_sa.exe", "elsewhere"}, "game", true}),
    TLabelName());

// ---------------------------------------------------------------------------
// What the window remembers.

TEST_F(MainFormLogicTest, TheGameFolderAndTheKindsComeBackAtTheNextStart) {
  ChooseGame();
  View.Ticked = {false, true, false, false, true, false};
  Logic.KindClicked();
  EXPECT_EQ(Settings.Values.at(KindsSetting), "dff,col");
  EXPECT_EQ(Settings.Values.at(GameFolderSetting), Game.Path);
  // A folder without the game does not replace the one kept.
  View.Answers.push_back(Dir.Path().string());
  Logic.Browse();
  EXPECT_EQ(Settings.Values.at(GameFolderSetting), Game.Path);

  TFakeView next;
  TMainFormLogic again(next, Settings, nullptr);
  again.FormCreate();
  EXPECT_EQ(next.Folder, Game.Path);
  EXPECT_EQ(again.GamePath(), Game.Path);
  EXPECT_EQ(next.Status, Found);
  EXPECT_EQ(next.Ticked, (std::array<bool, FileKindCount>{false, true, false, false, true, false}));
  EXPECT_TRUE(next.Errors.empty());
  // Start works on what came back.
  again.Start();
  ASSERT_EQ(next.Boxes.size(), 1u) << (next.Errors.empty() ? "" : next.Errors[0]);
  EXPECT_EQ(TargetNames(), (std::vector<std::string>{"hoop.col", "bmx.dff"}));  // COL entries first
}

TEST_F(MainFormLogicTest, AGameFolderThatHasGoneReadsAsNotFound) {
  Settings.Values[GameFolderSetting] = (Dir.Path() / "gone").string();
  TFakeView view;
  TMainFormLogic logic(view, Settings, nullptr);
  logic.FormCreate();
  EXPECT_EQ(view.Folder, (Dir.Path() / "gone").string());
  EXPECT_EQ(view.Status, NotFound);
  EXPECT_TRUE(view.Errors.empty());
  EXPECT_TRUE(view.Boxes.empty());
}

struct TSettingsCase {
  const char* Label;
  const char* Folder;  // the GameFolder setting; "<game>" for the game's full path; null for none
  const char* Kinds;   // the Kinds setting; null for none
  bool FolderTaken;
  std::array<bool, FileKindCount> Ticked;
};

class RestoredSettingsTest : public MainFormLogicTest, public ::testing::WithParamInterface<TSettingsCase> {};

TEST_P(RestoredSettingsTest, ABrokenSettingFallsBackToTheDefault) {
  const TSettingsCase& c = GetParam();
  TMemorySettings settings;
  if (c.Folder != nullptr)
    settings.Values[GameFolderSetting] = std::string(c.Folder) == "<game>" ? Game.Path : c.Folder;
  if (c.Kinds != nullptr) settings.Values[KindsSetting] = c.Kinds;
  const auto before = settings.Values;
  TFakeView view;
  TMainFormLogic logic(view, settings, nullptr);
  logic.FormCreate();
  EXPECT_EQ(view.Folder, c.FolderTaken ? Game.Path : "");
  EXPECT_EQ(view.Status, c.FolderTaken ? Found : NotFound);
  EXPECT_EQ(view.Ticked, c.Ticked);
  EXPECT_TRUE(view.Errors.empty());
  EXPECT_TRUE(view.Boxes.empty());
  EXPECT_EQ(settings.Values, before);  // starting writes nothing
}

constexpr std::array<bool, FileKindCount> Defaults = {true, false, false, false, false, false};

INSTANTIATE_TEST_SUITE_P(
    MainFormLogic, RestoredSettingsTest,
    ::testing::Values(TSettingsCase{"Nothing", nullptr, nullptr, false, Defaults},
                      TSettingsCase{"Both", "<game>", "ifp,txd,dat", true, {true, false, true, false, false, true}},
                      TSettingsCase{"NoKindTicked", "<game>", "", true, {false, false, false, false, false, false}},
                      TSettingsCase{
                          "KindsInCapitals", nullptr, "DFF,Ipl", false, {false, true, false, true, false, false}},
                      TSettingsCase{"AnUnknownKind", "<game>", "txd,exe", true, Defaults},
                      TSettingsCase{"KindsWithADot", nullptr, ".dff", false, Defaults},
                      TSettingsCase{"ATrailingComma", nullptr, "dff,", false, Defaults},
                      TSettingsCase{"AnEmptyPart", nullptr, "dff,,col", false, Defaults},
                      TSettingsCase{"ARelativeFolder", "game", "dff", false, {false, true, false, false, false, false}},
                      TSettingsCase{"AnEmptyFolder", "", nullptr, false, Defaults}),
    TLabelName());

// ---------------------------------------------------------------------------
// The preview.

TEST_F(MainFormLogicTest, ThePreviewShowsThePlanAndWritesNothing) {
  // gta_int.img holds lawn.txd: that entry stays, and the preview says why.
  WriteBytes(Game.Models() + "/gta_int.img", BuildImage({{"lawn.txd", 1}}, 70));
  ChooseGame();
  View.Ticked[static_cast<std::size_t>(TFileKind::Dff)] = true;
  View.Name.clear();
  AgeTree(Game.Path);
  const auto before = TreeState(Game.Path);
  Logic.Preview();
  EXPECT_EQ(TreeState(Game.Path), before);
  EXPECT_EQ(View.Name, "gta3_2.img");  // the default went into the empty field, as Start puts it
  ASSERT_EQ(View.Previews.size(), 1u);
  EXPECT_TRUE(View.Boxes.empty());
  EXPECT_TRUE(View.Errors.empty());
  const std::string& text = View.Previews[0];
  // What the plan says, worded by the catalogue.
  const TSplitPlan plan = PlanSplit(Request(Game, {TFileKind::Txd, TFileKind::Dff}));
  EXPECT_EQ(text, TMessages::Of(TLanguage::Russian).Preview(plan));
  EXPECT_EQ(text,
            "Предпросмотр разбиения: ни один файл не изменён.\r\r"
            "Будут перемещены в gta3_2.img: 3 (0,0 Mb)\r"
            "    *.TXD: 2 (0,0 Mb)\r"
            "    *.DFF: 1 (0,0 Mb)\r\r"
            "Останутся в gta3.img: 1\r"
            "    LAWN.TXD: это имя есть в MODELS\\GTA_INT.IMG, который игра загружает раньше нового архива\r\r"
            "gta3.img: сейчас " + TMessages::Of(TLanguage::Russian).SizeOfBytes(plan.SourceBytesBefore) +
                ", после разбиения " + TMessages::Of(TLanguage::Russian).SizeOfBytes(plan.SourceBytesAfter) + "\r"
            "gta3_2.img: новый архив, после разбиения 0,0 Mb\r"
            "gta.dat: в начало будет добавлена строка IMG MODELS\\GTA3_2.IMG\r"
            "Архивы игры: занято 5 из 8, свободно 3\r"
            "Игра: исполняемый файл игры не найден");
  // Start then moves what the preview listed.
  Logic.Start();
  EXPECT_EQ(TargetNames(), (std::vector<std::string>{"player.txd", "bmx.dff", "bmx.txd"}));
}

TEST_F(MainFormLogicTest, ThePreviewOfAnArchiveTheGameLoadsAlreadyAddsNoLine) {
  ChooseGame();
  Logic.Start();
  View.Ticked[static_cast<std::size_t>(TFileKind::Col)] = true;
  Logic.Preview();
  ASSERT_EQ(View.Previews.size(), 1u);
  const std::string& text = View.Previews[0];
  EXPECT_NE(text.find("Будут перемещены в gta3_2.img: 1 (0,0 Mb)\r    *.COL: 1 (0,0 Mb)"), std::string::npos) << text;
  EXPECT_NE(text.find("\rgta3_2.img: сейчас 0,0 Mb, после разбиения 0,0 Mb\r"), std::string::npos) << text;
  EXPECT_NE(text.find("\rgta.dat: игра уже загружает gta3_2.img, строка не добавляется\r"), std::string::npos) << text;
  EXPECT_EQ(text.find("Останутся"), std::string::npos) << text;
}

struct TPreviewRefusalCase {
  const char* Label;
  std::function<void(const TGame&)> Spoil;
  std::string Name;
};

class PreviewRefusalTest : public MainFormLogicTest, public ::testing::WithParamInterface<TPreviewRefusalCase> {};

TEST_P(PreviewRefusalTest, ShowsTheRefusalStartShows) {
  GetParam().Spoil(Game);
  ChooseGame();
  View.Name = GetParam().Name;
  AgeTree(Game.Path);
  const auto before = TreeState(Game.Path);
  Logic.Preview();
  EXPECT_TRUE(View.Previews.empty());
  const std::vector<std::string> previewed = View.Log;
  EXPECT_EQ(TreeState(Game.Path), before);
  View.Log.clear();
  Logic.Start();
  // The same boxes, errors and statuses as Start, without a run's own steps.
  std::vector<std::string> started;
  for (const std::string& line : View.Log) {
    if (line.rfind("controls ", 0) != 0) started.push_back(line);
  }
  EXPECT_EQ(previewed, started);
  EXPECT_FALSE(previewed.empty());
}

INSTANTIATE_TEST_SUITE_P(
    MainFormLogic, PreviewRefusalTest,
    ::testing::Values(TPreviewRefusalCase{"NameOfTheSource", [](const TGame&) {}, "GTA3.IMG"},
                      TPreviewRefusalCase{"NotAnArchive",
                                          [](const TGame& g) { WriteBytes(g.Source(), TBytes(4096, 'x')); }, ""},
                      TPreviewRefusalCase{"EmptySource", [](const TGame& g) { WriteBytes(g.Source(), BuildImage({})); },
                                          ""},
                      TPreviewRefusalCase{"NoGtaDat", [](const TGame& g) { std::filesystem::remove(g.GtaDat()); }, ""}),
    TLabelName());

TEST_F(MainFormLogicTest, APreviewWithoutAGameSaysTheArchiveIsMissing) {
  Logic.Preview();
  EXPECT_EQ(View.Boxes, std::vector<std::string>{"Не найден GTA3.IMG файл"});
  EXPECT_TRUE(View.Previews.empty());
}

// ---------------------------------------------------------------------------
// The check of the game.

TEST_F(MainFormLogicTest, TheCheckOfTheGameShowsItsReportAndWritesNothing) {
  ChooseGame();
  AgeTree(Game.Path);
  const auto before = TreeState(Game.Path);
  Logic.CheckGame();
  EXPECT_EQ(TreeState(Game.Path), before);
  EXPECT_TRUE(View.Boxes.empty());
  EXPECT_TRUE(View.Errors.empty());
  ASSERT_EQ(View.Reports.size(), 1u);
  EXPECT_EQ(View.Reports[0].first, "Проверка игры");
  const std::string& text = View.Reports[0].second;
  EXPECT_EQ(text, TMessages::Of(TLanguage::Russian).GameCheck(CheckGame(Game.Path)));
  // The game's own layout of the fixture: streamed as it looks; readme has no dot.
  EXPECT_EQ(text.rfind("Папка игры проверена так, как её загружает игра: ни один файл не изменён.\r"
                       "Игра: исполняемый файл игры не найден\r\r"
                       "Архивы, которые загружает игра, по порядку:\r"
                       "    1. MODELS\\GTA3.IMG: файлов: 8, 0,0 Mb; имён, которые игра читает иначе: 1\r",
                       0),
            0u)
      << text;
  EXPECT_NE(text.find("\r    Файлы коллизий (COL): 255, 2, 253\r"), std::string::npos) << text;

  Logic.ChooseLanguage(TLanguage::English);
  Logic.CheckGame();
  ASSERT_EQ(View.Reports.size(), 2u);
  EXPECT_EQ(View.Reports[1].first, "Check of the game");
  EXPECT_NE(View.Reports[1].second.find("\r    Collision files (COL): 255, 2, 253\r"), std::string::npos);
}

TEST_F(MainFormLogicTest, TheCheckWithoutAGameSaysTheArchiveIsMissing) {
  Logic.CheckGame();
  EXPECT_EQ(View.Boxes, std::vector<std::string>{"Не найден GTA3.IMG файл"});
  EXPECT_TRUE(View.Reports.empty());
}

TEST_F(MainFormLogicTest, TheCheckWaitsForTheRunToEnd) {
  ChooseGame();
  View.OnPump = [&](int pump) {
    if (pump == 0) Logic.CheckGame();
  };
  View.Ticked[static_cast<std::size_t>(TFileKind::Dff)] = true;
  Logic.Start();
  EXPECT_TRUE(View.Reports.empty()) << "the run rewrites the archives it would read";
  Logic.CheckGame();
  EXPECT_EQ(View.Reports.size(), 1u);
}

// ---------------------------------------------------------------------------
// Tidying the archives asks first.

// The fixture's game with gta3.img as an editor leaves it (b.txd appended out
// of order) and an archive of fastman92's enhanced format that gta.dat names.
class TidyTest : public MainFormLogicTest {
 protected:
  void SetUp() override {
    MainFormLogicTest::SetUp();
    WriteBytes(Game.Source(), DamagedImage(EditorDamage()[0]));
    WriteBytes(Game.Target("enh.img"), MakeImage({}, 1, 0, 0x46524556));  // "VERF"
    WriteBytes(Game.GtaDat(), AsBytes("IMG MODELS\\ENH.IMG\r\n" + AsText(ReadBytes(Game.GtaDat()))));
  }
};

TEST_F(TidyTest, SaysWhatItWillRewriteAndLeaveAsksAndThenDoesIt) {
  ChooseGame();
  AgeTree(Game.Path);
  const auto before = TreeState(Game.Path);
  const TGameLoad view = GameLoad(Game.Path);

  // No: nothing changes, nothing more is said.
  View.YesNo = {false};
  Logic.Tidy();
  const std::string question =
      "Упорядочивание архивов, которые загружает игра: каждый из них будет записан заново в том порядке, в каком "
      "его читает игра. Все файлы сохранят свои байты, и игра найдёт каждое имя как прежде, но по целым связям:\r"
      "    1. MODELS\\GTA3.IMG: битых связей: 2; пустот: 2 КБ; 0,0 Mb → 0,0 Mb\r\r"
      "Останутся как есть:\r"
      "    3. MODELS\\ENH.IMG: архив расширенного формата fastman92 (VERF), оставлен как есть\r\r"
      "Архивы освободят 0,0 Mb. Их новые копии займут на диске 0,0 Mb, пока работа не будет завершена.\r\r"
      "Продолжить?";
  EXPECT_EQ(View.Log, std::vector<std::string>{"ask " + question});
  EXPECT_EQ(TreeState(Game.Path), before);
  EXPECT_EQ(View.Questions[0], TMessages::Of(TLanguage::Russian).TidyQuestion(PlanTidy(TTidyRequest{Game.Path, {}})));

  // Yes: the tidy runs, and the game streams what it streamed, through links that hold.
  View.Log.clear();
  View.YesNo = {true};
  Logic.Tidy();
  EXPECT_EQ(View.Log.at(0), "ask " + question);
  EXPECT_EQ(View.Log.at(1), "controls off");
  EXPECT_EQ(View.Status, "Завершено...");
  EXPECT_TRUE(View.Errors.empty());
  EXPECT_EQ(View.Boxes, std::vector<std::string>{
                            "Архивы упорядочены. Записано заново архивов: 1, освобождено места: 0,0 Mb. Игра находит "
                            "каждое имя как прежде, и ни одна связь не нарушена."});
  const TGameLoad after = GameLoad(Game.Path);
  EXPECT_EQ(LoadDifference(view, after), "");
  EXPECT_EQ(after.BrokenIn(Game.Source()), 0);

  // Again: nothing to tidy, and no question.
  Logic.ChooseLanguage(TLanguage::English);
  Logic.Tidy();
  EXPECT_EQ(View.Questions.size(), 2u);
  EXPECT_EQ(View.Boxes.back(), "The game reads every archive it loads as the archive looks: there is nothing to tidy.");
}

TEST_F(TidyTest, TheQuestionInEnglish) {
  ChooseGame();
  Logic.ChooseLanguage(TLanguage::English);
  Logic.Tidy();
  ASSERT_EQ(View.Questions.size(), 1u);
  EXPECT_EQ(View.Questions[0], TMessages::Of(TLanguage::English).TidyQuestion(PlanTidy(TTidyRequest{Game.Path, {}})));
  EXPECT_NE(View.Questions[0].find("\r    1. MODELS\\GTA3.IMG: broken links: 2; gaps: 2 KB; 0.0 MB → 0.0 MB\r"),
            std::string::npos)
      << View.Questions[0];
  EXPECT_EQ(View.Questions[0].substr(View.Questions[0].size() - 8), "\r\rGo on?");
}

TEST_F(TidyTest, ARefusalIsShownWithoutTheQuestionAndChangesNothing) {
  ChooseGame();
  AgeTree(Game.Path);
  const auto before = TreeState(Game.Path);
  struct TGuard {
    ~TGuard() { SetFreeSpaceHook(nullptr); }
  } guard;
  SetFreeSpaceHook([](const std::string&) { return std::optional<std::int64_t>(2048); });
  View.YesNo = {true};
  Logic.Tidy();
  EXPECT_TRUE(View.Questions.empty());
  ASSERT_EQ(View.Errors.size(), 1u);
  EXPECT_EQ(View.Errors[0].rfind("На диске с папкой «", 0), 0u) << View.Errors[0];
  EXPECT_NE(View.Errors[0].find("нужно 10240 байт. Ничего не изменено"), std::string::npos) << View.Errors[0];
  EXPECT_EQ(TreeState(Game.Path), before);
}

TEST_F(TidyTest, ExitDuringTheTidyPutsEveryArchiveBack) {
  std::map<std::string, TBytes> before;
  for (const auto& [file, state] : TreeState(Game.Path)) before[file] = state.Bytes;
  ChooseGame();
  bool chosen = false;
  View.OnPump = [&](int) {
    if (chosen || View.Status.rfind("Порядок в архиве... ", 0) != 0) return;
    chosen = true;
    Logic.Exit();
  };
  View.YesNo = {true};
  Logic.Tidy();
  ASSERT_TRUE(chosen);
  EXPECT_EQ(View.Quits, std::vector<int>{0});
  EXPECT_EQ(View.Boxes, std::vector<std::string>{"Упорядочивание архивов прервано. Все архивы остались прежними."});
  std::map<std::string, TBytes> after;
  for (const auto& [file, state] : TreeState(Game.Path)) after[file] = state.Bytes;
  EXPECT_EQ(after, before);
}

TEST_F(MainFormLogicTest, TidyWithoutAGameSaysTheArchiveIsMissing) {
  Logic.Tidy();
  EXPECT_EQ(View.Boxes, std::vector<std::string>{"Не найден GTA3.IMG файл"});
  EXPECT_TRUE(View.Questions.empty());
}

// ---------------------------------------------------------------------------
// The way back asks first.

TEST_F(MainFormLogicTest, TheWayBackSaysWhatItWillDoAndAsks) {
  ChooseGame();
  View.Ticked[static_cast<std::size_t>(TFileKind::Dff)] = true;
  Logic.Start();
  ASSERT_EQ(View.Boxes.size(), 1u);
  AgeTree(Game.Path);
  const auto split = TreeState(Game.Path);

  // No: nothing changes, nothing more is said.
  View.Log.clear();
  View.YesNo = {false};
  Logic.Merge();
  const std::string question = "Возврат файлов из архива gta3_2.img в gta3.img:\r\r"
                               "В gta3.img вернутся файлы: 4\r"
                               "Из gta.dat будут убраны строки:\r"
                               "    IMG MODELS\\GTA3_2.IMG\r"
                               "Будет удалён файл «" + Game.Path + PathSeparator() + "models" + PathSeparator() +
                               "gta3_2.img»\r\r"
                               "Продолжить?";
  EXPECT_EQ(View.Log, std::vector<std::string>{"ask " + question});
  EXPECT_EQ(TreeState(Game.Path), split);

  // Yes: the way back runs, as it did without a question.
  View.Log.clear();
  View.YesNo = {true};
  Logic.Merge();
  EXPECT_EQ(View.Questions, (std::vector<std::string>{question, question}));
  ASSERT_EQ(View.Boxes.size(), 2u);
  EXPECT_EQ(View.Boxes[1].rfind("Файлы из архива gta3_2.img возвращены в gta3.img:", 0), 0u) << View.Boxes[1];
  EXPECT_EQ(View.Log.front(), "ask " + question);
  EXPECT_EQ(View.Log.at(1), "controls off");
  EXPECT_EQ(View.Status, "Завершено...");
  EXPECT_EQ(FolderNames(Game.Models()), std::set<std::string>{"gta3.img"});
  EXPECT_EQ(NamesOf(EntriesOf(Game.Source())).size(), GameEntries.size());
}

TEST_F(MainFormLogicTest, TheQuestionSaysWhatItWillDoAsTheWayBackThenDoesIt) {
  ChooseGame();
  Logic.Start();
  // A second line naming the archive, as another tool may leave it.
  WriteBytes(Game.GtaDat(), AsBytes(AsText(ReadBytes(Game.GtaDat())) + "IMG models/gta3_2.img\r\n"));
  TMergePlan plan = PlanMerge(TMergeRequest{Game.Path, ""});
  View.YesNo = {true};
  Logic.Merge();
  ASSERT_EQ(View.Questions.size(), 1u);
  EXPECT_EQ(View.Questions[0], TMessages::Of(TLanguage::Russian).MergeQuestion(plan));
  EXPECT_NE(View.Questions[0].find("В gta3.img вернутся файлы: 3\r"), std::string::npos) << View.Questions[0];
  EXPECT_NE(View.Questions[0].find("    IMG MODELS\\GTA3_2.IMG\r    IMG models/gta3_2.img\r"), std::string::npos)
      << View.Questions[0];
  ASSERT_EQ(View.Boxes.size(), 2u);
  EXPECT_NE(View.Boxes[1].find("Возвращено файлов: 3."), std::string::npos) << View.Boxes[1];
}

TEST_F(MainFormLogicTest, ARefusedWayBackIsShownWithoutTheQuestion) {
  ChooseGame();
  AgeTree(Game.Path);
  const auto before = TreeState(Game.Path);
  View.YesNo = {true};
  Logic.Merge();  // no gta3_2.img
  EXPECT_TRUE(View.Questions.empty());
  ASSERT_EQ(View.Errors.size(), 1u);
  EXPECT_EQ(View.Errors[0].rfind("Не найден архив «", 0), 0u) << View.Errors[0];
  EXPECT_EQ(TreeState(Game.Path), before);
  // Without a game: the box Start shows.
  View.Answers.push_back(Dir.Path().string());
  Logic.Browse();
  Logic.Merge();
  EXPECT_TRUE(View.Questions.empty());
  EXPECT_EQ(View.Boxes, std::vector<std::string>{"Не найден GTA3.IMG файл"});
}

// ---------------------------------------------------------------------------
// After a run.

TEST_F(MainFormLogicTest, TheFinalMessageSaysWhatMovedAndWhetherGtaDatGainedALine) {
  ChooseGame();
  Logic.Start();
  ASSERT_EQ(View.Boxes.size(), 1u);
  EXPECT_NE(View.Boxes[0].find(" - 0,0 Mb\r\rПеремещено файлов: 3. В начало gta.dat добавлена строка "
                               "IMG MODELS\\GTA3_2.IMG."),
            std::string::npos)
      << View.Boxes[0];
  // Again into the archive the game loads now: no line is added.
  View.Ticked[static_cast<std::size_t>(TFileKind::Ipl)] = true;
  Logic.Start();
  ASSERT_EQ(View.Boxes.size(), 2u);
  const std::string tail =
      "\r\rПеремещено файлов: 1. gta.dat не изменён: игра уже загружает этот архив.\rИгра: исполняемый файл игры не найден";
  ASSERT_GE(View.Boxes[1].size(), tail.size());
  EXPECT_EQ(View.Boxes[1].substr(View.Boxes[1].size() - tail.size()), tail);
}

TEST_F(MainFormLogicTest, OpenTheGameFolderOpensItsModelsFolder) {
  ChooseGame();
  Logic.ShowGameFolder();
  EXPECT_EQ(View.OpenedFolders, std::vector<std::string>{*FindGameFolder(Game.Path, "models")});
  EXPECT_TRUE(View.Errors.empty());
  // The desktop could not: the user is told.
  View.Opened = false;
  Logic.ShowGameFolder();
  ASSERT_EQ(View.Errors.size(), 1u);
  EXPECT_EQ(View.Errors[0], "Не удалось открыть папку «" + *FindGameFolder(Game.Path, "models") + "».");
}

// A game folder this user may not write to is said to be protected; where
// the view can, it offers to start again with administrator rights for that
// folder, and the program ends once that one has started.
TEST_F(MainFormLogicTest, AProtectedFolderOffersAStartWithAdministratorRights) {
  const struct {
    const char* Label;
    bool CanElevate;
    std::optional<bool> Answer;  // the offer's answer; none when no offer is made
    std::optional<std::string> Failure;  // how the start ends: started, or its failure ("": declined)
    int Errors;
    bool Quits;
  } Cases[] = {
      {"no offer where the view cannot", false, std::nullopt, std::nullopt, 1, false},
      {"No keeps the program", true, false, std::nullopt, 0, false},
      {"Yes starts it and ends this one", true, true, std::nullopt, 0, true},
      {"a start declined says nothing more", true, true, "", 0, false},
      {"a start that fails says why", true, true, "the file is missing", 1, false},
  };
  ChooseGame();
  const std::string models = *FindGameFolder(Game.Path, "models");
  const TBytes before = ReadBytes(Game.Source());
  const std::string protectedText =
      TMessages::Of(TLanguage::Russian).DescribeError(TRunError(TRunErrorKind::FolderProtected, models));
  TFaultHookGuard guard;
  SetIOFaultHook([](TIMGOperation op, const std::string& file, std::int64_t) {
    return op == TIMGOperation::Create && file.find(ProbeTemporaryPrefix) != std::string::npos ? AccessDeniedCode : 0;
  });
  for (const auto& c : Cases) {
    SCOPED_TRACE(c.Label);
    View.CanElevate = c.CanElevate;
    View.ElevationOffers.clear();
    View.Errors.clear();
    View.Restarts.clear();
    View.Quits.clear();
    if (c.Answer) View.ElevateAnswers.push_back(*c.Answer);
    View.RestartFailure = c.Failure;
    Logic.Start();
    if (c.Answer) {
      EXPECT_EQ(View.ElevationOffers,
                std::vector<std::string>{protectedText +
                                         ".\r\rЗапустить Brisvane ещё раз с правами администратора для этой папки игры?"});
    } else {
      EXPECT_TRUE(View.ElevationOffers.empty());
    }
    EXPECT_EQ(View.Restarts, c.Answer == true ? std::vector<std::string>{Game.Path} : std::vector<std::string>{});
    EXPECT_EQ(View.Quits, c.Quits ? std::vector<int>{0} : std::vector<int>{});
    ASSERT_EQ(View.Errors.size(), static_cast<std::size_t>(c.Errors));
    if (c.Errors == 1) {
      EXPECT_EQ(View.Errors[0], c.CanElevate
                                    ? "Не удалось запустить Brisvane с правами администратора: the file is missing."
                                    : ErrorBoxText(protectedText));
    }
    EXPECT_TRUE(View.Questions.empty());
    EXPECT_EQ(ReadBytes(Game.Source()), before);
    EXPECT_EQ(FolderNames(Game.Models()), std::set<std::string>{"gta3.img"});
  }
}

TEST_F(MainFormLogicTest, OpenTheGameFolderWithoutOneSaysSo) {
  Logic.ShowGameFolder();
  View.Answers.push_back(Dir.Path().string());
  Logic.Browse();
  Logic.ShowGameFolder();
  EXPECT_TRUE(View.OpenedFolders.empty());
  ASSERT_EQ(View.Errors.size(), 2u);
  EXPECT_EQ(View.Errors[0], "Не найдена папка «models». Проверьте, что указана папка игры GTA San Andreas.");
  EXPECT_EQ(View.Errors[1], "Не найдена папка «" + Dir.Path().string() + PathSeparator() +
                                "models». Проверьте, что указана папка игры GTA San Andreas.");
}

// ---------------------------------------------------------------------------
// Other editions and games, and archives of another format.

struct TOtherGameCase {
  const char* Label;
  std::vector<std::pair<std::string, std::string>> Files;  // relative to the folder, and their text
  std::string Status;                                        // in Russian, then in English
  std::string StatusEn;
  std::string Tip;  // the whole reason, where the pointer rests on the status line
  std::string TipEn;
  std::string Error;  // the error box of Start, Preview and the way back, with {game} for the folder
  std::string ErrorEn;
};

class OtherGameTest : public MainFormLogicTest, public ::testing::WithParamInterface<TOtherGameCase> {};

TEST_P(OtherGameTest, TheStatusNamesItAndARunIsRefusedWithoutWriting) {
  const TOtherGameCase& c = GetParam();
  const std::filesystem::path folder = Dir.Path() / "other";
  for (const auto& [relative, text] : c.Files) {
    std::filesystem::create_directories((folder / relative).parent_path());
    WriteBytes((folder / relative).string(), AsBytes(text));
  }
  const auto fill = [&](std::string text) {
    for (std::size_t at; (at = text.find("{game}")) != std::string::npos;) text.replace(at, 6, folder.string());
    return text;
  };
  AgeTree(folder.string());
  const auto before = TreeState(folder.string());
  View.Answers.push_back(folder.string());
  Logic.Browse();
  EXPECT_EQ(View.Status, c.Status);
  EXPECT_EQ(View.StatusTip, c.Tip);
  View.YesNo = {true};
  Logic.Preview();
  Logic.Start();
  Logic.Merge();
  EXPECT_TRUE(View.Previews.empty());
  EXPECT_TRUE(View.Questions.empty());
  ASSERT_EQ(View.Errors.size(), 3u);
  EXPECT_EQ(View.Errors[0], fill(c.Error));
  EXPECT_EQ(View.Errors[1], fill(c.Error));
  EXPECT_EQ(TreeState(folder.string()), before);
  // Another folder of the kind is never kept for the next start.
  EXPECT_FALSE(Settings.Read(GameFolderSetting).has_value());

  Logic.ChooseLanguage(TLanguage::English);
  EXPECT_EQ(View.Status, c.StatusEn);
  EXPECT_EQ(View.StatusTip, c.TipEn);
  Logic.Start();
  ASSERT_EQ(View.Errors.size(), 4u);
  EXPECT_EQ(View.Errors[3], fill(c.ErrorEn));
}

INSTANTIATE_TEST_SUITE_P(
    MainFormLogic, OtherGameTest,
    ::testing::Values(
        TOtherGameCase{"DefinitiveEdition",
                       {{"Gameface/Content/Paks/SanAndreas.pak", "x"}, {"Gameface/Binaries/Win64/SanAndreas.exe", "MZ"}},
                       "Definitive Edition не подходит...", "Definitive Edition: not supported...",
                       "Это GTA San Andreas Definitive Edition: в этом издании нет gta3.img, и Brisvane его не "
                       "поддерживает",
                       "This is GTA San Andreas Definitive Edition: that edition keeps no gta3.img, and Brisvane "
                       "does not support it",
                       "В папке «{game}» установлена GTA San Andreas Definitive Edition. Она хранит модели в пакетах "
                       "Unreal, и в ней нет models\\gta3.img и data\\gta.dat: это издание не поддерживается. Ничего не "
                       "изменено.",
                       "The folder “{game}” holds GTA San Andreas Definitive Edition. It keeps its models in Unreal "
                       "packages and has no models\\gta3.img or data\\gta.dat: that edition is not supported. Nothing "
                       "was changed."},
        TOtherGameCase{"ViceCity",
                       {{"data/gta_vc.dat", "IDE DATA\\DEFAULT.IDE\r\n"}, {"models/gta3.img", std::string(4096, 'v')},
                        {"models/gta3.dir", std::string(64, 'd')}},
                       "Это папка GTA Vice City...", "GTA Vice City: not supported...",
                       "Это папка GTA Vice City: Brisvane работает только с GTA San Andreas",
                       "This is a GTA Vice City folder: Brisvane works on GTA San Andreas only",
                       "В папке «{game}» установлена GTA Vice City (data\\gta_vc.dat, архивы версии 1 из пар .dir и "
                       ".img). Brisvane работает только с GTA San Andreas. Ничего не изменено.",
                       "The folder “{game}” holds GTA Vice City (data\\gta_vc.dat, archives of version 1 in .dir and "
                       ".img pairs). Brisvane works on GTA San Andreas only. Nothing was changed."}),
    TLabelName());

// An archive of the enhanced format is named as such, not as a damaged one.
TEST_F(MainFormLogicTest, AnArchiveOfTheEnhancedFormatIsNamedAsSuch) {
  TBytes verf = ReadBytes(Game.Source());
  const std::string magic = "VERF";
  std::copy(magic.begin(), magic.end(), verf.begin());
  WriteBytes(Game.Source(), verf);
  ChooseGame();
  AgeTree(Game.Path);
  const auto before = TreeState(Game.Path);
  Logic.Preview();
  Logic.Start();
  ASSERT_EQ(View.Errors.size(), 2u);
  const std::string text = "Файл «" + FindSourceArchive(Game.Path).value_or("") +
                           "» — архив расширенного формата fastman92 (VERF). Brisvane с "
                           "такими архивами не работает.";
  EXPECT_EQ(View.Errors[0], text);
  EXPECT_EQ(View.Errors[1], text);
  EXPECT_EQ(TreeState(Game.Path), before);
}

// Mod Loader: its archive in gta3.img's place refuses Start; its loose files
// are named after the final message.
TEST_F(MainFormLogicTest, ModLoaderRefusesStartOrIsNotedAfterIt) {
  ChooseGame();
  std::filesystem::create_directories(Game.Path + "/modloader/pack");
  WriteBytes(Game.Path + "/modloader/pack/gta3.img", AsBytes("x"));
  WriteBytes(Game.Path + "/modloader/pack/car.dff", AsBytes("x"));
  AgeTree(Game.Path);
  const auto before = TreeState(Game.Path);
  Logic.Start();
  ASSERT_EQ(View.Errors.size(), 1u);
  const std::string sep = PathSeparator();
  const std::string file = Game.Path + sep + "modloader" + sep + "pack" + sep + "gta3.img";
  EXPECT_EQ(View.Errors[0], "Архив «" + file + "» из Mod Loader заменяет в игре "
                            "gta3.img: игра не увидела бы того, что запишет разбиение, поэтому разбиение не начато. "
                            "Ничего не изменено.");
  EXPECT_EQ(TreeState(Game.Path), before);
  std::filesystem::remove(Game.Path + "/modloader/pack/gta3.img");
  Logic.Start();
  ASSERT_EQ(View.Boxes.size(), 1u);
  const std::string note = "\rУстановлен Mod Loader: его отдельные файлы (1) заменяют в игре файлы с теми же именами "
                           "из любого архива.";
  ASSERT_GT(View.Boxes[0].size(), note.size());
  EXPECT_EQ(View.Boxes[0].substr(View.Boxes[0].size() - note.size()), note);
}

}  // namespace
}  // namespace brisvane::test
