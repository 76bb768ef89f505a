// The main window: its start-up state, layout, keyboard order, menu with its
// keys and shortcuts, folder choice, refusals, feedback operations, boxes,
// the game folder opened, and ending.

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QFile>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <memory>

#include "qt/formutil.h"
#include "qt/logofrm.h"
#include "qt/mainfrm.h"
#include "qt/qtsettings.h"
#include "qttestutil.h"
#include "ui/messages.h"
#include "ui/version.h"

using namespace qttest;
using brisvane::TLanguage;
using brisvane::TMsg;

namespace {

const QString BrowsePrompt = Message(TMsg::BrowsePrompt);
const QString Found = Message(TMsg::StatusFound);
const QString NotFound = Message(TMsg::StatusNotFound);

}  // namespace

class TMainFormTest : public TWindowFixture {
  Q_OBJECT

 private:
  QString Folder() const { return Find<QLineEdit>(control::GameFolderField)->text(); }
  QString Root(const QString& name = QString()) const {
    return name.isEmpty() ? TempPath() : TempPath() + QLatin1Char('/') + name;
  }
  // Closes the About window whenever it shows, counting it in Abouts.
  void CloseAbouts(TModalWatcher& watcher, int& abouts) const {
    watcher.OnModal = [this, &abouts](QWidget* modal) {
      if (modal != Logo() || !Logo()->isVisible()) return;
      ++abouts;
      Logo()->close();
    };
  }
  // Runs Browse through the button or its menu item.
  void Browse(bool viaMenu) {
    if (viaMenu) {
      Find<QAction>(control::BrowseItem)->trigger();
    } else {
      QTest::mouseClick(Find<QPushButton>(control::BrowseButton), Qt::LeftButton);
    }
  }

 private slots:
  void init() { SetUpWindows(); }
  void cleanup() { TearDownWindows(); }

