// Writes pictures of the two windows as the program draws them:
//   QT_QPA_PLATFORM=offscreen shell_screenshots OUTPUT_FOLDER
// gives OUTPUT_FOLDER/main-window.png and OUTPUT_FOLDER/about-window.png.

#include <QApplication>
#include <QIcon>
#include <QTest>

#include <cstdio>

#include "shell/formutil.h"
#include "shell/logofrm.h"
#include "shell/mainfrm.h"

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: shell_screenshots OUTPUT_FOLDER\n");
    return 2;
  }
  const QString folder = QString::fromLocal8Bit(argv[1]);
  QApplication::setApplicationName(QString::fromUtf8(ApplicationTitle));
  InitShell();
  QApplication::setWindowIcon(QIcon(QStringLiteral(":/brisvane/brisvane.png")));

  TMainForm main;
  TLogoForm about(&main);
  main.show();
  about.show();
  if (!QTest::qWaitForWindowExposed(&main) || !QTest::qWaitForWindowExposed(&about)) return 1;
  bool ok = main.grab().save(folder + QStringLiteral("/main-window.png"));
  ok = about.grab().save(folder + QStringLiteral("/about-window.png")) && ok;
  if (!ok) std::fprintf(stderr, "shell_screenshots: cannot write the pictures\n");
  return ok ? 0 : 1;
}
