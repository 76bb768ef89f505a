#include "qt/mainfrm.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QFileDialog>
#include <QLayout>
#include <QLocale>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>

#include <array>
#include <vector>

#include "qt/formutil.h"
#include "qt/logofrm.h"
#include "qt/previewfrm.h"
#include "ui/keys.h"

TMainForm* MainForm = nullptr;

namespace {

QString FromUtf8(const std::string& Text) { return QString::fromStdString(Text); }

// A text of the behaviour with its line breaks as Qt draws them.
QString BoxText(const std::string& Text) {
  QString Body = FromUtf8(Text);
  Body.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  Body.replace(QChar(u'\r'), QChar(u'\n'));
  return Body;
}

void ShowBox(QWidget* Parent, QMessageBox::Icon Icon, const std::string& Text) {
  QMessageBox Box(Icon, QString::fromUtf8(ApplicationTitle), BoxText(Text), QMessageBox::Ok, Parent);
  Box.setTextFormat(Qt::PlainText);
  Box.setDefaultButton(QMessageBox::Ok);
  Box.setEscapeButton(QMessageBox::Ok);
  Box.exec();
}

// The marked letter of a menu's or item's text ("&Файл": "ф"), lower case; none without one.
QChar MarkedLetter(const QString& Text) {
  for (qsizetype At = Text.indexOf(QLatin1Char('&')); At >= 0 && At + 1 < Text.size();
       At = Text.indexOf(QLatin1Char('&'), At + 2)) {
    if (Text.at(At + 1) != QLatin1Char('&')) return Text.at(At + 1).toLower();
  }
  return {};
}

// The Russian layout's letter on the key of a key event (X and Wayland key
// codes are the evdev codes plus 8); none when the platform gives no code.
QChar RussianLetterOf(const QKeyEvent* Key) {
  const quint32 Code = Key->nativeScanCode();
  const char32_t Letter = Code > 8 ? brisvane::RussianLetterOnKey(Code - 8) : 0;
  return Letter == 0 ? QChar() : QChar(static_cast<char16_t>(Letter));
}

// The local files and folders a drag carries, in the platform's own form.
std::vector<std::string> LocalPaths(const QMimeData* Data) {
  std::vector<std::string> Paths;
  if (Data == nullptr) return Paths;
  for (const QUrl& Url : Data->urls()) {
    if (Url.isLocalFile()) Paths.push_back(QDir::toNativeSeparators(Url.toLocalFile()).toStdString());
  }
  return Paths;
}

}  // namespace

TMainForm::TFolderChooser TMainForm::FolderChooser = &TMainForm::ChooseFolderDialog;
TMainForm::TFolderOpener TMainForm::FolderOpener = &TMainForm::OpenFolderInDesktop;

QString TMainForm::ChooseFolderDialog(QWidget* Parent, const QString& Prompt) {
  return QFileDialog::getExistingDirectory(Parent, Prompt, QString(), QFileDialog::ShowDirsOnly);
}

bool TMainForm::OpenFolderInDesktop(const QUrl& Folder) { return QDesktopServices::openUrl(Folder); }

