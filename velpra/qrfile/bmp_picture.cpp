#include "velpra/qrfile/bmp_picture.h"

#include <cstring>

namespace velpra {
namespace {

void PutLe16(uint8_t* at, uint16_t value) {
  at[0] = static_cast<uint8_t>(value);
  at[1] = static_cast<uint8_t>(value >> 8);
}

void PutLe32(uint8_t* at, uint32_t value) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(value >> (8 * i));
}

}  // namespace

size_t BmpPixelBytes(int width) {
  const size_t side = static_cast<size_t>(width) * kModulePixels;
  return side * side * 3;
}

void FillBmpHeader(uint8_t (&header)[kBmpHeaderBytes], int width) {
  const uint32_t side = static_cast<uint32_t>(width * kModulePixels);
  std::memset(header, 0, sizeof header);
  header[0] = 'B';
  header[1] = 'M';
  PutLe32(header + 2, static_cast<uint32_t>(kBmpHeaderBytes + BmpPixelBytes(width)));
  PutLe32(header + 10, static_cast<uint32_t>(kBmpHeaderBytes));
  PutLe32(header + 14, 40);
  PutLe32(header + 18, side);
  // A negative height stores the top row first.
  PutLe32(header + 22, static_cast<uint32_t>(-static_cast<int32_t>(side)));
  PutLe16(header + 26, 1);
  PutLe16(header + 28, 24);
}

void FillBmpPixels(uint8_t* pixels, const unsigned char* modules, int width) {
  // Each module row is drawn once and copied into its 8 pixel rows. A row of 24 x width
  // bytes is a multiple of 4, so BMP rows need no padding.
  const size_t rowBytes = static_cast<size_t>(width) * kModulePixels * 3;
  const size_t moduleBytes = kModulePixels * 3;
  for (int y = 0; y < width; ++y) {
    uint8_t* row = pixels + static_cast<size_t>(y) * kModulePixels * rowBytes;
    const unsigned char* line = modules + static_cast<size_t>(y) * static_cast<size_t>(width);
    for (int x = 0; x < width; ++x) {
      std::memset(row + static_cast<size_t>(x) * moduleBytes, (line[x] & 1) != 0 ? 0x00 : 0xFF, moduleBytes);
    }
    for (size_t copy = 1; copy < kModulePixels; ++copy) std::memcpy(row + copy * rowBytes, row, rowBytes);
  }
}

}  // namespace velpra
