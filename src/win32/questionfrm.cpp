#include "win32/questionfrm.h"

#include <commctrl.h>

#include <algorithm>

#include "win32/formutil.h"
#include "win32/resource.h"
#include "win32/resourcelanguage.h"

namespace {

// A child's rectangle in its dialog's client area.
RECT PlaceOf(HWND Child) {
  RECT Rect{};
  GetWindowRect(Child, &Rect);
  MapWindowPoints(nullptr, GetParent(Child), reinterpret_cast<POINT*>(&Rect), 2);
  return Rect;
}

void MoveBy(HWND Child, int Across, int Down) {
  const RECT Place = PlaceOf(Child);
  SetWindowPos(Child, nullptr, Place.left + Across, Place.top + Down, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace

bool TQuestionForm::Ask(HWND Owner, brisvane::TLanguage Language, const std::wstring& Text, bool Shield) {
  TQuestionForm Form(Text, Shield);
  return brisvane::win32::DialogBoxIn(IDD_QuestionForm, Language, Owner,
                                      &brisvane::win32::FormDialogProc<TQuestionForm>,
                                      reinterpret_cast<LPARAM>(&Form)) == IDYES;
}

void TQuestionForm::FitToText(HWND Window) {
  const HWND Label = GetDlgItem(Window, IDC_QuestionText);
  const RECT Place = PlaceOf(Label);
  const int Width = Place.right - Place.left;
  const int Height = Place.bottom - Place.top;
  // The text wrapped at the label's width; a word longer than that (a long
  // path) widens the box, up to half the screen as a message box does.
  RECT Needed{0, 0, Width, 0};
  const HDC Context = GetDC(Label);
  const HGDIOBJ Old = SelectObject(Context, reinterpret_cast<HGDIOBJ>(SendMessageW(Label, WM_GETFONT, 0, 0)));
  DrawTextW(Context, FText.c_str(), static_cast<int>(FText.size()), &Needed,
            DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX | DT_EXPANDTABS);
  if (Needed.right > Width) {
    Needed.right = std::min<LONG>(Needed.right, GetSystemMetrics(SM_CXSCREEN) / 2);
    Needed.bottom = 0;
    DrawTextW(Context, FText.c_str(), static_cast<int>(FText.size()), &Needed,
              DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX | DT_EXPANDTABS | DT_EDITCONTROL);
  }
  SelectObject(Context, Old);
  ReleaseDC(Label, Context);
  const int Wider = std::max<int>(0, Needed.right - Width);
  const int Taller = std::max<int>(0, Needed.bottom - Height);
  SetWindowPos(Label, nullptr, 0, 0, Width + Wider, Height + Taller, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  for (int Button : {IDYES, IDNO}) MoveBy(GetDlgItem(Window, Button), Wider, Taller);
  RECT Frame{};
  GetWindowRect(Window, &Frame);
  const int FrameWidth = Frame.right - Frame.left + Wider;
  const int FrameHeight = Frame.bottom - Frame.top + Taller;
  // In the middle of the screen's work area, as a message box stands.
  RECT Work{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &Work, 0);
  SetWindowPos(Window, nullptr, Work.left + (Work.right - Work.left - FrameWidth) / 2,
               Work.top + (Work.bottom - Work.top - FrameHeight) / 2, FrameWidth, FrameHeight,
               SWP_NOZORDER | SWP_NOACTIVATE);
}

INT_PTR TQuestionForm::HandleMessage(HWND Window, UINT Message, WPARAM WParam, LPARAM) {
  switch (Message) {
    case WM_INITDIALOG:
      SendDlgItemMessageW(Window, IDC_QuestionIcon, STM_SETICON,
                          reinterpret_cast<WPARAM>(LoadIconW(nullptr, IDI_QUESTION)), 0);
      SetDlgItemTextW(Window, IDC_QuestionText, FText.c_str());
      if (FShield) SendDlgItemMessageW(Window, IDYES, BCM_SETSHIELD, 0, TRUE);
      FitToText(Window);
      return TRUE;  // the focus goes to the default button, Yes
    case WM_COMMAND:
      switch (LOWORD(WParam)) {
        case IDYES:
        case IDNO:
          EndDialog(Window, LOWORD(WParam));
          return TRUE;
        case IDCANCEL:  // Esc and the close box
          EndDialog(Window, IDNO);
          return TRUE;
        default:
          return FALSE;
      }
    default:
      return FALSE;
  }
}