TMainForm::TMainForm(brisvane::ISettingsStore& Settings, QWidget* Parent)
    : QMainWindow(Parent), FLogic(*this, Settings) {
  InitShell();
  setupUi(this);
  if (MainForm == nullptr) MainForm = this;

  // Fixed single border: minimise and close, no maximise.
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint);
  StatusBar1->setFont(QApplication::font("QStatusBar"));
  FitToTexts();
  // The client area below the menu bar keeps its designed size (the central
  // widget's minimum and maximum); the window takes whatever the menu bar
  // needs on top, none when the desktop shows the menu elsewhere.
  layout()->setSizeConstraint(QLayout::SetFixedSize);
  move(290, 143);
  LabeledEdit1->setFocus();

  connect(Button1, &QPushButton::clicked, this, &TMainForm::Button1Click);
  connect(Button2, &QPushButton::clicked, this, &TMainForm::Button2Click);
  connect(N3, &QAction::triggered, this, &TMainForm::N3Click);
  connect(N4, &QAction::triggered, this, &TMainForm::N4Click);
  connect(N5, &QAction::triggered, this, &TMainForm::N5Click);
  connect(N6, &QAction::triggered, this, &TMainForm::N6Click);
  connect(N7, &QAction::triggered, this, &TMainForm::N7Click);
  connect(N11, &QAction::triggered, this, &TMainForm::N11Click);
  connect(N12, &QAction::triggered, this, &TMainForm::N12Click);
  connect(N13, &QAction::triggered, this, &TMainForm::N13Click);
  connect(N14, &QAction::triggered, this, &TMainForm::N14Click);
  for (QCheckBox* Box : {CheckBox1, CheckBox2, CheckBox3, CheckBox4, CheckBox5, CheckBox6})
    connect(Box, &QCheckBox::clicked, this, &TMainForm::CheckBoxClick);
  setAcceptDrops(true);
  // Help -> Language: one of the two ticked at a time.
  FLanguages = new QActionGroup(this);
  FLanguages->addAction(N9);
  FLanguages->addAction(N10);
  connect(N9, &QAction::triggered, this, &TMainForm::N9Click);
  connect(N10, &QAction::triggered, this, &TMainForm::N10Click);

  QApplication::instance()->installEventFilter(this);
  FLogic.FormCreate();
}

bool TMainForm::eventFilter(QObject* Watched, QEvent* Event) {
  if (Event->type() != QEvent::KeyPress) return QMainWindow::eventFilter(Watched, Event);
  auto* Key = static_cast<QKeyEvent*>(Event);
  const QChar Letter = RussianLetterOf(Key);
  const QString Typed = Key->text().toLower();
  if (Letter.isNull() || Typed == QString(Letter)) return QMainWindow::eventFilter(Watched, Event);
  // Alt and a key of the window: the menu of its letter, unless one of the key's own opens already.
  auto* Widget = qobject_cast<QWidget*>(Watched);
  if (Key->modifiers() == Qt::AltModifier && Widget != nullptr && Widget->window() == this) {
    QMenu* Menu = nullptr;
    for (QMenu* Candidate : {N1, N2}) {
      if (MarkedLetter(Candidate->title()) == Typed.left(1)) return QMainWindow::eventFilter(Watched, Event);
      if (MarkedLetter(Candidate->title()) == Letter) Menu = Candidate;
    }
    if (Menu != nullptr) {
      menuBar()->setActiveAction(Menu->menuAction());
      return true;
    }
  }
  // A key in an open menu of the window: the item of its letter, handed to the menu as that letter.
  auto* Open = qobject_cast<QMenu*>(Watched);
  const auto Ours = [this](const QObject* Object) {
    for (; Object != nullptr; Object = Object->parent()) {
      if (Object == this) return true;
    }
    return false;
  };
  if (Open != nullptr && Ours(Open) && (Key->modifiers() & ~Qt::AltModifier) == Qt::NoModifier) {
    bool Own = false;
    QAction* Target = nullptr;
    for (QAction* Item : Open->actions()) {
      if (!Item->isVisible() || !Item->isEnabled()) continue;
      Own = Own || MarkedLetter(Item->text()) == Typed.left(1);
      if (MarkedLetter(Item->text()) == Letter) Target = Item;
    }
    if (!Own && Target != nullptr) {
      QKeyEvent Translated(QEvent::KeyPress, QKeySequence::mnemonic(Target->text())[0].key(), Key->modifiers(),
                           QString(Letter));
      QCoreApplication::sendEvent(Open, &Translated);
      return true;
    }
  }
  return QMainWindow::eventFilter(Watched, Event);
}

