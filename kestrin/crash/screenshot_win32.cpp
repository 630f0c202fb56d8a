/*
 * Copies the whole virtual desktop into a 32-bit in-memory bitmap and encodes its pixels as a PNG;
 * if the bitmap or the copy fails, the result stays empty and the cleanup still runs.
 */
#include "crash/screenshot_win32.h"

#include <windows.h>

#include "crash/png.h"

namespace kestrin::crash {

std::string CaptureScreenPng() {
  // The origin is negative when a monitor lies left of or above the primary one, so the copy must
  // start there, not at 0.
  const int left = GetSystemMetrics(SM_XVIRTUALSCREEN);
  const int top = GetSystemMetrics(SM_YVIRTUALSCREEN);
  const int width = GetSystemMetrics(SM_CXVIRTUALSCREEN);
  const int height = GetSystemMetrics(SM_CYVIRTUALSCREEN);
  if (width <= 0 || height <= 0) return std::string();

  std::string png;
  const HDC screen = GetDC(nullptr);
  const HDC memory = CreateCompatibleDC(screen);
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // rows top to bottom, as PNG stores them
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  const HBITMAP picture = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (picture != nullptr && bits != nullptr) {
    const HGDIOBJ previous = SelectObject(memory, picture);
    if (BitBlt(memory, 0, 0, width, height, screen, left, top, SRCCOPY | CAPTUREBLT)) {
      // GDI may batch drawing; without the flush the pixels could be read before the copy has
      // reached them.
      GdiFlush();
      const auto pixels = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
      png = EncodePalettePng(static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height), Palette332(),
                             QuantizeBgrx332(static_cast<const std::uint8_t*>(bits), pixels));
    }
    // A bitmap cannot be deleted while it is selected into a device context.
    SelectObject(memory, previous);
  }
  if (picture != nullptr) DeleteObject(picture);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  return png;
}

}  // namespace kestrin::crash
