#include "win32/registrysettings.h"

#include <utility>

#include "win32/formutil.h"

namespace brisvane::win32 {

TRegistrySettings::TRegistrySettings(HKEY Root, std::wstring Key) : FRoot(Root), FKey(std::move(Key)) {}

std::optional<std::string> TRegistrySettings::Read(const std::string& Name) const {
  const std::wstring Value = Widen(Name);
  DWORD Bytes = 0;
  if (RegGetValueW(FRoot, FKey.c_str(), Value.c_str(), RRF_RT_REG_SZ, nullptr, nullptr, &Bytes) != ERROR_SUCCESS)
    return std::nullopt;
  std::wstring Text(Bytes / sizeof(wchar_t) + 1, L'\0');
  Bytes = static_cast<DWORD>(Text.size() * sizeof(wchar_t));
  if (RegGetValueW(FRoot, FKey.c_str(), Value.c_str(), RRF_RT_REG_SZ, nullptr, Text.data(), &Bytes) != ERROR_SUCCESS)
    return std::nullopt;
  Text.resize(Bytes / sizeof(wchar_t));
  while (!Text.empty() && Text.back() == L'\0') Text.pop_back();
  try {
    return Narrow(Text);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

void TRegistrySettings::Write(const std::string& Name, const std::string& Value) noexcept {
  try {
    HKEY Key = nullptr;
    if (RegCreateKeyExW(FRoot, FKey.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &Key, nullptr) != ERROR_SUCCESS)
      return;
    const std::wstring Text = Widen(Value);
    RegSetValueExW(Key, Widen(Name).c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(Text.c_str()),
                   static_cast<DWORD>((Text.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(Key);
  } catch (...) {
    // Out of memory or a text that cannot be converted: the setting is not kept.
  }
}

}  // namespace brisvane::win32
