#include "split/archivename.h"

#include <array>
#include <string_view>

#include "archive/imgformat.h"
#include "split/cp1251.h"
#include "split/gameview.h"
#include "split/runerror.h"

namespace brisvane {

namespace {

// Longest file name the file systems the game runs from accept, in bytes.
constexpr std::size_t MaxNameBytes = 255;

// Device names Windows keeps for itself, with or without an extension.
bool IsDeviceName(const std::string& name) {
  std::string base = LowerAscii(name.substr(0, name.find('.')));
  while (!base.empty() && base.back() == ' ') base.pop_back();
  static constexpr std::array<const char*, 6> Plain = {"con", "prn", "aux", "nul", "conin$", "conout$"};
  for (const char* device : Plain) {
    if (base == device) return true;
  }
  return base.size() == 4 && (base.starts_with("com") || base.starts_with("lpt")) && base[3] >= '1' &&
         base[3] <= '9';
}

}  // namespace

std::string ArchiveNameOrDefault(const std::string& Name) { return Name.empty() ? std::string(DefaultArchiveName) : Name; }

void CheckArchiveName(const std::string& Name) {
  using K = TRunErrorKind;
  if (Name.find_first_not_of(' ') == std::string::npos) throw TRunError(K::NameBlank, Name);
  if (Name.find_first_of("/\\") != std::string::npos) throw TRunError(K::NameHasSeparator, Name);
  for (const char c : Name) {
    // Control characters, and what Windows forbids in a file name: the game runs there.
    if (static_cast<unsigned char>(c) < 0x20 || std::string_view("<>:\"|?*").find(c) != std::string_view::npos)
      throw TRunError(K::NameBadCharacter, Name);
  }
  if (!Utf8ToCp1251(Name)) throw TRunError(K::NameNotCp1251, Name);
  if (Name.size() > MaxNameBytes) throw TRunError(K::NameTooLong, Name);
  if (Name == "." || Name == "..") throw TRunError(K::NameReserved, Name);
  // Windows drops trailing dots and blanks, so "gta3.img." would be the source too.
  const std::size_t kept = Name.find_last_not_of(". ");
  if (LowerAscii(Name.substr(0, kept + 1)) == "gta3.img") throw TRunError(K::NameIsSource, Name);
  if (IsDeviceName(Name)) throw TRunError(K::NameReserved, Name);
  if (Name.back() == '.' || Name.back() == ' ') throw TRunError(K::NameBadEnding, Name);
  if (LowerAscii(Name) == "player.img") throw TRunError(K::NameIsGameArchive, Name);
  if (Utf8ToCp1251(Name)->size() > MaxRegisteredNameBytes) throw TRunError(K::NameTooLongForGame, Name);
}

}  // namespace brisvane
