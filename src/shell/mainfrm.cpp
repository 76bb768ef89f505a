#include "shell/mainfrm.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QLayout>
#include <QMenuBar>
#include <QMessageBox>

#include <array>

#include "archive/imgerror.h"
#include "shell/formutil.h"
#include "shell/logofrm.h"
#include "split/gamefolder.h"
#include "split/messages_ru.h"

TMainForm* MainForm = nullptr;

namespace {

// The game folder, as stored by Browse and read by Start.
std::string GamePath;

constexpr char BrowsePromptRu[] = "Укажите директорию расположения игры GTA SA";
constexpr char UnknownErrorRu[] = "Непредвиденная ошибка";

QString FromUtf8(const std::string& Text) { return QString::fromStdString(Text); }

}  // namespace

const std::string& CurrentGamePath() { return GamePath; }

// Marks a split run: Browse and Start are off while it lasts, and back on
// however it ends.
class TMainForm::TRunScope {
 public:
  explicit TRunScope(TMainForm& Form) : FForm(Form) {
    FForm.FRunning = true;
    FForm.SetRunControlsEnabled(false);
  }
  ~TRunScope() {
    FForm.FRunning = false;
    FForm.SetRunControlsEnabled(true);
  }
  TRunScope(const TRunScope&) = delete;
  TRunScope& operator=(const TRunScope&) = delete;

 private:
  TMainForm& FForm;
};

TMainForm::TFolderChooser TMainForm::FolderChooser = &TMainForm::ChooseFolderDialog;

QString TMainForm::ChooseFolderDialog(QWidget* Parent, const QString& Prompt) {
  return QFileDialog::getExistingDirectory(Parent, Prompt, QString(), QFileDialog::ShowDirsOnly);
}

TMainForm::TMainForm(QWidget* Parent) : QMainWindow(Parent) {
  InitShell();
  setupUi(this);
  // One main window per program: it starts with no game folder.
  GamePath.clear();
  if (MainForm == nullptr) MainForm = this;

  // Fixed single border: minimise and close, no maximise.
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint);
  StatusBar1->setFont(QApplication::font("QStatusBar"));
  FitLabelAbove(LabeledEdit1Label, LabeledEdit1);
  FitLabelAbove(LabeledEdit2Label, LabeledEdit2);
  for (QWidget* Box : {CheckBox1, CheckBox2, CheckBox3, CheckBox4, CheckBox5, CheckBox6}) FitWidthToText(Box);
  // The client area below the menu bar keeps its designed size (the central
  // widget's minimum and maximum); the window takes whatever the menu bar
  // needs on top, none when the desktop shows the menu elsewhere.
  layout()->setSizeConstraint(QLayout::SetFixedSize);
  move(290, 143);
  LabeledEdit1->setFocus();

  connect(Button1, &QPushButton::clicked, this, [this] { RunHandler([this] { Button1Click(Button1); }); });
  connect(Button2, &QPushButton::clicked, this, [this] { RunHandler([this] { Button2Click(Button2); }); });
  connect(N3, &QAction::triggered, this, [this] { RunHandler([this] { N3Click(N3); }); });
  connect(N4, &QAction::triggered, this, [this] { RunHandler([this] { N4Click(N4); }); });
  connect(N5, &QAction::triggered, this, [this] { RunHandler([this] { N5Click(N5); }); });
  connect(N6, &QAction::triggered, this, [this] { RunHandler([this] { N6Click(N6); }); });

  FormCreate(this);
}

TMainForm::~TMainForm() {
  if (MainForm == this) MainForm = nullptr;
}

void TMainForm::FormCreate(QObject*) {
  SetStatus(brisvane::StatusNotFoundRu);
  LabeledEdit2->setText(QString::fromUtf8(brisvane::DefaultArchiveName));
}

QString TMainForm::GetPathFolder(const QString& Prompt) {
  const QString Chosen = FolderChooser ? FolderChooser(this, Prompt) : QString();
  if (Chosen.isEmpty()) return LabeledEdit1->text();
  return FromUtf8(brisvane::GamePathFromChoice(QDir::toNativeSeparators(Chosen).toStdString()));
}

void TMainForm::Button1Click(QObject*) {
  if (FRunning) return;  // the run keeps the folder it started with
  GamePath = GetPathFolder(QString::fromUtf8(BrowsePromptRu)).toStdString();
  SetStatus(brisvane::FindSourceArchive(GamePath) ? brisvane::StatusFoundRu : brisvane::StatusNotFoundRu);
  LabeledEdit1->setText(FromUtf8(GamePath));
}

void TMainForm::N6Click(QObject*) { Button1Click(this); }

