#include "win32/capture.h"

#include <wincodec.h>
#include <wrl/client.h>

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

using Microsoft::WRL::ComPtr;

namespace brisvane::test {

namespace {

void Check(HRESULT Result, const char* Step) {
  if (FAILED(Result)) throw std::runtime_error(std::string("cannot write the PNG file: ") + Step);
}

}  // namespace

TPicture CaptureWindow(HWND Window, bool Client) {
  RECT Area{};
  if (Client) {
    GetClientRect(Window, &Area);
    MapWindowPoints(Window, nullptr, reinterpret_cast<POINT*>(&Area), 2);
  } else {
    GetWindowRect(Window, &Area);
  }
  TPicture Picture;
  Picture.Width = Area.right - Area.left;
  Picture.Height = Area.bottom - Area.top;
  Picture.Pixels.resize(static_cast<std::size_t>(Picture.Width) * static_cast<std::size_t>(Picture.Height));

  const HDC Screen = GetDC(nullptr);
  const HDC Memory = CreateCompatibleDC(Screen);
  BITMAPINFO Info{};
  Info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  Info.bmiHeader.biWidth = Picture.Width;
  Info.bmiHeader.biHeight = -Picture.Height;
  Info.bmiHeader.biPlanes = 1;
  Info.bmiHeader.biBitCount = 32;
  void* Bits = nullptr;
  const HBITMAP Bitmap = CreateDIBSection(Screen, &Info, DIB_RGB_COLORS, &Bits, nullptr, 0);
  const HGDIOBJ Old = SelectObject(Memory, Bitmap);
  BitBlt(Memory, 0, 0, Picture.Width, Picture.Height, Screen, Area.left, Area.top, SRCCOPY);
  GdiFlush();
  const auto* Source = static_cast<const std::uint32_t*>(Bits);
  std::transform(Source, Source + Picture.Pixels.size(), Picture.Pixels.begin(),
                 [](std::uint32_t Pixel) { return Pixel & 0xFFFFFFu; });
  SelectObject(Memory, Old);
  DeleteObject(Bitmap);
  DeleteDC(Memory);
  ReleaseDC(nullptr, Screen);
  return Picture;
}

void SavePng(const TPicture& Picture, const std::wstring& Path) {
  ComPtr<IWICImagingFactory> Factory;
  Check(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&Factory)),
        "no imaging factory");
  ComPtr<IWICStream> Stream;
  Check(Factory->CreateStream(&Stream), "no stream");
  Check(Stream->InitializeFromFilename(Path.c_str(), GENERIC_WRITE), "cannot create the file");
  ComPtr<IWICBitmapEncoder> Encoder;
  Check(Factory->CreateEncoder(GUID_ContainerFormatPng, nullptr, &Encoder), "no PNG encoder");
  Check(Encoder->Initialize(Stream.Get(), WICBitmapEncoderNoCache), "encoder");
  ComPtr<IWICBitmapFrameEncode> Frame;
  Check(Encoder->CreateNewFrame(&Frame, nullptr), "frame");
  Check(Frame->Initialize(nullptr), "frame set-up");
  Check(Frame->SetSize(static_cast<UINT>(Picture.Width), static_cast<UINT>(Picture.Height)), "size");
  // 24-bit colour, rows of blue, green, red.
  WICPixelFormatGUID Format = GUID_WICPixelFormat24bppBGR;
  Check(Frame->SetPixelFormat(&Format), "pixel format");
  if (Format != GUID_WICPixelFormat24bppBGR) throw std::runtime_error("cannot write the PNG file: 24-bit colour refused");
  const auto Stride = static_cast<UINT>(Picture.Width) * 3;
  std::vector<BYTE> Rows(static_cast<std::size_t>(Stride) * static_cast<std::size_t>(Picture.Height));
  for (std::size_t i = 0; i < Picture.Pixels.size(); ++i) {
    const std::uint32_t Pixel = Picture.Pixels[i];
    Rows[i * 3] = static_cast<BYTE>(Pixel);
    Rows[i * 3 + 1] = static_cast<BYTE>(Pixel >> 8);
    Rows[i * 3 + 2] = static_cast<BYTE>(Pixel >> 16);
  }
  Check(Frame->WritePixels(static_cast<UINT>(Picture.Height), Stride, static_cast<UINT>(Rows.size()), Rows.data()),
        "pixels");
  Check(Frame->Commit(), "frame commit");
  Check(Encoder->Commit(), "commit");
}

bool ShowsColour(const TPicture& Picture, const RECT& Area, std::uint32_t Colour, int Tolerance) {
  const auto Near = [Tolerance](std::uint32_t A, std::uint32_t B, int Shift) {
    return std::abs(static_cast<int>((A >> Shift) & 255u) - static_cast<int>((B >> Shift) & 255u)) <= Tolerance;
  };
  for (int y = std::max(0, static_cast<int>(Area.top)); y < std::min(Picture.Height, static_cast<int>(Area.bottom)); ++y) {
    for (int x = std::max(0, static_cast<int>(Area.left)); x < std::min(Picture.Width, static_cast<int>(Area.right)); ++x) {
      const std::uint32_t Pixel = Picture.At(x, y);
      if (Near(Pixel, Colour, 16) && Near(Pixel, Colour, 8) && Near(Pixel, Colour, 0)) return true;
    }
  }
  return false;
}

}  // namespace brisvane::test
