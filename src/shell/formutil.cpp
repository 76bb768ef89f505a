#include "shell/formutil.h"

#include <QCoreApplication>
#include <QFont>
#include <QLabel>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <QStringList>
#include <QtGlobal>

// Q_INIT_RESOURCE must be used outside any namespace.
static void InitResourcesOnce() {
  Q_INIT_RESOURCE(brisvane);
}

namespace {

void InstallFontSubstitutes() {
  // The layouts are designed for "MS Sans Serif" at 8 points. Where it is
  // missing, a condensed sans serif keeps the designed widths best; the plain
  // one is the last resort.
  QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"),
                             {QStringLiteral("Microsoft Sans Serif"), QStringLiteral("DejaVu Sans Condensed"),
                              QStringLiteral("Liberation Sans Narrow"), QStringLiteral("DejaVu Sans")});
}

}  // namespace

void InitShell() {
  static const bool Done = (InitResourcesOnce(), InstallFontSubstitutes(), true);
  (void)Done;
}

bool InstallRussianTranslations(QCoreApplication& App) {
  auto* Translator = new QTranslator(&App);
  if (!Translator->load(QLocale(QLocale::Russian, QLocale::Russia), QStringLiteral("qtbase"), QStringLiteral("_"),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    delete Translator;
    return false;
  }
  return QCoreApplication::installTranslator(Translator);
}

void FitLabelToText(QLabel* Label) {
  Label->resize(Label->sizeHint());
}

void FitLabelAbove(QLabel* Label, const QWidget* Field, int Spacing) {
  FitLabelToText(Label);
  Label->move(Field->x(), Field->y() - Spacing - Label->height());
}

void FitWidthToText(QWidget* Control) {
  const int Needed = Control->sizeHint().width();
  if (Needed > Control->width()) Control->resize(Needed, Control->height());
}