void TMainForm::Button2Click(QObject*) {
  if (FRunning) return;  // one run at a time
  if (!brisvane::FindSourceArchive(GamePath)) {
    ShowMessageBox(QString::fromUtf8(brisvane::MsgSourceMissingRu));
    return;
  }
  if (LabeledEdit2->text().isEmpty()) LabeledEdit2->setText(QString::fromUtf8(brisvane::DefaultArchiveName));

  brisvane::TSplitRequest Request;
  Request.GamePath = GamePath;
  Request.ArchiveName = LabeledEdit2->text().toStdString();
  Request.KindTicked = [this](brisvane::TFileKind Kind) { return KindTicked(Kind); };

  brisvane::TSplitResult Result;
  try {
    TRunScope Run(*this);
    Result = brisvane::RunSplit(Request, *this);
  } catch (const brisvane::TOperationCancelled&) {
    if (!FExitRequested) throw;
    // Exit was chosen during the run: the run has unwound and kept every
    // file whole; now the program ends.
    FExitRequested = false;
    QApplication::exit(0);
    return;
  }

  switch (Result.Outcome) {
    case brisvane::TSplitOutcome::SourceMissing:
      ShowMessageBox(QString::fromUtf8(brisvane::MsgSourceMissingRu));
      break;
    case brisvane::TSplitOutcome::SourceEmpty:
      ShowMessageBox(QString::fromUtf8(brisvane::MsgSourceEmptyRu));
      break;
    case brisvane::TSplitOutcome::Done:
      ShowMessageBox(FromUtf8(brisvane::SplitDoneMessageRu(Result)));
      break;
  }
}

void TMainForm::N5Click(QObject*) { Button2Click(this); }

void TMainForm::N3Click(QObject*) {
  if (LogoForm != nullptr) LogoForm->exec();
}

void TMainForm::N4Click(QObject*) {
  if (FRunning) {
    // Ending inside the run would leave its files half-written: the run
    // stops at its next pump instead, and Button2Click ends the program.
    FExitRequested = true;
    return;
  }
  QApplication::exit(0);
}

void TMainForm::SetStatus(const std::string& Text) {
  const QString NewText = FromUtf8(Text);
  if (StatusBar1Panel0->text() != NewText) StatusBar1Panel0->setText(NewText);
}

void TMainForm::SetProgressMax(std::int32_t N) {
  const int Position = ProgressBar1->value();
  const int Max = N < 0 ? 0 : N;
  ProgressBar1->setRange(0, Max);
  // A position beyond the new maximum shows as a full bar.
  if (Position > Max) ProgressBar1->setValue(Max);
}

void TMainForm::SetProgress(std::int32_t I) { ProgressBar1->setValue(I); }

void TMainForm::PumpEvents() {
  QCoreApplication::processEvents();
  if (FExitRequested) throw brisvane::TOperationCancelled();
}

void TMainForm::ShowMessageBox(const QString& Text) {
  QString Body = Text;
  Body.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  Body.replace(QChar(u'\r'), QChar(u'\n'));
  QMessageBox Box(QMessageBox::NoIcon, QString::fromUtf8(ApplicationTitle), Body, QMessageBox::Ok, this);
  Box.setTextFormat(Qt::PlainText);
  Box.setDefaultButton(QMessageBox::Ok);
  Box.setEscapeButton(QMessageBox::Ok);
  Box.exec();
}

QString TMainForm::ErrorBoxText(const QString& Message) {
  if (!Message.isEmpty() && Message.back() > QChar(u'.')) return Message + QChar(u'.');
  return Message;
}

void TMainForm::ShowErrorBox(const QString& Message) {
  QMessageBox Box(QMessageBox::Critical, QString::fromUtf8(ApplicationTitle), ErrorBoxText(Message),
                  QMessageBox::Ok, this);
  Box.setTextFormat(Qt::PlainText);
  Box.setDefaultButton(QMessageBox::Ok);
  Box.setEscapeButton(QMessageBox::Ok);
  Box.exec();
}

void TMainForm::RunHandler(const std::function<void()>& Handler) noexcept {
  try {
    try {
      Handler();
    } catch (const std::exception& Error) {
      ShowErrorBox(FromUtf8(brisvane::DescribeErrorRu(Error)));
    } catch (...) {
      ShowErrorBox(QString::fromUtf8(UnknownErrorRu));
    }
    if (FCloseRequested && !FRunning) {
      // The window was closed during the run that has just ended.
      FCloseRequested = false;
      QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
    }
  } catch (...) {
    // Showing the error failed too (out of memory); nothing sensible is left
    // to do but let the event loop go on.
  }
}

void TMainForm::closeEvent(QCloseEvent* Event) {
  if (FRunning) {
    FCloseRequested = true;
    Event->ignore();
    return;
  }
  QMainWindow::closeEvent(Event);
}

bool TMainForm::KindTicked(brisvane::TFileKind Kind) const {
  const std::array<const QCheckBox*, brisvane::FileKindCount> Boxes = {CheckBox1, CheckBox2, CheckBox3,
                                                                      CheckBox4, CheckBox5, CheckBox6};
  return Boxes.at(static_cast<std::size_t>(Kind))->isChecked();
}

void TMainForm::SetRunControlsEnabled(bool Enabled) {
  Button1->setEnabled(Enabled);
  Button2->setEnabled(Enabled);
  N5->setEnabled(Enabled);
  N6->setEnabled(Enabled);
}
