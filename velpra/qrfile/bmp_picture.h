// The BMP picture of a QR Code module matrix: the 54 header bytes and the pixel rows.
#pragma once
#include <cstddef>
#include <cstdint>

namespace velpra {

constexpr int kModulePixels = 8;        // each module is a square of 8 x 8 pixels
constexpr size_t kBmpHeaderBytes = 54;  // file header (14) and information header (40)

// Bytes of pixel data for a symbol of `width` modules a side: 192 x width².
size_t BmpPixelBytes(int width);

// Fills the 54 header bytes of a top-down 24-bit picture of the symbol.
void FillBmpHeader(uint8_t (&header)[kBmpHeaderBytes], int width);

// Fills `pixels` (BmpPixelBytes(width) bytes) from `modules`, width x width bytes row by
// row from the top; a module is dark when its bit 0 is set.
void FillBmpPixels(uint8_t* pixels, const unsigned char* modules, int width);

}  // namespace velpra
