// The main window: its start-up state, layout, keyboard order, menu, folder
// choice, refusals, feedback operations, error box and ending.

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <stdexcept>

#include "shell/logofrm.h"
#include "shell/mainfrm.h"
#include "shelltestutil.h"
#include "split/messages_ru.h"

using namespace shelltest;

namespace {

const QString BrowsePrompt = QStringLiteral("Укажите директорию расположения игры GTA SA");
const QString Found = QStringLiteral("Файлы игры найдены...");
const QString NotFound = QStringLiteral("Файлы игры не найдены...");

}  // namespace

class TMainFormTest : public TWindowFixture {
  Q_OBJECT

 private:
  QString Folder() const { return Find<QLineEdit>("LabeledEdit1")->text(); }
  QString Root(const QString& name = QString()) const {
    return name.isEmpty() ? TempPath() : TempPath() + QLatin1Char('/') + name;
  }
  // Runs Browse through the button or its menu item.
  void Browse(bool viaMenu) {
    if (viaMenu) {
      Find<QAction>("N6")->trigger();
    } else {
      QTest::mouseClick(Find<QPushButton>("Button1"), Qt::LeftButton);
    }
  }

 private slots:
  void init() { SetUpWindows(); }
  void cleanup() { TearDownWindows(); }

  void startsWithTheDefaults() {
    QCOMPARE(Main()->windowTitle(), QStringLiteral("Brisvane"));
    QCOMPARE(MainForm, Main());
    QVERIFY(Folder().isEmpty());
    QVERIFY(Find<QLineEdit>("LabeledEdit1")->isReadOnly());
    QVERIFY(CurrentGamePath().empty());
    QCOMPARE(Find<QLineEdit>("LabeledEdit2")->text(), QStringLiteral("gta3_2.img"));
    QCOMPARE(Find<QLineEdit>("LabeledEdit2")->maxLength(), 32767);  // Qt's largest: no limit of our own
    const char* const boxes[] = {"CheckBox1", "CheckBox2", "CheckBox3", "CheckBox4", "CheckBox5", "CheckBox6"};
    for (const char* box : boxes) QCOMPARE(Find<QCheckBox>(box)->isChecked(), QByteArray(box) == "CheckBox1");
    QCOMPARE(Status(), NotFound);
    QVERIFY(Find<QLabel>("StatusBar1Panel1")->text().isEmpty());
    auto* progress = Find<QProgressBar>("ProgressBar1");
    QCOMPARE(progress->minimum(), 0);
    QCOMPARE(progress->maximum(), 100);
    QCOMPARE(progress->value(), 0);
    QVERIFY(!progress->isTextVisible());
    QVERIFY(!Main()->windowIcon().isNull());
    // Nothing carries over from an earlier window.
    QVERIFY(!Find<QPushButton>("Button1")->isDefault());
    QVERIFY(!Find<QPushButton>("Button2")->isDefault());
  }

  void windowHasAFixedSizeAndPlace() {
    Main()->show();
    QVERIFY(QTest::qWaitForWindowExposed(Main()));
    QCOMPARE(Main()->centralWidget()->size(), QSize(341, 182));
    QCOMPARE(Main()->centralWidget()->y(), Main()->menuBar()->height());
    QCOMPARE(Main()->minimumSize(), Main()->maximumSize());
    QCOMPARE(Main()->pos(), QPoint(290, 143));
    const Qt::WindowFlags flags = Main()->windowFlags();
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
    QVERIFY(flags & Qt::WindowMinimizeButtonHint);
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    Main()->resize(600, 400);
    QCOMPARE(Main()->centralWidget()->size(), QSize(341, 182));
  }

