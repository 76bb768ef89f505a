#pragma once
// Pictures decoded by Windows itself (the Windows Imaging Component).

#include <windows.h>

#include <cstddef>

namespace brisvane::win32 {

// A picture file (JPEG, PNG, ...) decoded and stretched to Width x Height,
// without keeping its proportions, as a 32-bit top-down DIB section. Needs
// COM on the calling thread; throws std::runtime_error naming the step that
// failed and its HRESULT.
HBITMAP DecodePicture(const void* Data, std::size_t Size, int Width, int Height);

// The bytes of an RCDATA resource of the program.
struct TResourceBytes {
  const void* Data = nullptr;
  std::size_t Size = 0;
};
TResourceBytes ProgramResource(int Id);

}  // namespace brisvane::win32