  void startsWithTheDefaults() {
    QCOMPARE(Main()->windowTitle(), QStringLiteral("Brisvane"));
    QCOMPARE(MainForm, Main());
    QVERIFY(!Main()->windowIcon().isNull());
    // What the behaviour set at creation reached the widgets.
    QVERIFY(Folder().isEmpty());
    QCOMPARE(Find<QLineEdit>(control::ArchiveNameField)->text(), QStringLiteral("gta3_2.img"));
    QCOMPARE(Status(), NotFound);
    QVERIFY(Find<QLabel>(control::StatusSpare)->text().isEmpty());
    auto* progress = Find<QProgressBar>(control::ProgressBar);
    QCOMPARE(progress->value(), 0);
    QVERIFY(!progress->isTextVisible());
    QCOMPARE(Find<QLineEdit>(control::ArchiveNameField)->maxLength(), 32767);  // Qt's largest: no limit of our own
    const char* const boxes[] = {control::KindBox(brisvane::TFileKind::Txd), control::KindBox(brisvane::TFileKind::Dff), control::KindBox(brisvane::TFileKind::Dat), control::KindBox(brisvane::TFileKind::Ipl), control::KindBox(brisvane::TFileKind::Col), control::KindBox(brisvane::TFileKind::Ifp)};
    for (const char* box : boxes) QCOMPARE(Find<QCheckBox>(box)->isChecked(), QByteArray(box) == control::KindBox(brisvane::TFileKind::Txd));
    QVERIFY(!Find<QPushButton>(control::BrowseButton)->isDefault());
    QVERIFY(!Find<QPushButton>(control::StartButton)->isDefault());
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

  void fileKindsDoNotOverlap() {
    const QList<QWidget*> children = Find<QWidget>(control::KindsGroup)->findChildren<QWidget*>();
    QCOMPARE(children.size(), 7);
    for (QWidget* a : children) {
      QVERIFY(Find<QWidget>(control::KindsGroup)->rect().contains(a->geometry()));
      for (QWidget* b : children) {
        if (a != b) QVERIFY2(!a->geometry().intersects(b->geometry()), qPrintable(a->objectName() + b->objectName()));
      }
    }
  }

  void progressBarLiesOverTheStatusBar() {
    QWidget* status = Find<QWidget>(control::StatusBar);
    QWidget* progress = Find<QWidget>(control::ProgressBar);
    QVERIFY(status->geometry().contains(progress->geometry()));
    const QObjectList& siblings = status->parentWidget()->children();
    QVERIFY(siblings.indexOf(progress) > siblings.indexOf(status));  // drawn on top
  }

  void labelsStandAboveTheirFields_data() {
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::newRow("game folder") << control::GameFolderLabel << control::GameFolderField
                                 << InLanguage("Путь к игре GTA San Andreas", "Path to GTA San Andreas");
    QTest::newRow("archive name") << control::ArchiveNameLabel << control::ArchiveNameField
                                  << InLanguage("Имя нового архива", "Name of the new archive");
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
    QCOMPARE(bar->objectName(), QLatin1String(control::MenuBar));
    const QList<QAction*> top = bar->actions();
    QCOMPARE(top.size(), 2);
    QCOMPARE(top[0]->menu(), Find<QMenu>(control::FileMenu));
    QCOMPARE(top[1]->menu(), Find<QMenu>(control::HelpMenu));
    // "&" marks the key of each menu and item.
    QCOMPARE(Find<QMenu>(control::FileMenu)->title(), InLanguage("&Файл", "&File"));
    QCOMPARE(Find<QMenu>(control::HelpMenu)->title(), InLanguage("&Справка", "&Help"));
    QCOMPARE(Find<QMenu>(control::LanguageMenu)->title(), InLanguage("&Язык", "&Language"));
    const QList<QAction*> file = Find<QMenu>(control::FileMenu)->actions();
    QCOMPARE(file, (QList<QAction*>{Find<QAction>(control::BrowseItem), Find<QAction>(control::StartItem), Find<QAction>(control::PreviewItem),
                                    Find<QAction>(control::CheckGameItem), Find<QAction>(control::TidyItem),
                                    Find<QAction>(control::MergeItem),
                                    Find<QAction>(control::OpenGameFolderItem), Find<QAction>(control::ExitItem)}));
    QCOMPARE(Find<QMenu>(control::HelpMenu)->actions(), (QList<QAction*>{Find<QAction>(control::AboutItem), Find<QMenu>(control::LanguageMenu)->menuAction()}));
    QCOMPARE(Find<QMenu>(control::LanguageMenu)->actions(), (QList<QAction*>{Find<QAction>(control::RussianItem), Find<QAction>(control::EnglishItem)}));
    const struct {
      const char* Name;
      QString Text;
      QKeySequence Shortcut;
    } items[] = {
        {control::BrowseItem, InLanguage("&Указать папку игры", "&Choose the game folder"), QKeySequence(QStringLiteral("Ctrl+O"))},
        {control::StartItem, InLanguage("&Старт", "&Start"), QKeySequence()},
        {control::PreviewItem, InLanguage("&Предпросмотр", "&Preview"), QKeySequence()},
        {control::CheckGameItem, InLanguage("Проверить &игру", "Chec&k the game"), QKeySequence()},
        {control::TidyItem, InLanguage("Упо&рядочить архивы", "&Tidy the archives"), QKeySequence()},
        {control::MergeItem, InLanguage("&Вернуть файлы в gta3.img", "&Move files back into gta3.img"), QKeySequence()},
        {control::OpenGameFolderItem, InLanguage("&Открыть папку игры", "&Open the game folder"), QKeySequence()},
        {control::ExitItem, InLanguage("В&ыход", "E&xit"), QKeySequence(QStringLiteral("Ctrl+Q"))},
        {control::AboutItem, InLanguage("&О программе", "&About"), QKeySequence(QStringLiteral("F1"))},
        {control::RussianItem, QStringLiteral("&Русский"), QKeySequence()},
        {control::EnglishItem, QStringLiteral("&English"), QKeySequence()},
    };
    for (const auto& item : items) {
      QCOMPARE(Find<QAction>(item.Name)->text(), item.Text);
      QCOMPARE(Find<QAction>(item.Name)->shortcut(), item.Shortcut);
    }
    // Each language by its own name, the one in use ticked.
    QCOMPARE(Find<QAction>(control::RussianItem)->isChecked(), TestLanguage() == TLanguage::Russian);
    QCOMPARE(Find<QAction>(control::EnglishItem)->isChecked(), TestLanguage() == TLanguage::English);
    for (const QList<QAction*>& menu : {top, file, Find<QMenu>(control::HelpMenu)->actions(), Find<QMenu>(control::LanguageMenu)->actions()}) {
      QSet<QChar> keys;
      for (QAction* action : menu) {
        QCOMPARE(action->isCheckable(), action == Find<QAction>(control::RussianItem) || action == Find<QAction>(control::EnglishItem));
        QVERIFY(!action->isSeparator());
        QVERIFY(action->isEnabled());
        // One marked key per item, none used twice in a menu.
        const QString text = action->menu() != nullptr ? action->menu()->title() : action->text();
        QCOMPARE(text.count(QLatin1Char('&')), 1);
        const QChar key = text.at(text.indexOf(QLatin1Char('&')) + 1).toLower();
        QVERIFY2(!keys.contains(key), qPrintable(text));
        keys.insert(key);
      }
    }
  }

  // The menus open by their keys (Alt and the marked letter of the window's
  // language), and an item runs by its letter.
  void theMenuOpensByItsMnemonics() {
    Main()->show();
    QApplication::setActiveWindow(Main());
    QVERIFY(QTest::qWaitForWindowActive(Main()));
    // The key of a marked letter, typed as the keyboard types it (a
    // Cyrillic letter too), with or without Alt.
    const auto type = [](QWidget* widget, const QString& text, Qt::KeyboardModifiers modifiers) {
      const QChar letter = text.at(text.indexOf(QLatin1Char('&')) + 1);
      QTest::sendKeyEvent(QTest::Click, widget, QKeySequence::mnemonic(text)[0].key(), QString(letter.toLower()),
                          modifiers);
    };
    // Alt+Ф (Alt+F), then У (C): Choose the game folder.
    TFolderAnswers answers({QString()});
    type(Main(), Find<QMenu>(control::FileMenu)->title(), Qt::AltModifier);
    QTRY_VERIFY(Find<QMenu>(control::FileMenu)->isVisible());
    type(Find<QMenu>(control::FileMenu), Find<QAction>(control::BrowseItem)->text(), Qt::NoModifier);
    QTRY_COMPARE(answers.Prompts.size(), 1);
    QVERIFY(!Find<QMenu>(control::FileMenu)->isVisible());
    // Alt+С (Alt+H), then О (A): About.
    TModalWatcher watcher;
    int abouts = 0;
    CloseAbouts(watcher, abouts);
    type(Main(), Find<QMenu>(control::HelpMenu)->title(), Qt::AltModifier);
    QTRY_VERIFY(Find<QMenu>(control::HelpMenu)->isVisible());
    type(Find<QMenu>(control::HelpMenu), Find<QAction>(control::AboutItem)->text(), Qt::NoModifier);
    QTRY_COMPARE(abouts, 1);
  }

  // The Russian menus' letters by their physical keys with the Latin layout
  // active: Alt and the key of Ф (A) opens Файл, then the key of У (E)
  // chooses the folder; Alt and the key of С (C) opens Справка.
  void theRussianMenusOpenByTheirKeysWithTheLatinLayout() {
    Main()->Logic().ChooseLanguage(TLanguage::Russian);
    Main()->show();
    QApplication::setActiveWindow(Main());
    QVERIFY(QTest::qWaitForWindowActive(Main()));
    // A key as the Latin layout types it: its Latin letter, and the X key code of its place.
    const auto press = [](QWidget* widget, Qt::Key key, const QString& latin, quint32 code, Qt::KeyboardModifiers modifiers) {
      QKeyEvent event(QEvent::KeyPress, key, modifiers, code, 0, 0, latin);
      QApplication::sendEvent(widget, &event);
    };
    TFolderAnswers answers({QString()});
    press(QApplication::focusWidget(), Qt::Key_A, QStringLiteral("a"), 0x1E + 8, Qt::AltModifier);
    QTRY_VERIFY(Find<QMenu>(control::FileMenu)->isVisible());
    press(Find<QMenu>(control::FileMenu), Qt::Key_E, QStringLiteral("e"), 0x12 + 8, Qt::NoModifier);
    QTRY_COMPARE(answers.Prompts.size(), 1);
    QVERIFY(!Find<QMenu>(control::FileMenu)->isVisible());
    press(QApplication::focusWidget(), Qt::Key_C, QStringLiteral("c"), 0x2E + 8, Qt::AltModifier);
    QTRY_VERIFY(Find<QMenu>(control::HelpMenu)->isVisible());
    Find<QMenu>(control::HelpMenu)->close();
    // Nothing is typed into the name field by the keys that open a menu.
    QCOMPARE(Find<QLineEdit>(control::ArchiveNameField)->text(), QStringLiteral("gta3_2.img"));
    // In English the same keys are plain Alt+A and Alt+C: no menu of those letters.
    Main()->Logic().ChooseLanguage(TLanguage::English);
    press(QApplication::focusWidget(), Qt::Key_A, QStringLiteral("a"), 0x1E + 8, Qt::AltModifier);
    QTest::qWait(50);
    QVERIFY(!Find<QMenu>(control::FileMenu)->isVisible());
  }

  // The shortcuts: Ctrl+O chooses the folder, F1 shows About, Ctrl+Q ends the program.
  void theShortcutsRunTheirItems() {
    Main()->show();
    QApplication::setActiveWindow(Main());
    QVERIFY(QTest::qWaitForWindowActive(Main()));
    TFolderAnswers answers({QString()});
    QTest::keyClick(Main(), Qt::Key_O, Qt::ControlModifier);
    QCOMPARE(answers.Prompts.size(), 1);
    TModalWatcher watcher;
    int abouts = 0;
    CloseAbouts(watcher, abouts);
    QTest::keyClick(Main(), Qt::Key_F1);
    QCOMPARE(abouts, 1);
    QApplication::setActiveWindow(Main());
    QVERIFY(QTest::qWaitForWindowActive(Main()));
    QTimer::singleShot(0, Main(), [this] { QTest::keyClick(Main(), Qt::Key_Q, Qt::ControlModifier); });
    QTimer watchdog;
    watchdog.setSingleShot(true);
    connect(&watchdog, &QTimer::timeout, [] { QApplication::exit(99); });
    watchdog.start(5000);
    QCOMPARE(QApplication::exec(), 0);
  }

  // Open the game folder hands the models folder to the desktop as a local URL.
  void openTheGameFolderHandsModelsToTheDesktop() {
    const QString game = Root(QStringLiteral("Game Folder"));
    QVERIFY(QDir().mkpath(game + QStringLiteral("/models")));
    QList<QUrl> opened;
    TMainForm::FolderOpener = [&](const QUrl& folder) {
      opened << folder;
      return true;
    };
    Main()->Logic().OpenGameFolder(game.toStdString());
    Find<QAction>(control::OpenGameFolderItem)->trigger();
    TMainForm::FolderOpener = &TMainForm::OpenFolderInDesktop;
    QCOMPARE(opened, QList<QUrl>{QUrl::fromLocalFile(game + QStringLiteral("/models"))});
  }

  // The question box: the text, the question icon, Yes and No in the
  // window's language, Yes by default and No for Esc.
  void theQuestionBoxAnswersYesOrNo() {
    for (const QMessageBox::StandardButton answer : {QMessageBox::Yes, QMessageBox::No}) {
      TModalWatcher watcher;
      watcher.Answers = {answer};
      QCOMPARE(Main()->AskYesNo("Вопрос\rвторая строка"), answer == QMessageBox::Yes);
      QCOMPARE(watcher.Boxes.size(), 1);
      QCOMPARE(watcher.Boxes[0].Title, QStringLiteral("Brisvane"));
      QCOMPARE(watcher.Boxes[0].Text, QStringLiteral("Вопрос\nвторая строка"));
      QCOMPARE(watcher.Boxes[0].Icon, QMessageBox::Question);
      QCOMPARE(watcher.Boxes[0].ButtonCount, 2);
      QCOMPARE(watcher.Boxes[0].Default, InLanguage("Да", "Yes"));
      QCOMPARE(watcher.Boxes[0].Escape, InLanguage("Нет", "No"));
    }
  }

  // Help -> Language: every text of both windows, Qt's own and the status
  // line change at once; what the user entered stays; the choice is kept.
  void languageMenuChangesEveryTextAtOnce() {
    Find<QLineEdit>(control::GameFolderField)->setText(QStringLiteral("C:\\Games\\GTA"));
    Find<QLineEdit>(control::ArchiveNameField)->setText(QStringLiteral("my.img"));
    const struct {
      const char* Action;
      TLanguage Language;
      const char* Code;
    } steps[] = {{control::EnglishItem, TLanguage::English, "en"}, {control::RussianItem, TLanguage::Russian, "ru"}, {control::EnglishItem, TLanguage::English, "en"}};
    for (const auto& step : steps) {
      Find<QAction>(step.Action)->trigger();
      const bool english = step.Language == TLanguage::English;
      const auto text = [english](const char* russian, const char* inEnglish) {
        return QString::fromUtf8(english ? inEnglish : russian);
      };
      QCOMPARE(Find<QPushButton>(control::BrowseButton)->text(), text("Обзор...", "Browse…"));
      QCOMPARE(Find<QPushButton>(control::StartButton)->text(), text("Старт", "Start"));
      QCOMPARE(Find<QLabel>(control::GameFolderLabel)->text(), text("Путь к игре GTA San Andreas", "Path to GTA San Andreas"));
      QCOMPARE(Find<QLabel>(control::ArchiveNameLabel)->text(), text("Имя нового архива", "Name of the new archive"));
      QCOMPARE(Find<QGroupBox>(control::KindsGroup)->title(),
               text(" Типы файлов которые будут перемещены в новый архив ", " Files to move to the new archive "));
      QCOMPARE(Find<QMenu>(control::FileMenu)->title(), text("&Файл", "&File"));
      QCOMPARE(Find<QAction>(control::MergeItem)->text(), text("&Вернуть файлы в gta3.img", "&Move files back into gta3.img"));
      QCOMPARE(Find<QAction>(control::PreviewItem)->text(), text("&Предпросмотр", "&Preview"));
      QCOMPARE(Find<QAction>(control::CheckGameItem)->text(), text("Проверить &игру", "Chec&k the game"));
      QCOMPARE(Find<QAction>(control::TidyItem)->text(), text("Упо&рядочить архивы", "&Tidy the archives"));
      QCOMPARE(Find<QMenu>(control::LanguageMenu)->title(), text("&Язык", "&Language"));
      QCOMPARE(Find<QCheckBox>(control::KindBox(brisvane::TFileKind::Txd))->text(), QStringLiteral("*.TXD"));
      QCOMPARE(Status(), QString::fromStdString(brisvane::TMessages::Of(step.Language).Text(TMsg::StatusNotFound)));
      QCOMPARE(Logo()->findChild<QLabel*>(QLatin1String(control::TeamLabel))->text(), text("Команда Brisvane", "The Brisvane team"));
      QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), text("Отмена", "Cancel"));
      QVERIFY(Find<QAction>(step.Action)->isChecked());
      QCOMPARE(Find<QLineEdit>(control::GameFolderField)->text(), QStringLiteral("C:\\Games\\GTA"));
      QCOMPARE(Find<QLineEdit>(control::ArchiveNameField)->text(), QStringLiteral("my.img"));
      QCOMPARE(QString::fromStdString(Settings().Values.at(brisvane::LanguageSetting)), QLatin1String(step.Code));
      // The labels fit their new texts.
      auto* label = Find<QLabel>(control::GameFolderLabel);
      QVERIFY(label->width() >= label->fontMetrics().horizontalAdvance(label->text()));
    }
  }

  // The settings of the program live in a QSettings file; one that is
  // broken or holds no language reads as nothing, and a write that cannot
  // be made is dropped.
  void settingsAreKeptInAQSettingsFile() {
    const QString path = TempPath() + QStringLiteral("/Brisvane.conf");
    {
      TQtSettings settings(path);
      QCOMPARE(settings.Read("Language"), std::optional<std::string>());
      settings.Write("Language", "en");
    }
    QVERIFY(ReadFile(path).contains("Language=en"));
    QCOMPARE(TQtSettings(path).Read("Language"), std::optional<std::string>("en"));

    QFile broken(path);
    QVERIFY(broken.open(QIODevice::WriteOnly));
    broken.write(QByteArray("\xff\xfe[\x00garbage\n=\n[General\nLanguage", 30));
    broken.close();
    TQtSettings settings(path);
    QCOMPARE(settings.Read("Language"), std::optional<std::string>());

    TQtSettings nowhere(TempPath() + QStringLiteral("/no such folder/\0/Brisvane.conf"));
    nowhere.Write("Language", "ru");  // no exception, nothing kept
  }

  void tabFollowsTheDesignedOrder() {
    Main()->show();
    QApplication::setActiveWindow(Main());
    QVERIFY(QTest::qWaitForWindowActive(Main()));
    QCOMPARE(QApplication::focusWidget()->objectName(), QLatin1String(control::GameFolderField));
    const QStringList expected = {control::ArchiveNameField, control::KindBox(brisvane::TFileKind::Dff), control::KindBox(brisvane::TFileKind::Txd), control::KindBox(brisvane::TFileKind::Dat), control::KindBox(brisvane::TFileKind::Ipl),
                                  control::KindBox(brisvane::TFileKind::Col),    control::StartButton,   control::KindBox(brisvane::TFileKind::Ifp), control::GameFolderField};
    QStringList seen;
    for (int i = 0; i < expected.size(); ++i) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      seen << QApplication::focusWidget()->objectName();
    }
    QCOMPARE(seen, expected);
    QCOMPARE(Find<QWidget>(control::BrowseButton)->focusPolicy(), Qt::NoFocus);
  }

  void gameFolderFieldTakesNoTyping() {
    auto* field = Find<QLineEdit>(control::GameFolderField);
    QTest::keyClicks(field, QStringLiteral("abc"));
    QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
    QVERIFY(field->text().isEmpty());
    // The name field, by contrast, is typed into.
    auto* name = Find<QLineEdit>(control::ArchiveNameField);
    name->clear();
    QTest::keyClicks(name, QStringLiteral("my.img"));
    QCOMPARE(name->text(), QStringLiteral("my.img"));
  }

  // The Browse button and File -> Browse reach Browse, which asks the dialog with its prompt and
  // shows the folder in the platform's own form.
  void browseIsWiredToTheButtonAndTheMenu_data() { AddButtonAndMenuRows(); }

  void browseIsWiredToTheButtonAndTheMenu() {
    QFETCH(bool, viaMenu);
    const QString game = Root(QStringLiteral("Game Folder"));
    QVERIFY(QDir().mkpath(game + QStringLiteral("/models")));
    {
      QFile file(game + QStringLiteral("/models/gta3.img"));
      QVERIFY(file.open(QIODevice::WriteOnly));
    }
    TFolderAnswers answers({game, QString()});
    Browse(viaMenu);
    QCOMPARE(answers.Prompts, QStringList{BrowsePrompt});
    QCOMPARE(Folder(), QDir::toNativeSeparators(game));
    QCOMPARE(QString::fromStdString(Main()->Logic().GamePath()), Folder());
    QCOMPARE(Status(), Found);
    Browse(viaMenu);  // cancelled: the folder is read back from the field
    QCOMPARE(Folder(), QDir::toNativeSeparators(game));
    QCOMPARE(answers.Prompts.size(), 2);
  }

  // The Start button and File -> Start reach Start: without a game folder it is refused in a box
  // captioned with the title, without an icon, with one OK button.
  void startIsWiredToTheButtonAndTheMenu_data() { AddButtonAndMenuRows(); }

  void startIsWiredToTheButtonAndTheMenu() {
    QFETCH(bool, viaMenu);
    TModalWatcher watcher;
    if (viaMenu) {
      Find<QAction>(control::StartItem)->trigger();
    } else {
      QTest::mouseClick(Find<QPushButton>(control::StartButton), Qt::LeftButton);
    }
    QCOMPARE(watcher.Boxes.size(), 1);
    const TBoxSeen& box = watcher.Boxes[0];
    QCOMPARE(box.Title, QStringLiteral("Brisvane"));
    QCOMPARE(box.Text, Message(TMsg::SourceMissing));
    QCOMPARE(box.Icon, QMessageBox::NoIcon);
    QCOMPARE(box.ButtonCount, 1);
    QVERIFY(box.OkIsDefault);
    QVERIFY(box.OkIsEscape);
  }

  // Each check box answers for its own kind.
  void checkBoxesAnswerForTheirKinds() {
    const char* const boxes[] = {control::KindBox(brisvane::TFileKind::Txd), control::KindBox(brisvane::TFileKind::Dff), control::KindBox(brisvane::TFileKind::Dat), control::KindBox(brisvane::TFileKind::Ipl), control::KindBox(brisvane::TFileKind::Col), control::KindBox(brisvane::TFileKind::Ifp)};
    for (int k = 0; k < brisvane::FileKindCount; ++k) {
      for (int b = 0; b < brisvane::FileKindCount; ++b) Find<QCheckBox>(boxes[b])->setChecked(b == k);
      for (int kind = 0; kind < brisvane::FileKindCount; ++kind) {
        QCOMPARE(Main()->KindTicked(static_cast<brisvane::TFileKind>(kind)), kind == k);
      }
    }
  }

  // The run controls are Browse, Start, the preview, the check of the game,
  // the way back and their menu items; the check boxes stay usable.
  void runControlsAreTheButtonsAndTheirMenuItems() {
    Main()->SetRunControlsEnabled(false);
    for (const char* name : {control::BrowseButton, control::StartButton}) QVERIFY(!Find<QWidget>(name)->isEnabled());
    for (const char* name : {control::StartItem, control::BrowseItem, control::MergeItem, control::PreviewItem, control::CheckGameItem, control::TidyItem}) QVERIFY(!Find<QAction>(name)->isEnabled());
    for (const char* name : {control::AboutItem, control::ExitItem, control::OpenGameFolderItem}) QVERIFY(Find<QAction>(name)->isEnabled());
    QVERIFY(Find<QWidget>(control::KindBox(brisvane::TFileKind::Txd))->isEnabled());
    QVERIFY(Find<QWidget>(control::ArchiveNameField)->isEnabled());
    Main()->SetRunControlsEnabled(true);
    for (const char* name : {control::BrowseButton, control::StartButton}) QVERIFY(Find<QWidget>(name)->isEnabled());
    for (const char* name : {control::StartItem, control::BrowseItem, control::MergeItem, control::PreviewItem, control::CheckGameItem}) QVERIFY(Find<QAction>(name)->isEnabled());
  }

  void feedbackOperations() {
    auto* progress = Find<QProgressBar>(control::ProgressBar);
    Main()->SetStatus("Создание архива... gta3_2.img", "");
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

  // Every status text Brisvane adds is shown whole in status panel 0, in
  // the window's language: each fits the panel's width in the status bar's
  // font, and a status that gives a reason has it as the panel's tooltip.
  // One that does not fit (a fixed text, a long name typed) is cut with an
  // ellipsis and shown whole as the tooltip.
  void statusTextsAreShownWhole() {
    auto* panel = Find<QLabel>(control::StatusText);
    const brisvane::TMessages& texts = brisvane::TMessages::Of(TestLanguage());
    const int room = panel->contentsRect().width() - panel->indent() - 2 * panel->margin();
    const auto width = [panel](const QString& text) { return panel->fontMetrics().horizontalAdvance(text); };
    const std::pair<TMsg, const char*> added[] = {{TMsg::StatusMerging, "gta3_2.img"},
                                                  {TMsg::StatusDefinitiveEdition, ""},
                                                  {TMsg::StatusViceCity, ""},
                                                  {TMsg::StatusGta3, ""},
                                                  {TMsg::StatusFoundAbove, ""},
                                                  {TMsg::StatusSplitStopped, "gta3_2.img"},
                                                  {TMsg::StatusSplitUntidy, "gta3_2.img"},
                                                  {TMsg::StatusFoundBuild, "1.0 US Compact"},
                                                  {TMsg::StatusFoundBuild, "сборка неизвестна"}};
    for (const auto& [key, subject] : added) {
      const std::string text = texts.Format(key, {subject});
      Main()->SetStatus(text, "the reason");
      QCOMPARE(Status(), QString::fromStdString(text));
      QVERIFY2(width(Status()) <= room, qPrintable(Status() + QStringLiteral(": %1 of %2 pixels").arg(width(Status())).arg(room)));
      QCOMPARE(panel->toolTip(), QStringLiteral("the reason"));
    }
    const std::pair<TMsg, const char*> fixed[] = {
        {TMsg::StatusFound, ""},          {TMsg::StatusNotFound, ""},          {TMsg::StatusSourceEmpty, ""},
        {TMsg::StatusCreating, "gta3_2.img"}, {TMsg::StatusRebuilding, "gta3.img"}, {TMsg::StatusDone, ""}};
    for (const auto& [key, subject] : fixed) {
      const QString text = QString::fromStdString(texts.Format(key, {subject}));
      Main()->SetStatus(text.toStdString(), "");
      QVERIFY(width(Status()) <= room);
      if (Status() == text) {
        QVERIFY(panel->toolTip().isEmpty());
      } else {
        QVERIFY(Status().endsWith(QChar(0x2026)));
        QVERIFY(text.startsWith(Status().chopped(1)));
        QCOMPARE(panel->toolTip(), text);
      }
    }
    // A name too long for the panel: cut, and whole in the tooltip.
    const std::string longer = texts.Format(TMsg::StatusCreating, {"a modpack's textures, second part.img"});
    Main()->SetStatus(longer, "");
    QVERIFY(Status().endsWith(QChar(0x2026)));
    QVERIFY(QString::fromStdString(longer).startsWith(Status().chopped(1)));
    QVERIFY(panel->fontMetrics().horizontalAdvance(Status()) <= room);
    QCOMPARE(panel->toolTip(), QString::fromStdString(longer));
    // Through the window's behaviour: a Vice City folder, named, with the reason.
    QVERIFY(QDir().mkpath(Root(QStringLiteral("vc/data"))));
    QFile file(Root(QStringLiteral("vc/data/gta_vc.dat")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    Main()->Logic().OpenGameFolder(Root(QStringLiteral("vc")).toStdString());
    QCOMPARE(Status(), Message(TMsg::StatusViceCity));
    QCOMPARE(panel->toolTip(), Message(TMsg::TipViceCity));
  }

  void setStatusWithTheSameTextChangesNothing() {
    auto* panel = Find<QLabel>(control::StatusText);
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
    Main()->SetStatus(NotFound.toStdString(), "");
    QCoreApplication::processEvents();
    QCOMPARE(changes, 0);
    Main()->SetStatus(Found.toStdString(), "");
    QCoreApplication::processEvents();
    QVERIFY(changes > 0);
    panel->removeEventFilter(&counter);
  }

  void messageBoxBreaksLinesAtCarriageReturns() {
    TModalWatcher watcher;
    Main()->ShowMessageBox("первая\r\rтретья\rчетвёртая <b>");
    QCOMPARE(watcher.Boxes.size(), 1);
    QCOMPARE(watcher.Boxes[0].Text, QStringLiteral("первая\n\nтретья\nчетвёртая <b>"));
  }

  void errorBoxShowsTheErrorIconAndTheTextAsGiven() {
    TModalWatcher watcher;
    Main()->ShowErrorBox("Не удалось открыть файл «a»\rвторая строка");
    QCOMPARE(watcher.Boxes.size(), 1);
    QCOMPARE(watcher.Boxes[0].Text, QStringLiteral("Не удалось открыть файл «a»\nвторая строка"));
    QCOMPARE(watcher.Boxes[0].Title, QStringLiteral("Brisvane"));
    QCOMPARE(watcher.Boxes[0].Icon, QMessageBox::Critical);
    QCOMPARE(watcher.Boxes[0].ButtonCount, 1);
  }

  // An error escaping a handler shows once, and the window goes on.
  void anEscapedErrorIsShownOnce() {
    TFolderAnswers answers({Root()});
    Browse(false);
    Find<QLineEdit>(control::ArchiveNameField)->setText(QStringLiteral("a/b.img"));
    QDir().mkpath(Root() + QStringLiteral("/models"));
    {
      QFile file(Root() + QStringLiteral("/models/gta3.img"));
      QVERIFY(file.open(QIODevice::WriteOnly));
      file.write(QByteArray(4096, 'x'));
    }
    TModalWatcher watcher;
    QTest::mouseClick(Find<QPushButton>(control::StartButton), Qt::LeftButton);
    QCOMPARE(watcher.Boxes.size(), 1);
    QCOMPARE(watcher.Boxes[0].Icon, QMessageBox::Critical);
    QVERIFY(watcher.Boxes[0].Text.endsWith(QLatin1Char('.')));
    QVERIFY(Find<QWidget>(control::StartButton)->isEnabled());
  }

  // Qt's own folder dialog speaks the program's language.
  void qtsOwnDialogsSpeakTheWindowsLanguage() {
    QVERIFY(InstallLanguage(TestLanguage()));
    QFileDialog dialog(Main(), BrowsePrompt);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    QStringList texts;
    for (QPushButton* button : dialog.findChildren<QPushButton*>()) texts << button->text();
    for (QLabel* label : dialog.findChildren<QLabel*>()) texts << label->text();
    QVERIFY(!texts.isEmpty());
    const QString shown = texts.join(u'|').remove(QLatin1Char('&'));
    if (TestLanguage() == TLanguage::Russian) {
      for (const char* english : {"Choose", "Cancel", "Look in:", "Directory:"}) {
        QVERIFY2(!shown.contains(QLatin1String(english)), qPrintable(shown));
      }
      QVERIFY2(shown.contains(QStringLiteral("Отмена")), qPrintable(shown));
    } else {
      QVERIFY2(shown.contains(QStringLiteral("Cancel")), qPrintable(shown));
      QVERIFY2(!shown.contains(QStringLiteral("Отмена")), qPrintable(shown));
    }
  }

  // Also over a settings file that is not one: the setting is passed over.
  // brisvane --help and --version answer on the console and end, without a window.
  void helpAndVersionAnswerOnTheConsole_data() {
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("start");
    QTest::newRow("help") << QStringLiteral("--help") << QStringLiteral("Usage: brisvane [GAME_FOLDER]\n");
    QTest::newRow("h") << QStringLiteral("-h") << QStringLiteral("Usage: brisvane [GAME_FOLDER]\n");
    QTest::newRow("version") << QStringLiteral("--version") << QStringLiteral("brisvane %1\n");
    QTest::newRow("V") << QStringLiteral("-V") << QStringLiteral("brisvane %1\n");
  }

  void helpAndVersionAnswerOnTheConsole() {
    QFETCH(QString, option);
    QFETCH(QString, start);
    if (start.contains(QStringLiteral("%1"))) start = start.arg(QString::fromUtf8(brisvane::ProgramVersion()));
    QProcess program;
    // No display at all: the answer needs none.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(BRISVANE_EXE), {option});
    QVERIFY2(program.waitForFinished(10000), "the program kept running");
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
    const QString out = QString::fromUtf8(program.readAllStandardOutput());
    QVERIFY2(out.startsWith(start), qPrintable(out));
    QVERIFY(program.readAllStandardError().isEmpty());
    QVERIFY(FilesIn(TempPath()).isEmpty());
  }

  void programStartsAndKeepsRunning() {
    const QString config = TempPath() + QStringLiteral("/config");
    QVERIFY(QDir().mkpath(config + QStringLiteral("/Brisvane")));
    QFile broken(config + QStringLiteral("/Brisvane/Brisvane.conf"));
    QVERIFY(broken.open(QIODevice::WriteOnly));
    broken.write("[General]\nLanguage=@Variant(\\0\\0\\0\\x7f)\n\xff\xfe");
    broken.close();
    const QByteArray settingsBefore = ReadFile(broken.fileName());
    QProcess program;
    StartProgram(program, QStringLiteral(BRISVANE_EXE), TempPath(), config, QStringList());
    QVERIFY2(program.waitForStarted(10000), qPrintable(program.errorString()));
    // It waits for the user: still running a moment later, having written nothing.
    QVERIFY(!program.waitForFinished(1500));
    QCOMPARE(program.state(), QProcess::Running);
    QVERIFY(FilesIn(TempPath()).isEmpty());
    QCOMPARE(ReadFile(broken.fileName()), settingsBefore);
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
        Find<QAction>(control::ExitItem)->trigger();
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
