// Writes pictures of the two windows as the program draws them, in Russian
// and in English:
//   QT_QPA_PLATFORM=offscreen shell_screenshots OUTPUT_FOLDER
// gives OUTPUT_FOLDER/main-window.png and about-window.png (Russian), and
// main-window-en.png and about-window-en.png.

#include <QApplication>
#include <QIcon>
#include <QTest>

#include <cstdio>

#include "shell/formutil.h"
#include "shell/logofrm.h"
#include "shell/mainfrm.h"
#include "window/settings.h"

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

  brisvane::TMemorySettings settings;
  TMainForm main(settings);
  TLogoForm about(&main);
  main.show();
  about.show();
  if (!QTest::qWaitForWindowExposed(&main) || !QTest::qWaitForWindowExposed(&about)) return 1;
  bool ok = true;
  for (const auto& [language, suffix] : {std::pair{brisvane::TLanguage::Russian, ""},
                                         std::pair{brisvane::TLanguage::English, "-en"}}) {
    main.Logic().ChooseLanguage(language);
    QApplication::processEvents();
    ok = main.grab().save(folder + QStringLiteral("/main-window%1.png").arg(QLatin1String(suffix))) && ok;
    ok = about.grab().save(folder + QStringLiteral("/about-window%1.png").arg(QLatin1String(suffix))) && ok;
  }
  if (!ok) std::fprintf(stderr, "shell_screenshots: cannot write the pictures\n");
  return ok ? 0 : 1;
}