  void controlsStandWhereDesigned_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("parent");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<QString>("text");
    const QString window = QStringLiteral("centralwidget");
    const QString group = QStringLiteral("GroupBox1");
    QTest::newRow("Button1") << "Button1" << window << QRect(272, 16, 65, 25) << "Обзор...";
    QTest::newRow("LabeledEdit1") << "LabeledEdit1" << window << QRect(8, 16, 257, 21) << "";
    QTest::newRow("LabeledEdit2") << "LabeledEdit2" << window << QRect(8, 56, 257, 21) << "gta3_2.img";
    QTest::newRow("StatusBar1") << "StatusBar1" << window << QRect(8, 160, 329, 20) << "";
    QTest::newRow("panel 0") << "StatusBar1Panel0" << "StatusBar1" << QRect(0, 0, 220, 20) << NotFound;
    QTest::newRow("panel 1") << "StatusBar1Panel1" << "StatusBar1" << QRect(220, 0, 109, 20) << "";
    QTest::newRow("ProgressBar1") << "ProgressBar1" << window << QRect(232, 164, 102, 14) << "";
    QTest::newRow("GroupBox1") << "GroupBox1" << window << QRect(8, 88, 329, 65)
                               << " Типы файлов которые будут перемещены в новый архив ";
    QTest::newRow("CheckBox1") << "CheckBox1" << group << QRect(16, 16, 49, 17) << "*.TXD";
    QTest::newRow("CheckBox2") << "CheckBox2" << group << QRect(16, 40, 49, 17) << "*.DFF";
    QTest::newRow("CheckBox3") << "CheckBox3" << group << QRect(96, 16, 49, 17) << "*.DAT";
    QTest::newRow("CheckBox4") << "CheckBox4" << group << QRect(96, 40, 49, 17) << "*.IPL";
    QTest::newRow("CheckBox5") << "CheckBox5" << group << QRect(160, 16, 49, 17) << "*.COL";
    QTest::newRow("CheckBox6") << "CheckBox6" << group << QRect(160, 40, 49, 17) << "*.IFP";
    QTest::newRow("Button2") << "Button2" << group << QRect(238, 24, 67, 25) << "Старт";
  }

  void controlsStandWhereDesigned() {
    QFETCH(QString, name);
    QFETCH(QString, parent);
    QFETCH(QRect, geometry);
    QFETCH(QString, text);
    QWidget* widget = Find<QWidget>(name.toLatin1().constData());
    QCOMPARE(widget->parentWidget()->objectName(), parent);
    if (qobject_cast<QCheckBox*>(widget) != nullptr) {
      // Widened only when a stand-in font needs more room for the text.
      QCOMPARE(widget->pos(), geometry.topLeft());
      QCOMPARE(widget->height(), geometry.height());
      QCOMPARE(widget->width(), qMax(geometry.width(), widget->sizeHint().width()));
    } else {
      QCOMPARE(widget->geometry(), geometry);
    }
    QString shown;
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) shown = button->text();
    if (auto* edit = qobject_cast<QLineEdit*>(widget)) shown = edit->text();
    if (auto* label = qobject_cast<QLabel*>(widget)) shown = label->text();
    if (auto* box = qobject_cast<QGroupBox*>(widget)) shown = box->title();
    QCOMPARE(shown, text);
  }

  void fileKindsDoNotOverlap() {
    const QList<QWidget*> children = Find<QWidget>("GroupBox1")->findChildren<QWidget*>();
    QCOMPARE(children.size(), 7);
    for (QWidget* a : children) {
      QVERIFY(Find<QWidget>("GroupBox1")->rect().contains(a->geometry()));
      for (QWidget* b : children) {
        if (a != b) QVERIFY2(!a->geometry().intersects(b->geometry()), qPrintable(a->objectName() + b->objectName()));
      }
    }
  }

  void progressBarLiesOverTheStatusBar() {
    QWidget* status = Find<QWidget>("StatusBar1");
    QWidget* progress = Find<QWidget>("ProgressBar1");
    QCOMPARE(progress->geometry().translated(-status->pos()), QRect(224, 4, 102, 14));
    const QObjectList& siblings = status->parentWidget()->children();
    QVERIFY(siblings.indexOf(progress) > siblings.indexOf(status));  // drawn on top
  }

  void labelsStandAboveTheirFields_data() {
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::newRow("game folder") << "LabeledEdit1Label" << "LabeledEdit1" << "Путь к игре GTA San Andreas";
    QTest::newRow("archive name") << "LabeledEdit2Label" << "LabeledEdit2" << "Имя нового архива";
  }

  void labelsStandAboveTheirFields() {
    QFETCH(QString, label);
    QFETCH(QString, field);
    QFETCH(QString, text);
    auto* caption = Find<QLabel>(label.toLatin1().constData());
    QWidget* edit = Find<QWidget>(field.toLatin1().constData());
    QCOMPARE(caption->text(), text);
    QCOMPARE(caption->x(), edit->x());
    QCOMPARE(caption->geometry().bottom() + 1, edit->y() - 3);
    QVERIFY(caption->width() >= caption->fontMetrics().horizontalAdvance(text));
  }

  void menuHasItsItems() {
    QMenuBar* bar = Main()->menuBar();
    QCOMPARE(bar->objectName(), QStringLiteral("MainMenu1"));
    const QList<QAction*> top = bar->actions();
    QCOMPARE(top.size(), 2);
    QCOMPARE(top[0]->menu(), Find<QMenu>("N1"));
    QCOMPARE(top[1]->menu(), Find<QMenu>("N2"));
    QCOMPARE(Find<QMenu>("N1")->title(), QStringLiteral("Файл"));
    QCOMPARE(Find<QMenu>("N2")->title(), QStringLiteral("Справка"));
    const QList<QAction*> file = Find<QMenu>("N1")->actions();
    QCOMPARE(file, (QList<QAction*>{Find<QAction>("N6"), Find<QAction>("N5"), Find<QAction>("N4")}));
    QCOMPARE(Find<QMenu>("N2")->actions(), QList<QAction*>{Find<QAction>("N3")});
    QCOMPARE(Find<QAction>("N6")->text(), QStringLiteral("Указать папку игры"));
    QCOMPARE(Find<QAction>("N5")->text(), QStringLiteral("Старт"));
    QCOMPARE(Find<QAction>("N4")->text(), QStringLiteral("Выход"));
    QCOMPARE(Find<QAction>("N3")->text(), QStringLiteral("О программе"));
    for (QAction* action : file + Find<QMenu>("N2")->actions() + top) {
      QVERIFY2(action->shortcut().isEmpty(), qPrintable(action->text()));
      QVERIFY(!action->text().contains(QLatin1Char('&')));
      QVERIFY(!action->isCheckable());
      QVERIFY(!action->isSeparator());
      QVERIFY(action->isEnabled());
    }
  }

  void tabFollowsTheDesignedOrder() {
    Main()->show();
    QApplication::setActiveWindow(Main());
    QVERIFY(QTest::qWaitForWindowActive(Main()));
    QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("LabeledEdit1"));
    const QStringList expected = {"LabeledEdit2", "CheckBox2", "CheckBox1", "CheckBox3", "CheckBox4",
                                  "CheckBox5",    "Button2",   "CheckBox6", "LabeledEdit1"};
    QStringList seen;
    for (int i = 0; i < expected.size(); ++i) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      seen << QApplication::focusWidget()->objectName();
    }
    QCOMPARE(seen, expected);
    QCOMPARE(Find<QWidget>("Button1")->focusPolicy(), Qt::NoFocus);
  }

  void gameFolderFieldTakesNoTyping() {
    auto* field = Find<QLineEdit>("LabeledEdit1");
    QTest::keyClicks(field, QStringLiteral("abc"));
    QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
    QVERIFY(field->text().isEmpty());
    // The name field, by contrast, is typed into.
    auto* name = Find<QLineEdit>("LabeledEdit2");
    name->clear();
    QTest::keyClicks(name, QStringLiteral("my.img"));
    QCOMPARE(name->text(), QStringLiteral("my.img"));
  }

  void browseStoresTheFolderAndTestsForTheArchive_data() {
    QTest::addColumn<bool>("viaMenu");
    QTest::addColumn<QString>("archive");  // relative path to create
    QTest::addColumn<bool>("asFolder");
    QTest::addColumn<QString>("status");
    for (bool menu : {false, true}) {
      const char* how = menu ? "menu" : "button";
      QTest::addRow("%s, archive there", how) << menu << "models/gta3.img" << false << Found;
      QTest::addRow("%s, other letter case", how) << menu << "Models/GTA3.IMG" << false << Found;
      QTest::addRow("%s, no archive", how) << menu << "" << false << NotFound;
      QTest::addRow("%s, archive is a folder", how) << menu << "models/gta3.img" << true << NotFound;
      QTest::addRow("%s, another archive name", how) << menu << "models/gta3.im" << false << NotFound;
    }
  }

  void browseStoresTheFolderAndTestsForTheArchive() {
    QFETCH(bool, viaMenu);
    QFETCH(QString, archive);
    QFETCH(bool, asFolder);
    QFETCH(QString, status);
    const QString game = Root(QStringLiteral("Game Folder"));
    QVERIFY(QDir().mkpath(game));
    if (!archive.isEmpty()) {
      if (asFolder) {
        QVERIFY(QDir(game).mkpath(archive));
      } else {
        QVERIFY(QDir(game).mkpath(QFileInfo(archive).path()));
        QFile file(game + QLatin1Char('/') + archive);
        QVERIFY(file.open(QIODevice::WriteOnly));
      }
    }
    TFolderAnswers answers({game});
    Browse(viaMenu);
    QCOMPARE(answers.Prompts, QStringList{BrowsePrompt});
    QCOMPARE(Folder(), QDir::toNativeSeparators(game));
    QCOMPARE(QString::fromStdString(CurrentGamePath()), Folder());
    QCOMPARE(Status(), status);
  }

  void cancelKeepsTheFolderAndTestsItAgain_data() { AddButtonAndMenuRows(); }

  void cancelKeepsTheFolderAndTestsItAgain() {
    QFETCH(bool, viaMenu);
    const QString game = Root(QStringLiteral("game"));
    QVERIFY(QDir().mkpath(game + QStringLiteral("/models")));
    {
      QFile file(game + QStringLiteral("/models/gta3.img"));
      QVERIFY(file.open(QIODevice::WriteOnly));
    }
    TFolderAnswers answers({QString(), game, QString()});
    Browse(viaMenu);  // cancelled before any choice
    QVERIFY(Folder().isEmpty());
    QVERIFY(CurrentGamePath().empty());
    QCOMPARE(Status(), NotFound);
    Browse(viaMenu);
    QCOMPARE(Status(), Found);
    QVERIFY(QFile::remove(game + QStringLiteral("/models/gta3.img")));
    Browse(viaMenu);  // cancelled: the same folder, tested afresh
    QCOMPARE(Folder(), QDir::toNativeSeparators(game));
    QCOMPARE(QString::fromStdString(CurrentGamePath()), QDir::toNativeSeparators(game));
    QCOMPARE(Status(), NotFound);
    QCOMPARE(answers.Prompts.size(), 3);
  }

  void twoCharacterPathGetsASeparator_data() {
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("stored");
#ifdef _WIN32
    QTest::newRow("drive") << "D:" << "D:\\";
    QTest::newRow("drive root") << "D:/" << "D:\\";
    QTest::newRow("folder") << "D:/Games/GTA" << "D:\\Games\\GTA";
#else
    QTest::newRow("two characters") << "/g" << "/g/";
    QTest::newRow("root") << "/" << "/";
    QTest::newRow("three characters") << "/gm" << "/gm";
    QTest::newRow("trailing separator kept") << "/games/gta/" << "/games/gta/";
#endif
  }

  void twoCharacterPathGetsASeparator() {
    QFETCH(QString, chosen);
    QFETCH(QString, stored);
    TFolderAnswers answers({chosen});
    Browse(false);
    QCOMPARE(Folder(), stored);
    QCOMPARE(QString::fromStdString(CurrentGamePath()), stored);
  }

  void startWithoutArchiveIsRefused_data() {
    QTest::addColumn<bool>("viaMenu");
    QTest::addColumn<bool>("folderChosen");
    QTest::newRow("button, no folder") << false << false;
    QTest::newRow("menu, no folder") << true << false;
    QTest::newRow("button, folder without archive") << false << true;
    QTest::newRow("menu, folder without archive") << true << true;
  }

  void startWithoutArchiveIsRefused() {
    QFETCH(bool, viaMenu);
    QFETCH(bool, folderChosen);
    if (folderChosen) {
      TFolderAnswers answers({Root()});
      Browse(false);
    }
    Find<QLineEdit>("LabeledEdit2")->clear();
    Main()->SetStatus("текст до старта");
    TModalWatcher watcher;
    if (viaMenu) {
      Find<QAction>("N5")->trigger();
    } else {
      QTest::mouseClick(Find<QPushButton>("Button2"), Qt::LeftButton);
    }
    QCOMPARE(watcher.Boxes.size(), 1);
    const TBoxSeen& box = watcher.Boxes[0];
    QCOMPARE(box.Title, QStringLiteral("Brisvane"));
    QCOMPARE(box.Text, QStringLiteral("Не найден GTA3.IMG файл"));
    QCOMPARE(box.Icon, QMessageBox::NoIcon);
    QCOMPARE(box.ButtonCount, 1);
    QVERIFY(box.OkIsDefault);
    QVERIFY(box.OkIsEscape);
    // Refused before anything else: the name stays empty, the status as it was.
    QVERIFY(Find<QLineEdit>("LabeledEdit2")->text().isEmpty());
    QCOMPARE(Status(), QStringLiteral("текст до старта"));
    QVERIFY(FilesIn(Root()).isEmpty());
  }

  void feedbackOperations() {
    auto* progress = Find<QProgressBar>("ProgressBar1");
    Main()->SetStatus("Создание архива... gta3_2.img");
    QCOMPARE(Status(), QStringLiteral("Создание архива... gta3_2.img"));

    Main()->SetProgressMax(0);  // an archive of one entry
    Main()->SetProgress(0);
    QCOMPARE(progress->maximum(), 0);
    QCOMPARE(progress->value(), 0);

    Main()->SetProgressMax(10);
    Main()->SetProgress(7);
    QCOMPARE(progress->value(), 7);
    Main()->SetProgressMax(5);  // a position beyond the new maximum: a full bar
    QCOMPARE(progress->minimum(), 0);
    QCOMPARE(progress->maximum(), 5);
    QCOMPARE(progress->value(), 5);
  }

  void setStatusWithTheSameTextChangesNothing() {
    auto* panel = Find<QLabel>("StatusBar1Panel0");
    int changes = 0;
    // QLabel has no change signal: count the repaint requests it makes.
    struct TCounter : QObject {
      int* Count;
      explicit TCounter(int* count) : Count(count) {}
      bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::UpdateRequest || event->type() == QEvent::Paint) ++*Count;
        return false;
      }
    } counter(&changes);
    Main()->show();
    QVERIFY(QTest::qWaitForWindowExposed(Main()));
    QCoreApplication::processEvents();
    panel->installEventFilter(&counter);
    Main()->SetStatus(NotFound.toStdString());
    QCoreApplication::processEvents();
    QCOMPARE(changes, 0);
    Main()->SetStatus(Found.toStdString());
    QCoreApplication::processEvents();
    QVERIFY(changes > 0);
    panel->removeEventFilter(&counter);
  }

  void messageBoxBreaksLinesAtCarriageReturns() {
    TModalWatcher watcher;
    Main()->ShowMessageBox(QStringLiteral("первая\r\rтретья\rчетвёртая <b>"));
    QCOMPARE(watcher.Boxes.size(), 1);
    QCOMPARE(watcher.Boxes[0].Text, QStringLiteral("первая\n\nтретья\nчетвёртая <b>"));
  }

  void errorBoxAddsAFullStopAfterLettersAndDigits_data() {
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shown");
    QTest::newRow("Cyrillic letter") << "Не удалось открыть файл" << "Не удалось открыть файл.";
    QTest::newRow("Latin letter") << "cannot open gta3.img" << "cannot open gta3.img.";
    QTest::newRow("digit") << "код ошибки 5" << "код ошибки 5.";
    QTest::newRow("colon") << "причина:" << "причина:.";
    QTest::newRow("full stop") << "Файл занят." << "Файл занят.";
    QTest::newRow("exclamation mark") << "Диск полон!" << "Диск полон!";
    QTest::newRow("closing bracket") << "файл (models)" << "файл (models)";
    QTest::newRow("blank") << "ошибка " << "ошибка ";
    QTest::newRow("comma") << "ошибка," << "ошибка,";
    QTest::newRow("ellipsis") << "Подождите..." << "Подождите...";
    QTest::newRow("empty") << "" << "";
  }

  void errorBoxAddsAFullStopAfterLettersAndDigits() {
    QFETCH(QString, message);
    QFETCH(QString, shown);
    TModalWatcher watcher;
    Main()->ShowErrorBox(message);
    QCOMPARE(watcher.Boxes.size(), 1);
    QCOMPARE(watcher.Boxes[0].Text, shown);
    QCOMPARE(watcher.Boxes[0].Title, QStringLiteral("Brisvane"));
    QCOMPARE(watcher.Boxes[0].Icon, QMessageBox::Critical);
    QCOMPARE(watcher.Boxes[0].ButtonCount, 1);
  }

  void escapedErrorIsShownAndTheProgramGoesOn_data() {
    QTest::addColumn<int>("kind");
    QTest::newRow("split error") << 0;
    QTest::newRow("other standard error") << 1;
    QTest::newRow("not a standard error") << 2;
  }

  void escapedErrorIsShownAndTheProgramGoesOn() {
    QFETCH(int, kind);
    const brisvane::TSplitError splitError(brisvane::TSplitErrorKind::GtaDatMissing, "/game/data/gta.dat");
    const std::runtime_error otherError("disk on fire");
    QString expected;
    if (kind == 0) expected = QString::fromStdString(brisvane::DescribeErrorRu(splitError));
    if (kind == 1) expected = QString::fromStdString(brisvane::DescribeErrorRu(otherError));
    TModalWatcher watcher;
    Main()->RunHandler([&] {
      Main()->SetStatus("до ошибки");
      if (kind == 0) throw splitError;
      if (kind == 1) throw otherError;
      throw 42;
    });
    QCOMPARE(watcher.Boxes.size(), 1);
    QCOMPARE(watcher.Boxes[0].Icon, QMessageBox::Critical);
    QCOMPARE(watcher.Boxes[0].Title, QStringLiteral("Brisvane"));
    QVERIFY(!watcher.Boxes[0].Text.isEmpty());
    if (!expected.isEmpty()) QCOMPARE(watcher.Boxes[0].Text, TMainForm::ErrorBoxText(expected));
    // Nothing is undone, and the window still works.
    QCOMPARE(Status(), QStringLiteral("до ошибки"));
    TFolderAnswers answers({Root()});
    Browse(false);
    QCOMPARE(Folder(), QDir::toNativeSeparators(Root()));
  }

  void programStartsAndKeepsRunning() {
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    program.setProcessEnvironment(environment);
    program.setWorkingDirectory(TempPath());
    program.start(QStringLiteral(BRISVANE_EXE), QStringList());
    QVERIFY2(program.waitForStarted(10000), qPrintable(program.errorString()));
    // It waits for the user: still running a moment later, having written nothing.
    QVERIFY(!program.waitForFinished(1500));
    QCOMPARE(program.state(), QProcess::Running);
    QVERIFY(FilesIn(TempPath()).isEmpty());
    program.kill();
    QVERIFY(program.waitForFinished(10000));
  }

  void exitEndsTheProgramWithCodeZero_data() {
    QTest::addColumn<bool>("byClosing");
    QTest::newRow("Exit") << false;
    QTest::newRow("closing the window") << true;
  }

  void exitEndsTheProgramWithCodeZero() {
    QFETCH(bool, byClosing);
    Main()->show();
    QVERIFY(QTest::qWaitForWindowExposed(Main()));
    TModalWatcher watcher;  // Exit must ask nothing: any box would be counted
    QTimer::singleShot(0, Main(), [&] {
      if (byClosing) {
        Main()->close();
      } else {
        Find<QAction>("N4")->trigger();
      }
    });
    QTimer watchdog;
    watchdog.setSingleShot(true);
    connect(&watchdog, &QTimer::timeout, [] { QApplication::exit(99); });
    watchdog.start(5000);
    QCOMPARE(QApplication::exec(), 0);
    QVERIFY(watcher.Boxes.isEmpty());
  }
};

QTEST_MAIN(TMainFormTest)
#include "mainform_test.moc"