void TMainForm::FitToTexts() {
  FitLabelAbove(LabeledEdit1Label, LabeledEdit1);
  FitLabelAbove(LabeledEdit2Label, LabeledEdit2);
  for (QWidget* Box : {CheckBox1, CheckBox2, CheckBox3, CheckBox4, CheckBox5, CheckBox6}) FitWidthToText(Box);
}

TMainForm::~TMainForm() {
  if (MainForm == this) MainForm = nullptr;
}

void TMainForm::Button1Click() { FLogic.Browse(); }
void TMainForm::Button2Click() { FLogic.Start(); }
void TMainForm::N3Click() { FLogic.ShowAbout(); }
void TMainForm::N4Click() { FLogic.Exit(); }
void TMainForm::N5Click() { FLogic.Start(); }
void TMainForm::N6Click() { FLogic.Browse(); }
void TMainForm::N7Click() { FLogic.Merge(); }
void TMainForm::N9Click() { FLogic.ChooseLanguage(brisvane::TLanguage::Russian); }
void TMainForm::N10Click() { FLogic.ChooseLanguage(brisvane::TLanguage::English); }
void TMainForm::N11Click() { FLogic.Preview(); }
void TMainForm::N12Click() { FLogic.ShowGameFolder(); }
void TMainForm::N13Click() { FLogic.CheckGame(); }
void TMainForm::N14Click() { FLogic.Tidy(); }
void TMainForm::CheckBoxClick() { FLogic.KindClicked(); }

std::string TMainForm::GameFolderText() const { return LabeledEdit1->text().toStdString(); }

void TMainForm::SetGameFolderText(const std::string& Text) { LabeledEdit1->setText(FromUtf8(Text)); }

std::string TMainForm::ArchiveNameText() const { return LabeledEdit2->text().toStdString(); }

void TMainForm::SetArchiveNameText(const std::string& Text) { LabeledEdit2->setText(FromUtf8(Text)); }

QCheckBox* TMainForm::KindBox(brisvane::TFileKind Kind) const {
  const std::array<QCheckBox*, brisvane::FileKindCount> Boxes = {CheckBox1, CheckBox2, CheckBox3,
                                                                CheckBox4, CheckBox5, CheckBox6};
  return Boxes.at(static_cast<std::size_t>(Kind));
}

bool TMainForm::KindTicked(brisvane::TFileKind Kind) const { return KindBox(Kind)->isChecked(); }

void TMainForm::SetKindTicked(brisvane::TFileKind Kind, bool Ticked) { KindBox(Kind)->setChecked(Ticked); }

void TMainForm::SetRunControlsEnabled(bool Enabled) {
  Button1->setEnabled(Enabled);
  Button2->setEnabled(Enabled);
  N5->setEnabled(Enabled);
  N6->setEnabled(Enabled);
  N7->setEnabled(Enabled);
  N11->setEnabled(Enabled);
  N13->setEnabled(Enabled);
  N14->setEnabled(Enabled);
}

void TMainForm::SetStatus(const std::string& Text, const std::string& Tip) {
  // A text wider than the panel is cut with an ellipsis, and shown whole as
  // the panel's tooltip (unless a whole reason is given for that).
  const QString Whole = FromUtf8(Text);
  const int Room = StatusBar1Panel0->contentsRect().width() - StatusBar1Panel0->indent() - 2 * StatusBar1Panel0->margin();
  const QString Shown = StatusBar1Panel0->fontMetrics().elidedText(Whole, Qt::ElideRight, Room);
  if (StatusBar1Panel0->text() != Shown) StatusBar1Panel0->setText(Shown);
  StatusBar1Panel0->setToolTip(!Tip.empty() ? FromUtf8(Tip) : Shown != Whole ? Whole : QString());
}

void TMainForm::SetProgressMax(std::int32_t N) {
  const int Position = ProgressBar1->value();
  const int Max = N < 0 ? 0 : N;
  ProgressBar1->setRange(0, Max);
  // A position beyond the new maximum shows as a full bar.
  if (Position > Max) ProgressBar1->setValue(Max);
}

