#pragma once
// Pictures of windows as the screen shows them, and PNG files of them.

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace brisvane::test {

// The pixels of a screen rectangle, top row first, as 0x00RRGGBB.
struct TPicture {
  int Width = 0;
  int Height = 0;
  std::vector<std::uint32_t> Pixels;

  std::uint32_t At(int X, int Y) const { return Pixels.at(static_cast<std::size_t>(Y * Width + X)); }
};

// What the screen shows of a window, its frame included (Client false) or
// its client area only.
TPicture CaptureWindow(HWND Window, bool Client = false);

// Writes the picture as a PNG file through the system's encoder; throws
// std::runtime_error when it cannot.
void SavePng(const TPicture& Picture, const std::wstring& Path);

// Whether a pixel within Tolerance of Colour (0xRRGGBB) lies in the rectangle.
bool ShowsColour(const TPicture& Picture, const RECT& Area, std::uint32_t Colour, int Tolerance = 8);

}  // namespace brisvane::test
