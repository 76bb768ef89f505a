// Start driven through the real window over a small game folder: a whole run
// (the same files as brisvane-cli makes), and Exit and closing during a run
// through Qt's own event loop. What the window decides is tested without Qt
// in the behaviour's own tests.

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QDirIterator>
#include <QMap>
#include <QProcess>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <memory>
#include <vector>

#include "shell/logofrm.h"
#include "shell/mainfrm.h"
#include "shelltestutil.h"

using namespace shelltest;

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
    QTest::mouseClick(Find<QPushButton>("Button1"), Qt::LeftButton);
    QCOMPARE(Status(), Message(brisvane::TMsg::StatusFound));
  }
  void Start(bool viaMenu = false) {
    if (viaMenu) {
      Find<QAction>("N5")->trigger();
    } else {
      QTest::mouseClick(Find<QPushButton>("Button2"), Qt::LeftButton);
    }
  }
  // Run controls as they stand now: Button1, Button2, N5, N6.
  QList<bool> RunControlsEnabled() const {
    return {Find<QPushButton>("Button1")->isEnabled(), Find<QPushButton>("Button2")->isEnabled(),
            Find<QAction>("N5")->isEnabled(), Find<QAction>("N6")->isEnabled()};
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
    QTest::newRow("button, default name") << false << "gta3_2.img" << "gta3_2.img";
    QTest::newRow("menu, default name") << true << "gta3_2.img" << "gta3_2.img";
    QTest::newRow("button, empty name") << false << "" << "gta3_2.img";
    QTest::newRow("menu, own name") << true << "Extra.img" << "Extra.img";
  }

  void startMovesTheTickedKinds() {
    QFETCH(bool, viaMenu);
    QFETCH(QString, typedName);
    QFETCH(QString, targetName);
    const qint64 sourceSizeBefore = QFileInfo(Models(QStringLiteral("gta3.img"))).size();
    ChooseGame();
    Find<QLineEdit>("LabeledEdit2")->setText(typedName);
    Find<QCheckBox>("CheckBox2")->setChecked(true);  // .dff besides the ticked .txd
    TModalWatcher watcher;
    Start(viaMenu);

    QCOMPARE(watcher.Boxes.size(), 1);
    const TBoxSeen& box = watcher.Boxes[0];
    QCOMPARE(box.Title, QStringLiteral("Brisvane"));
    QCOMPARE(box.Icon, QMessageBox::NoIcon);
    const QString expectedStart =
        InLanguage("Архив gta3.img успешно разбит на 2 части:\n\n", "gta3.img was split into 2 parts:\n\n") +
        Models(QStringLiteral("gta3.img")) + InLanguage(" - 0,0 Mb\n", " - 0.0 MB\n") + Models(targetName) +
        InLanguage(" - 0,0 Mb", " - 0.0 MB");
    QCOMPARE(box.Text, expectedStart);
    QCOMPARE(Find<QLineEdit>("LabeledEdit2")->text(), targetName);

    // The ticked kinds moved, whole and in order; the rest stayed.
    const auto target = ReadArchive(Models(targetName));
    // Moved entries are named as the archive library adds them: lower-case.
    QCOMPARE(EntryNames(target), (QStringList{"player.txd", "bmx.dff", "lawn.txd", "bmx.txd"}));
    const auto source = ReadArchive(Models(QStringLiteral("gta3.img")));
    QCOMPARE(EntryNames(source), (QStringList{"hoop.col", "city.ipl", "readme", "ped.ifp"}));
    for (const auto* list : {&target, &source}) {
      for (const TArchiveEntry& entry : *list) {
        const auto fixture = std::find_if(GameEntries.begin(), GameEntries.end(),
                                          [&](const TFixtureEntry& e) {
                                            return QString::fromStdString(e.Name).toLower() ==
                                                   QString::fromStdString(entry.Name);
                                          });
        QVERIFY(fixture != GameEntries.end());
        QCOMPARE(entry.Data, EntryData(*fixture));
      }
    }
    QVERIFY(QFileInfo(Models(QStringLiteral("gta3.img"))).size() < sourceSizeBefore);

    const QByteArray dat = ReadFile(Game() + QStringLiteral("/data/gta.dat"));
    QVERIFY2(dat.startsWith("IMG MODELS\\" + targetName.toUpper().toLatin1() + "\r\n# game data\r\n"), dat.constData());
    QStringList expectedFiles{QStringLiteral("gta3.img"), targetName};
    expectedFiles.sort();
    QCOMPARE(FilesIn(Models()), expectedFiles);

    QCOMPARE(Status(), Message(brisvane::TMsg::StatusDone));
    QCOMPARE(Find<QProgressBar>("ProgressBar1")->value(), 0);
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

  // The way back from the menu: after a split, N7 puts gta3.img and gta.dat
  // back (the entries in another order) and removes the archive.
  void theWayBackFromTheMenuUndoesASplit() {
    const QByteArray datBefore = ReadFile(Game() + QStringLiteral("/data/gta.dat"));
    const auto sourceBefore = ReadArchive(Models(QStringLiteral("gta3.img")));
    ChooseGame();
    TModalWatcher watcher;
    Start();
    QCOMPARE(watcher.Boxes.size(), 1);
    Find<QAction>("N7")->trigger();
    QCOMPARE(watcher.Boxes.size(), 2);
    QCOMPARE(watcher.Boxes[1].Icon, QMessageBox::NoIcon);
    QVERIFY2(watcher.Boxes[1].Text.startsWith(InLanguage("Файлы из архива gta3_2.img возвращены в gta3.img:",
                                                         "The files of gta3_2.img are back in gta3.img:")),
             qPrintable(watcher.Boxes[1].Text));
    QCOMPARE(ReadFile(Game() + QStringLiteral("/data/gta.dat")), datBefore);
    QCOMPARE(FilesIn(Models()), QStringList{QStringLiteral("gta3.img")});
    QCOMPARE(ReadArchive(Models(QStringLiteral("gta3.img"))).size(), sourceBefore.size());
    QCOMPARE(Status(), Message(brisvane::TMsg::StatusDone));
  }

  void exitDuringARunEndsWithCodeZeroAndKeepsTheGame() {
    const QString phase = InLanguage("Создание архива... ", "Creating archive... ");
    const QByteArray sourceBefore = ReadFile(Models(QStringLiteral("gta3.img")));
    const QByteArray datBefore = ReadFile(Game() + QStringLiteral("/data/gta.dat"));
    Main()->show();
    QVERIFY(QTest::qWaitForWindowExposed(Main()));
    ChooseGame();
    Find<QCheckBox>("CheckBox2")->setChecked(true);
    TModalWatcher watcher;
    // Exit is chosen from inside a pump of the run, once its status shows the phase.
    bool exitChosen = false;
    QTimer chooser;
    connect(&chooser, &QTimer::timeout, Main(), [&] {
      if (exitChosen || !Main()->Logic().Running() || !Status().startsWith(phase)) return;
      exitChosen = true;
      Find<QAction>("N4")->trigger();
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
    for (std::size_t i = 0; i < source.size(); ++i) QCOMPARE(source[i].Data, EntryData(GameEntries[i]));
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
