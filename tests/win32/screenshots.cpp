// Writes pictures of the two windows as Windows (or Wine) draws them, in
// Russian and in English:
//   brisvane_win32_screenshots.exe OUTPUT_FOLDER
// gives OUTPUT_FOLDER\main-window-windows.png and about-window-windows.png,
// and main-window-windows-en.png and about-window-windows-en.png.

#include <windows.h>
#include <commctrl.h>
#include <objbase.h>

#include <cstdio>
#include <exception>
#include <string>
#include <utility>

#include "win32/capture.h"
#include "win32/logofrm.h"
#include "win32/mainfrm.h"
#include "window/settings.h"

namespace {

// Lets the windows paint themselves, for a moment.
void Settle(TMainForm& Main) {
  for (int i = 0; i < 10; ++i) {
    Main.PumpEvents();
    Sleep(50);
  }
}

}  // namespace

int wmain(int argc, wchar_t* argv[]) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: brisvane_win32_screenshots OUTPUT_FOLDER\n");
    return 2;
  }
  const std::wstring Folder = argv[1];
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  const INITCOMMONCONTROLSEX Controls{sizeof(INITCOMMONCONTROLSEX), ICC_STANDARD_CLASSES | ICC_BAR_CLASSES |
                                                                        ICC_PROGRESS_CLASS};
  InitCommonControlsEx(&Controls);
  try {
    brisvane::TMemorySettings Settings;
    TMainForm Main(Settings);
    TLogoForm About(Main.Handle(), Main.Logic().Language());
    for (const auto& [Language, Suffix] : {std::pair{brisvane::TLanguage::Russian, L""},
                                           std::pair{brisvane::TLanguage::English, L"-en"}}) {
      Main.Logic().ChooseLanguage(Language);
      ShowWindow(About.Handle(), SW_HIDE);
      ShowWindow(Main.Handle(), SW_SHOW);
      SetForegroundWindow(Main.Handle());
      Settle(Main);
      brisvane::test::SavePng(brisvane::test::CaptureWindow(Main.Handle()),
                              Folder + L"\\main-window-windows" + Suffix + L".png");
      // Shown without its modal loop, which would wait for the user.
      ShowWindow(About.Handle(), SW_SHOW);
      Settle(Main);
      brisvane::test::SavePng(brisvane::test::CaptureWindow(About.Handle()),
                              Folder + L"\\about-window-windows" + Suffix + L".png");
    }
  } catch (const std::exception& Error) {
    std::fprintf(stderr, "brisvane_win32_screenshots: %s\n", Error.what());
    return 1;
  }
  return 0;
}
