// Start driven through the real window over a small game folder: a whole run
// (the same files as brisvane-cli makes) with the folder chosen or handed
// over as the program hands it over, the preview, the way back with its
// question, Exit and closing during a run through Qt's own event loop, and
// the program given a folder on its command line. What the window decides is
// tested without Qt in the behaviour's own tests.

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QDirIterator>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMap>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProcess>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <algorithm>
#include <memory>
#include <vector>

#include "qt/logofrm.h"
#include "qt/mainfrm.h"
#include "qttestutil.h"
#include "common/damaged.h"
#include "game/gamecheck.h"
#include "split/split.h"
#include "split/tidy.h"

using namespace qttest;

namespace {

const std::vector<TFixtureEntry> GameEntries = {
    {"player.txd", 2}, {"bmx.dff", 3},  {"LAWN.TXD", 1}, {"hoop.col", 1},
    {"bmx.txd", 1},    {"city.ipl", 2}, {"readme", 1},   {"ped.ifp", 1},
};

}  // namespace

class TRunTest : public TWindowFixture {
  Q_OBJECT

 private:
  QString Game() const { return TempPath() + QStringLiteral("/game"); }
  QString Models(const QString& name = QString()) const { return Game() + QStringLiteral("/models/") + name; }

  void ChooseGame() {
    TFolderAnswers answers({Game()});
    QTest::mouseClick(Find<QPushButton>(control::BrowseButton), Qt::LeftButton);
    QCOMPARE(Status(), Message(brisvane::TMsg::StatusFound));
  }
  void Start(bool viaMenu = false) {
    if (viaMenu) {
      Find<QAction>(control::StartItem)->trigger();
    } else {
      QTest::mouseClick(Find<QPushButton>(control::StartButton), Qt::LeftButton);
    }
  }
  // Run controls as they stand now: the Browse and Start buttons, File -> Start and File -> Browse.
  QList<bool> RunControlsEnabled() const {
    return {Find<QPushButton>(control::BrowseButton)->isEnabled(), Find<QPushButton>(control::StartButton)->isEnabled(),
            Find<QAction>(control::StartItem)->isEnabled(), Find<QAction>(control::BrowseItem)->isEnabled()};
  }
  // Every file of a folder tree with its bytes, by relative path.
  static QMap<QString, QByteArray> Tree(const QString& root) {
    QMap<QString, QByteArray> files;
    QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
      const QString path = it.next();
      files.insert(QDir(root).relativeFilePath(path), ReadFile(path));
    }
    return files;
  }
  // Runs the event loop until the program asks to end; 99 when it never does.
  static int RunEventLoop() {
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [] { QApplication::exit(99); });
    watchdog.start(10000);
    return QApplication::exec();
  }

 private slots:
  void init() {
    SetUpWindows();
    MakeGameFolder(Game(), GameEntries);
  }
  void cleanup() { TearDownWindows(); }

  void startMovesTheTickedKinds_data() {
    QTest::addColumn<bool>("viaMenu");
    QTest::addColumn<QString>("typedName");
    QTest::addColumn<QString>("targetName");
    // How the folder came: "" chosen with Browse, else handed over as on the
    // command line (relative to the current folder, the temporary one).
    QTest::addColumn<QString>("handedOver");
    QTest::newRow("button, default name") << false << "gta3_2.img" << "gta3_2.img" << "";
    QTest::newRow("menu, default name") << true << "gta3_2.img" << "gta3_2.img" << "";
    QTest::newRow("button, empty name") << false << "" << "gta3_2.img" << "";
    QTest::newRow("menu, own name") << true << "Extra.img" << "Extra.img" << "";
    QTest::newRow("handed over, button") << false << "gta3_2.img" << "gta3_2.img" << "game";
    QTest::newRow("handed over with dots, menu") << true << "gta3_2.img" << "gta3_2.img" << "./game/../game/";
  }

  void startMovesTheTickedKinds() {
    QFETCH(bool, viaMenu);
    QFETCH(QString, typedName);
    QFETCH(QString, targetName);
    QFETCH(QString, handedOver);
    const qint64 sourceSizeBefore = QFileInfo(Models(QStringLiteral("gta3.img"))).size();
    const auto entriesBefore = ReadArchive(Models(QStringLiteral("gta3.img")));
    if (handedOver.isEmpty()) {
      ChooseGame();
    } else {
      // As the program's entry hands its argument over.
      const QString here = QDir::currentPath();
      QVERIFY(QDir::setCurrent(TempPath()));
      Main()->Logic().OpenGameFolder(handedOver.toStdString());
      QDir::setCurrent(here);
      QCOMPARE(Find<QLineEdit>(control::GameFolderField)->text(), QDir::toNativeSeparators(Game()));
      QCOMPARE(Status(), Message(brisvane::TMsg::StatusFound));
    }
    Find<QLineEdit>(control::ArchiveNameField)->setText(typedName);
    Find<QCheckBox>(control::KindBox(brisvane::TFileKind::Dff))->setChecked(true);  // .dff besides the ticked .txd
    TModalWatcher watcher;
    Start(viaMenu);

    QCOMPARE(watcher.Boxes.size(), 1);
    const TBoxSeen& box = watcher.Boxes[0];
    QCOMPARE(box.Title, QStringLiteral("Brisvane"));
    QCOMPARE(box.Icon, QMessageBox::NoIcon);
    const QString line = QStringLiteral("IMG MODELS\\") + targetName.toUpper();
    const QString expected =
        InLanguage("Архив gta3.img успешно разбит на 2 части:\n\n", "gta3.img was split into 2 parts:\n\n") +
        Models(QStringLiteral("gta3.img")) + InLanguage(" - 0,0 Mb\n", " - 0.0 MB\n") + Models(targetName) +
        InLanguage(" - 0,0 Mb\n\nПеремещено файлов: 4. В начало gta.dat добавлена строка ",
                   " - 0.0 MB\n\nEntries moved: 4. gta.dat gained the line ") +
        line + InLanguage(".", " at its top.") +
        InLanguage("\nИгра: исполняемый файл игры не найден", "\nGame: no game executable found");
    QCOMPARE(box.Text, expected);
    QCOMPARE(Find<QLineEdit>(control::ArchiveNameField)->text(), targetName);

    // The ticked kinds moved, whole and in order; the rest stayed.
    const auto target = ReadArchive(Models(targetName));
    // Moved entries are named as the archive library adds them: lower-case.
    QCOMPARE(EntryNames(target), (QStringList{"player.txd", "bmx.dff", "lawn.txd", "bmx.txd"}));
    const auto source = ReadArchive(Models(QStringLiteral("gta3.img")));
    QCOMPARE(EntryNames(source), (QStringList{"hoop.col", "city.ipl", "readme", "ped.ifp"}));
    for (const auto* list : {&target, &source}) {
      for (const TStoredEntry& entry : *list) {
        const auto was = std::find_if(entriesBefore.begin(), entriesBefore.end(), [&](const TStoredEntry& e) {
          return QString::fromStdString(e.Name).toLower() == QString::fromStdString(entry.Name);
        });
        QVERIFY(was != entriesBefore.end());
        QVERIFY2(entry.Data == was->Data, entry.Name.c_str());
      }
    }
    QVERIFY(QFileInfo(Models(QStringLiteral("gta3.img"))).size() < sourceSizeBefore);

    const QByteArray dat = ReadFile(Game() + QStringLiteral("/data/gta.dat"));
    QVERIFY2(dat.startsWith("IMG MODELS\\" + targetName.toUpper().toLatin1() + "\r\n# game data\r\n"), dat.constData());
    QStringList expectedFiles{QStringLiteral("gta3.img"), targetName};
    expectedFiles.sort();
    QCOMPARE(FilesIn(Models()), expectedFiles);

    QCOMPARE(Status(), Message(brisvane::TMsg::StatusDone));
    QCOMPARE(Find<QProgressBar>(control::ProgressBar)->value(), 0);
    QCOMPARE(RunControlsEnabled(), (QList<bool>{true, true, true, true}));

#ifdef BRISVANE_CLI
    // brisvane-cli on a fresh copy of the same game folder writes the same files.
    const QString other = TempPath() + QStringLiteral("/cli-game");
    MakeGameFolder(other, GameEntries);
    QProcess cli;
    cli.start(QStringLiteral(BRISVANE_CLI), {QStringLiteral("split"), other, QStringLiteral("--name"), targetName,
                                             QStringLiteral("--kinds"), QStringLiteral("txd,dff")});
    QVERIFY(cli.waitForFinished(30000));
    QCOMPARE(cli.exitCode(), 0);
    QCOMPARE(Tree(other), Tree(Game()));
#endif
  }

  // The way back from the menu: after a split, File -> Merge back says what it will do and
  // asks; No changes nothing, Yes puts gta3.img and gta.dat back (the
  // entries in another order) and removes the archive.
  void theWayBackFromTheMenuAsksThenUndoesASplit() {
    const QByteArray datBefore = ReadFile(Game() + QStringLiteral("/data/gta.dat"));
    const auto sourceBefore = ReadArchive(Models(QStringLiteral("gta3.img")));
    ChooseGame();
    TModalWatcher watcher;
    Start();
    QCOMPARE(watcher.Boxes.size(), 1);
    const QMap<QString, QByteArray> split = Tree(Game());

    watcher.Answers = {QMessageBox::No};
    Find<QAction>(control::MergeItem)->trigger();
    QCOMPARE(watcher.Boxes.size(), 2);
    const TBoxSeen question = watcher.Boxes[1];
    QCOMPARE(question.Title, QStringLiteral("Brisvane"));
    QCOMPARE(question.Icon, QMessageBox::Question);
    QVERIFY2(question.Text.startsWith(InLanguage("Возврат файлов из архива gta3_2.img в gta3.img:\n\nВ gta3.img "
                                                 "вернутся файлы: 3\n",
                                                 "Moving the files of gta3_2.img back into gta3.img:\n\nEntries to go "
                                                 "back into gta3.img: 3\n")),
             qPrintable(question.Text));
    QVERIFY2(question.Text.endsWith(InLanguage("\n\nПродолжить?", "\n\nGo on?")), qPrintable(question.Text));
    QStringList buttons = question.Buttons;
    buttons.sort();
    QStringList expectedButtons = {InLanguage("Да", "Yes"), InLanguage("Нет", "No")};
    expectedButtons.sort();
    QCOMPARE(buttons, expectedButtons);
    QCOMPARE(question.Default, InLanguage("Да", "Yes"));
    QCOMPARE(question.Escape, InLanguage("Нет", "No"));
    QCOMPARE(Tree(Game()), split);

    watcher.Answers = {QMessageBox::Yes};
    Find<QAction>(control::MergeItem)->trigger();
    QCOMPARE(watcher.Boxes.size(), 4);
    QCOMPARE(watcher.Boxes[2].Text, question.Text);
    QCOMPARE(watcher.Boxes[3].Icon, QMessageBox::NoIcon);
    QVERIFY2(watcher.Boxes[3].Text.startsWith(InLanguage("Файлы из архива gta3_2.img возвращены в gta3.img:",
                                                         "The files of gta3_2.img are back in gta3.img:")),
             qPrintable(watcher.Boxes[3].Text));
    QCOMPARE(ReadFile(Game() + QStringLiteral("/data/gta.dat")), datBefore);
    QCOMPARE(FilesIn(Models()), QStringList{QStringLiteral("gta3.img")});
    QCOMPARE(ReadArchive(Models(QStringLiteral("gta3.img"))).size(), sourceBefore.size());
    QCOMPARE(Status(), Message(brisvane::TMsg::StatusDone));
  }

  // File -> Preview shows the plan in the preview window, in the window's
  // language, and writes nothing; Esc, Enter and its button close it.
  void thePreviewShowsThePlanAndWritesNothing_data() {
    QTest::addColumn<QString>("closeBy");
    QTest::newRow("button") << "button";
    QTest::newRow("Escape") << "Escape";
    QTest::newRow("Enter") << "Enter";
  }

  void thePreviewShowsThePlanAndWritesNothing() {
    QFETCH(QString, closeBy);
    ChooseGame();
    Find<QCheckBox>(control::KindBox(brisvane::TFileKind::Dff))->setChecked(true);
    const QMap<QString, QByteArray> before = Tree(Game());
    TModalWatcher watcher;
    QString caption;
    QString shown;
    QString button;
    bool readOnly = false;
    watcher.OnModal = [&](QWidget* modal) {
      auto* memo = modal->findChild<QPlainTextEdit*>(QLatin1String(control::PreviewText));
      auto* close = modal->findChild<QPushButton*>(QLatin1String(control::PreviewCloseButton));
      if (memo == nullptr || close == nullptr || !shown.isEmpty()) return;
      caption = modal->windowTitle();
      shown = memo->toPlainText();
      readOnly = memo->isReadOnly();
      button = close->text();
      if (closeBy == QLatin1String("button")) {
        QTest::mouseClick(close, Qt::LeftButton);
      } else {
        QTest::keyClick(QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : modal,
                        closeBy == QLatin1String("Escape") ? Qt::Key_Escape : Qt::Key_Return);
      }
    };
    QTimer watchdog;
    watchdog.setSingleShot(true);
    connect(&watchdog, &QTimer::timeout, [] {
      if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
    });
    watchdog.start(5000);
    Find<QAction>(control::PreviewItem)->trigger();
    QVERIFY(watchdog.isActive());  // closed as asked, not by the watchdog
    QCOMPARE(caption, InLanguage("Предпросмотр", "Preview"));
    QCOMPARE(button, InLanguage("Закрыть", "Close"));
    QVERIFY(readOnly);
    brisvane::TSplitRequest request{Game().toStdString(), "gta3_2.img", [](brisvane::TFileKind kind) {
                                      return kind == brisvane::TFileKind::Txd || kind == brisvane::TFileKind::Dff;
                                    }};
    QString planned =
        QString::fromStdString(brisvane::TMessages::Of(TestLanguage()).Preview(brisvane::PlanSplit(request)));
    planned.replace(QChar(u'\r'), QChar(u'\n'));
    QCOMPARE(shown, planned);
    QVERIFY(shown.contains(InLanguage("    *.DFF: 1 (0,0 Mb)", "    *.DFF: 1 (0.0 MB)")));
    QVERIFY(watcher.Boxes.isEmpty());
    QCOMPARE(Tree(Game()), before);
  }

  // File -> Check the game shows the check in the same window, captioned
  // for it, in the window's language, and writes nothing.
  void theCheckOfTheGameShowsTheReportAndWritesNothing() {
    ChooseGame();
    const QMap<QString, QByteArray> before = Tree(Game());
    TModalWatcher watcher;
    QString caption;
    QString shown;
    watcher.OnModal = [&](QWidget* modal) {
      auto* memo = modal->findChild<QPlainTextEdit*>(QLatin1String(control::PreviewText));
      auto* close = modal->findChild<QPushButton*>(QLatin1String(control::PreviewCloseButton));
      if (memo == nullptr || close == nullptr || !shown.isEmpty()) return;
      caption = modal->windowTitle();
      shown = memo->toPlainText();
      QTest::mouseClick(close, Qt::LeftButton);
    };
    QTimer watchdog;
    watchdog.setSingleShot(true);
    connect(&watchdog, &QTimer::timeout, [] {
      if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
    });
    watchdog.start(5000);
    Find<QAction>(control::CheckGameItem)->trigger();
    QVERIFY(watchdog.isActive());
    QCOMPARE(caption, InLanguage("Проверка игры", "Check of the game"));
    QString checked = QString::fromStdString(
        brisvane::TMessages::Of(TestLanguage()).GameCheck(brisvane::CheckGame(Game().toStdString())));
    checked.replace(QChar(u'\r'), QChar(u'\n'));
    QCOMPARE(shown, checked);
    QVERIFY(shown.contains(InLanguage("Пулы игры: предел, занято, свободно:", "The game's pools: limit, used, left:")));
    QVERIFY(watcher.Boxes.isEmpty());
    QCOMPARE(Tree(Game()), before);
  }

  // File -> Tidy the archives lists what it lays out afresh and asks; No
  // changes nothing, Yes mends gta3.img's broken links and says so.
  void tidyingTheArchivesAsksThenMendsTheLinks() {
    const std::string source = Models(QStringLiteral("gta3.img")).toStdString();
    brisvane::test::WriteBytes(source, brisvane::test::DamagedImage(brisvane::test::EditorDamage()[0]));
    ChooseGame();
    const QMap<QString, QByteArray> before = Tree(Game());
    QString expected = QString::fromStdString(brisvane::TMessages::Of(TestLanguage())
                                                  .TidyQuestion(brisvane::PlanTidy({Game().toStdString(), {}})));
    expected.replace(QChar(u'\r'), QChar(u'\n'));
    TModalWatcher watcher;
    watcher.Answers = {QMessageBox::No};
    Find<QAction>(control::TidyItem)->trigger();
    QCOMPARE(watcher.Boxes.size(), 1);
    QCOMPARE(watcher.Boxes[0].Icon, QMessageBox::Question);
    QCOMPARE(watcher.Boxes[0].Text, expected);
    QVERIFY2(watcher.Boxes[0].Text.contains(InLanguage("1. MODELS\\GTA3.IMG: битых связей: 2", "1. MODELS\\GTA3.IMG: broken links: 2")),
             qPrintable(watcher.Boxes[0].Text));
    QCOMPARE(Tree(Game()), before);

    watcher.Answers = {QMessageBox::Yes};
    Find<QAction>(control::TidyItem)->trigger();
    QCOMPARE(watcher.Boxes.size(), 3);
    QCOMPARE(watcher.Boxes[2].Icon, QMessageBox::NoIcon);
    QVERIFY2(watcher.Boxes[2].Text.startsWith(InLanguage("Архивы упорядочены. Записано заново архивов: 1,",
                                                         "The archives are tidied. Archives laid out afresh: 1,")),
             qPrintable(watcher.Boxes[2].Text));
    QCOMPARE(Status(), Message(brisvane::TMsg::StatusDone));
    const brisvane::TGameCheck check = brisvane::CheckGame(Game().toStdString());
    QVERIFY(check.Checks[0].Streaming.has_value());
    QVERIFY(check.Checks[0].Streaming->Broken.empty());
    QCOMPARE(check.Checks[0].Room.Unreferenced, 0);
  }

  // A drop of the game's archive onto the window selects the game folder;
  // during a run a drop is refused.
  void aDroppedFileSelectsItsGameFolder() {
    Main()->show();
    QVERIFY(QTest::qWaitForWindowExposed(Main()));
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(Models(QStringLiteral("gta3.img")))});
    // Over the read-only folder field: the drop reaches the window.
    QWidget* field = Find<QWidget>(control::GameFolderField);
    const QPoint at = field->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(field, &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(field, &drop);
    QVERIFY(drop.isAccepted());
    QCOMPARE(Find<QLineEdit>(control::GameFolderField)->text(), QDir::toNativeSeparators(Game()));
    QCOMPARE(Status(), Message(brisvane::TMsg::StatusFound));

    // During a run: refused, and the run keeps its folder.
    const QString other = TempPath() + QStringLiteral("/other");
    QVERIFY(QDir().mkpath(other));
    QMimeData otherData;
    otherData.setUrls({QUrl::fromLocalFile(other)});
    bool refused = false;
    QTimer during;
    connect(&during, &QTimer::timeout, Main(), [&] {
      if (refused || !Main()->Logic().Running()) return;
      QDragEnterEvent duringEnter(at, Qt::CopyAction, &otherData, Qt::LeftButton, Qt::NoModifier);
      QApplication::sendEvent(Main(), &duringEnter);
      QDropEvent duringDrop(QPointF(at), Qt::CopyAction, &otherData, Qt::LeftButton, Qt::NoModifier);
      QApplication::sendEvent(Main(), &duringDrop);
      refused = !duringEnter.isAccepted() && !duringDrop.isAccepted();
    });
    during.start(0);
    TModalWatcher watcher;
    Start();
    QVERIFY(refused);
    QCOMPARE(watcher.Boxes.size(), 1);
    QCOMPARE(Find<QLineEdit>(control::GameFolderField)->text(), QDir::toNativeSeparators(Game()));
  }

  // brisvane GAME_FOLDER: the program takes the folder handed over (relative
  // to its current folder); a folder that holds the game is remembered.
  void theProgramTakesTheFolderOnItsCommandLine() {
    const QString config = TempPath() + QStringLiteral("/config");
    QVERIFY(QDir().mkpath(config));
    QProcess program;
    StartProgram(program, QStringLiteral(BRISVANE_EXE), TempPath(), config, {QStringLiteral("game")});
    QVERIFY2(program.waitForStarted(10000), qPrintable(program.errorString()));
    const QString settings = config + QStringLiteral("/Brisvane/Brisvane.conf");
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(settings), 10000);
    program.kill();
    QVERIFY(program.waitForFinished(10000));
    QSettings kept(settings, QSettings::IniFormat);
    QCOMPARE(kept.value(QStringLiteral("GameFolder")).toString(), Game());
  }

  void exitDuringARunEndsWithCodeZeroAndKeepsTheGame() {
    const QString phase = InLanguage("Создание архива... ", "Creating archive... ");
    const QByteArray sourceBefore = ReadFile(Models(QStringLiteral("gta3.img")));
    const auto entriesBefore = ReadArchive(Models(QStringLiteral("gta3.img")));
    const QByteArray datBefore = ReadFile(Game() + QStringLiteral("/data/gta.dat"));
    Main()->show();
    QVERIFY(QTest::qWaitForWindowExposed(Main()));
    ChooseGame();
    Find<QCheckBox>(control::KindBox(brisvane::TFileKind::Dff))->setChecked(true);
    TModalWatcher watcher;
    // Exit is chosen from inside a pump of the run, once its status shows the phase.
    bool exitChosen = false;
    QTimer chooser;
    connect(&chooser, &QTimer::timeout, Main(), [&] {
      if (exitChosen || !Main()->Logic().Running() || !Status().startsWith(phase)) return;
      exitChosen = true;
      Find<QAction>(control::ExitItem)->trigger();
    });
    chooser.start(0);
    QTimer::singleShot(0, Main(), [&] { Start(); });
    QCOMPARE(RunEventLoop(), 0);
    QVERIFY(exitChosen);
    // It says that it stopped and that nothing changed, and ends.
    QCOMPARE(watcher.Boxes.size(), 1);
    QCOMPARE(watcher.Boxes[0].Text, InLanguage("Разбиение прервано. Все файлы игры остались прежними.",
                                               "The split was stopped. Every file of the game is as it was."));
    QVERIFY(!Main()->Logic().Running());
    // Nothing lost: the source still holds every entry, whole.
    const auto source = ReadArchive(Models(QStringLiteral("gta3.img")));
    QCOMPARE(static_cast<int>(source.size()), static_cast<int>(GameEntries.size()));
    for (std::size_t i = 0; i < source.size(); ++i) QVERIFY(source[i].Data == entriesBefore[i].Data);
    QCOMPARE(ReadFile(Models(QStringLiteral("gta3.img"))), sourceBefore);
    QCOMPARE(ReadFile(Game() + QStringLiteral("/data/gta.dat")), datBefore);
    QCOMPARE(FilesIn(Models()), QStringList{QStringLiteral("gta3.img")});
  }

  void closingDuringARunLetsItFinishFirst() {
    Main()->show();
    QVERIFY(QTest::qWaitForWindowExposed(Main()));
    ChooseGame();
    TModalWatcher watcher;
    bool openAfterClose = false;
    QTimer::singleShot(0, Main(), [&] {
      QTimer::singleShot(0, Main(), [&] {
        Main()->close();
        openAfterClose = Main()->isVisible();
      });
      Start();
    });
    QCOMPARE(RunEventLoop(), 0);
    QVERIFY(openAfterClose);
    QVERIFY(!Main()->isVisible());
    QCOMPARE(watcher.Boxes.size(), 1);
    QVERIFY(watcher.Boxes[0].Text.startsWith(InLanguage("Архив gta3.img успешно", "gta3.img was split")));
    QCOMPARE(EntryNames(ReadArchive(Models(QStringLiteral("gta3_2.img")))),
             (QStringList{"player.txd", "lawn.txd", "bmx.txd"}));
    QCOMPARE(FilesIn(Models()), (QStringList{QStringLiteral("gta3.img"), QStringLiteral("gta3_2.img")}));
  }
};

QTEST_MAIN(TRunTest)
#include "run_test.moc"