void TMainForm::SetProgress(std::int32_t I) { ProgressBar1->setValue(I); }

int TMainForm::ProgressBarWidth() const { return ProgressBar1->width(); }

void TMainForm::PumpEvents() { QCoreApplication::processEvents(); }

void TMainForm::ShowMessageBox(const std::string& Text) { ShowBox(this, QMessageBox::NoIcon, Text); }

void TMainForm::ShowErrorBox(const std::string& Text) { ShowBox(this, QMessageBox::Critical, Text); }

std::optional<std::string> TMainForm::ChooseFolder(const std::string& Prompt) {
  const QString Chosen = FolderChooser ? FolderChooser(this, FromUtf8(Prompt)) : QString();
  if (Chosen.isEmpty()) return std::nullopt;
  return QDir::toNativeSeparators(Chosen).toStdString();
}

void TMainForm::ShowAbout() {
  if (LogoForm != nullptr) LogoForm->exec();
}

void TMainForm::ShowPreview(const std::string& Text) {
  TPreviewForm Form(this);
  Form.SetText(FromUtf8(Text));
  Form.exec();
}

void TMainForm::ShowReport(const std::string& Caption, const std::string& Text) {
  TPreviewForm Form(this);
  Form.setWindowTitle(FromUtf8(Caption));
  Form.SetText(FromUtf8(Text));
  Form.exec();
}

bool TMainForm::AskYesNo(const std::string& Text) {
  QMessageBox Box(QMessageBox::Question, QString::fromUtf8(ApplicationTitle), BoxText(Text),
                  QMessageBox::Yes | QMessageBox::No, this);
  Box.setTextFormat(Qt::PlainText);
  Box.setDefaultButton(QMessageBox::Yes);
  Box.setEscapeButton(QMessageBox::No);
  return Box.exec() == QMessageBox::Yes;
}

bool TMainForm::OpenInFileManager(const std::string& Folder) {
  return FolderOpener && FolderOpener(QUrl::fromLocalFile(FromUtf8(Folder)));
}

std::string TMainForm::SystemLanguage() const {
  const QStringList Languages = QLocale::system().uiLanguages();
  return (Languages.isEmpty() ? QLocale::system().name() : Languages.first()).toStdString();
}

void TMainForm::ApplyLanguage(brisvane::TLanguage Language) {
  InstallLanguage(Language);
  (Language == brisvane::TLanguage::Russian ? N9 : N10)->setChecked(true);
}

void TMainForm::changeEvent(QEvent* Event) {
  if (Event->type() == QEvent::LanguageChange) {
    retranslateUi(this);
    FitToTexts();
  }
  QMainWindow::changeEvent(Event);
}

// A drag entering is a drag moving over the window.
void TMainForm::dragEnterEvent(QDragEnterEvent* Event) { dragMoveEvent(Event); }

void TMainForm::dragMoveEvent(QDragMoveEvent* Event) {
  if (FLogic.AcceptsDrops() && !LocalPaths(Event->mimeData()).empty()) {
    Event->acceptProposedAction();
  } else {
    Event->ignore();
  }
}

void TMainForm::dropEvent(QDropEvent* Event) {
  const std::vector<std::string> Paths = LocalPaths(Event->mimeData());
  if (!FLogic.AcceptsDrops() || Paths.empty()) {
    Event->ignore();
    return;
  }
  Event->acceptProposedAction();
  FLogic.Drop(Paths);
}

void TMainForm::Quit(int ExitCode) { QApplication::exit(ExitCode); }

void TMainForm::CloseWindow() { QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection); }

void TMainForm::closeEvent(QCloseEvent* Event) {
  if (!FLogic.CloseRequested()) {
    Event->ignore();
    return;
  }
  QMainWindow::closeEvent(Event);
}
