// Brisvane: the Windows program's entry.

#include <windows.h>
#include <commctrl.h>
#include <objbase.h>
#include <shellapi.h>

#include "win32/formutil.h"
#include "win32/logofrm.h"
#include "win32/mainfrm.h"
#include "win32/registrysettings.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int ShowCommand) {
  // COM for the folder picker and the picture decoder; the common controls
  // for the status bar and the progress bar.
  const HRESULT Com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
  const INITCOMMONCONTROLSEX Controls{sizeof(INITCOMMONCONTROLSEX), ICC_STANDARD_CLASSES | ICC_BAR_CLASSES |
                                                                        ICC_PROGRESS_CLASS};
  InitCommonControlsEx(&Controls);

  int ExitCode = 0;
  {
    // Destroyed in reverse order: the About window, the main window, the settings.
    brisvane::win32::TRegistrySettings Settings;
    TMainForm MainWindow(Settings);
    TLogoForm AboutWindow(MainWindow.Handle(), MainWindow.Logic().Language());
    // "brisvane.exe FOLDER": the game folder handed over.
    int Count = 0;
    if (LPWSTR* Arguments = CommandLineToArgvW(GetCommandLineW(), &Count); Arguments != nullptr) {
      if (Count > 1) MainWindow.Logic().OpenGameFolder(brisvane::win32::Narrow(Arguments[1]));
      LocalFree(Arguments);
    }
    // Maximised or minimised when the system asks for it.
    ShowWindow(MainWindow.Handle(), ShowCommand);
    ExitCode = MainWindow.Run();
  }
  if (SUCCEEDED(Com)) CoUninitialize();
  return ExitCode;
}
