#include "win32/picture.h"

#include <wincodec.h>
#include <wrl/client.h>

#include <cstdio>
#include <stdexcept>
#include <string>

using Microsoft::WRL::ComPtr;

namespace brisvane::win32 {

namespace {

void Check(HRESULT Result, const char* Step) {
  if (SUCCEEDED(Result)) return;
  char Code[16];
  std::snprintf(Code, sizeof Code, "%08lX", static_cast<unsigned long>(Result));
  throw std::runtime_error(std::string("cannot decode the picture: ") + Step + " failed with HRESULT 0x" + Code);
}

}  // namespace

HBITMAP DecodePicture(const void* Data, std::size_t Size, int Width, int Height) {
  if (Width <= 0 || Height <= 0) throw std::runtime_error("cannot decode the picture: empty target size");
  ComPtr<IWICImagingFactory> Factory;
  Check(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&Factory)),
        "creating the imaging factory");
  ComPtr<IWICStream> Stream;
  Check(Factory->CreateStream(&Stream), "creating a stream");
  Check(Stream->InitializeFromMemory(static_cast<BYTE*>(const_cast<void*>(Data)), static_cast<DWORD>(Size)),
        "reading the picture from memory");
  ComPtr<IWICBitmapDecoder> Decoder;
  Check(Factory->CreateDecoderFromStream(Stream.Get(), nullptr, WICDecodeMetadataCacheOnDemand, &Decoder),
        "finding a decoder");
  ComPtr<IWICBitmapFrameDecode> Frame;
  Check(Decoder->GetFrame(0, &Frame), "decoding the first frame");
  ComPtr<IWICBitmapScaler> Scaler;
  Check(Factory->CreateBitmapScaler(&Scaler), "creating a scaler");
  Check(Scaler->Initialize(Frame.Get(), static_cast<UINT>(Width), static_cast<UINT>(Height),
                           WICBitmapInterpolationModeFant),
        "stretching");
  ComPtr<IWICFormatConverter> Converter;
  Check(Factory->CreateFormatConverter(&Converter), "creating a converter");
  Check(Converter->Initialize(Scaler.Get(), GUID_WICPixelFormat32bppBGR, WICBitmapDitherTypeNone, nullptr, 0.0,
                              WICBitmapPaletteTypeCustom),
        "converting to 32-bit colour");

  BITMAPINFO Info{};
  Info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  Info.bmiHeader.biWidth = Width;
  Info.bmiHeader.biHeight = -Height;  // top-down
  Info.bmiHeader.biPlanes = 1;
  Info.bmiHeader.biBitCount = 32;
  Info.bmiHeader.biCompression = BI_RGB;
  void* Bits = nullptr;
  HBITMAP Bitmap = CreateDIBSection(nullptr, &Info, DIB_RGB_COLORS, &Bits, nullptr, 0);
  if (Bitmap == nullptr) throw std::runtime_error("cannot decode the picture: no memory for the bitmap");
  const auto Stride = static_cast<UINT>(Width) * 4;
  const HRESULT Copied = Converter->CopyPixels(nullptr, Stride, Stride * static_cast<UINT>(Height),
                                               static_cast<BYTE*>(Bits));
  if (FAILED(Copied)) {
    DeleteObject(Bitmap);
    Check(Copied, "copying the pixels");
  }
  return Bitmap;
}

TResourceBytes ProgramResource(int Id) {
  const HMODULE Module = GetModuleHandleW(nullptr);
  const HRSRC Found = FindResourceW(Module, MAKEINTRESOURCEW(Id), MAKEINTRESOURCEW(10));  // RT_RCDATA
  const HGLOBAL Loaded = Found != nullptr ? LoadResource(Module, Found) : nullptr;
  if (Loaded == nullptr) throw std::runtime_error("resource " + std::to_string(Id) + " is missing from the program");
  return {LockResource(Loaded), SizeofResource(Module, Found)};
}

}  // namespace brisvane::win32
