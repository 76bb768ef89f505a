#include "win32/resourcelanguage.h"

#include <cstring>
#include <stdexcept>

#include "win32/formutil.h"

namespace brisvane::win32 {

namespace {

HINSTANCE Instance() { return GetModuleHandleW(nullptr); }

// Reads the parts of a dialog template in order, each WORD-aligned as the
// format lays them out.
class TTemplateReader {
 public:
  explicit TTemplateReader(const void* Data) : FAt(static_cast<const BYTE*>(Data)) {}

  template <typename T>
  T Read() {
    T Value;
    std::memcpy(&Value, FAt, sizeof Value);
    FAt += sizeof Value;
    return Value;
  }
  // A name or a number: 0x0000 for none, 0xFFFF and a WORD for a number
  // (given as "" here), else a string ending in a zero character.
  std::wstring NameOrNumber(WORD* Number = nullptr) {
    const auto First = Read<WORD>();
    if (First == 0) return {};
    if (First == 0xFFFF) {
      const auto Value = Read<WORD>();
      if (Number != nullptr) *Number = Value;
      return {};
    }
    FAt -= sizeof(WORD);
    return String();
  }
  std::wstring String() {
    std::wstring Text;
    for (WCHAR C = Read<WCHAR>(); C != 0; C = Read<WCHAR>()) Text += C;
    return Text;
  }
  void Skip(std::size_t Bytes) { FAt += Bytes; }
  // Items begin on a DWORD boundary.
  void AlignToDword(const void* Start) {
    const auto Offset = static_cast<std::size_t>(FAt - static_cast<const BYTE*>(Start));
    FAt += (4 - Offset % 4) % 4;
  }

 private:
  const BYTE* FAt;
};

// The predefined control classes, by the number a template gives them.
std::wstring PredefinedClass(WORD Number) {
  switch (Number) {
    case 0x0080: return L"Button";
    case 0x0081: return L"Edit";
    case 0x0082: return L"Static";
    case 0x0083: return L"ListBox";
    case 0x0084: return L"ScrollBar";
    case 0x0085: return L"ComboBox";
    default: return {};
  }
}

}  // namespace

LANGID ResourceLanguage(TLanguage Language) noexcept {
  return Language == TLanguage::Russian ? MAKELANGID(LANG_RUSSIAN, SUBLANG_DEFAULT)
                                        : MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US);
}

std::string UserLanguage() {
  wchar_t Name[LOCALE_NAME_MAX_LENGTH] = {};
  if (LCIDToLocaleName(MAKELCID(GetUserDefaultUILanguage(), SORT_DEFAULT), Name, LOCALE_NAME_MAX_LENGTH, 0) == 0)
    return {};
  return Narrow(Name);
}

const void* LanguageResource(LPCWSTR Type, int Id, TLanguage Language) {
  const HRSRC Found = FindResourceExW(Instance(), Type, MAKEINTRESOURCEW(Id), ResourceLanguage(Language));
  const HGLOBAL Loaded = Found != nullptr ? LoadResource(Instance(), Found) : nullptr;
  const void* Data = Loaded != nullptr ? LockResource(Loaded) : nullptr;
  if (Data == nullptr) throw std::runtime_error("the program lacks a resource of its own");
  return Data;
}

HWND CreateDialogIn(int Id, TLanguage Language, HWND Owner, DLGPROC Procedure, LPARAM Parameter) {
  const auto* Template = static_cast<LPCDLGTEMPLATEW>(LanguageResource(RT_DIALOG, Id, Language));
  return CreateDialogIndirectParamW(Instance(), Template, Owner, Procedure, Parameter);
}

INT_PTR DialogBoxIn(int Id, TLanguage Language, HWND Owner, DLGPROC Procedure, LPARAM Parameter) {
  const auto* Template = static_cast<LPCDLGTEMPLATEW>(LanguageResource(RT_DIALOG, Id, Language));
  return DialogBoxIndirectParamW(Instance(), Template, Owner, Procedure, Parameter);
}

HMENU LoadMenuIn(int Id, TLanguage Language) {
  return LoadMenuIndirectW(static_cast<const MENUTEMPLATEW*>(LanguageResource(RT_MENU, Id, Language)));
}

TDialogTemplate ReadDialogTemplate(int Id, TLanguage Language) {
  const void* Data = LanguageResource(RT_DIALOG, Id, Language);
  TTemplateReader Reader(Data);
  const auto Version = Reader.Read<WORD>();
  const auto Signature = Reader.Read<WORD>();
  if (Version != 1 || Signature != 0xFFFF) throw std::runtime_error("not an extended dialog template");
  Reader.Skip(sizeof(DWORD) * 2);  // help id, extended style
  const auto Style = Reader.Read<DWORD>();
  const auto Count = Reader.Read<WORD>();
  Reader.Skip(sizeof(short) * 4);  // place and size
  TDialogTemplate Result;
  Reader.NameOrNumber();  // menu
  Reader.NameOrNumber();  // window class
  Result.Caption = Reader.String();
  if ((Style & (DS_SETFONT | DS_SHELLFONT)) != 0) {
    Reader.Skip(sizeof(WORD) * 2 + 2);  // point size, weight, italic, character set
    Reader.String();                    // typeface
  }
  for (WORD i = 0; i < Count; ++i) {
    Reader.AlignToDword(Data);
    TTemplateControl Control;
    Reader.Skip(sizeof(DWORD) * 2);  // help id, extended style
    Control.Style = Reader.Read<DWORD>();
    Control.Left = Reader.Read<short>();
    Control.Top = Reader.Read<short>();
    Control.Width = Reader.Read<short>();
    Control.Height = Reader.Read<short>();
    Control.Id = static_cast<int>(Reader.Read<DWORD>());
    WORD ClassNumber = 0;
    Control.Class = Reader.NameOrNumber(&ClassNumber);
    if (Control.Class.empty()) Control.Class = PredefinedClass(ClassNumber);
    Control.Text = Reader.NameOrNumber();
    Reader.Skip(Reader.Read<WORD>());  // creation data
    Result.Controls.push_back(std::move(Control));
  }
  return Result;
}

void ApplyDialogTexts(HWND Dialog, int Id, TLanguage Language) {
  const TDialogTemplate Template = ReadDialogTemplate(Id, Language);
  SetWindowTextW(Dialog, Template.Caption.c_str());
  for (const TTemplateControl& Control : Template.Controls) {
    const HWND Item = GetDlgItem(Dialog, Control.Id);
    // Controls without a text of their own (the fields, bars, the picture) keep theirs.
    if (Item != nullptr && !Control.Text.empty()) SetWindowTextW(Item, Control.Text.c_str());
  }
}

}  // namespace brisvane::win32
