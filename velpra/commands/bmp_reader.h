// Reading a one-bit BMP file and turning its pixel rows into the printer's raster graphics
// commands. Pure: bytes in, bytes out; the file itself is read in bitmap.cpp.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace velpra {

// The file header (14 bytes) and the part of the info header every usable file has (40).
constexpr size_t kBmpHeadSize = 54;
// The widest row the printer commands are built for: 260 bytes of 8 pixels.
constexpr int32_t kBmpMaxWidth = 2080;
// The height is sent as a 16-bit value, so no taller image can be described correctly.
constexpr int32_t kBmpMaxHeight = 65535;
// What the store command and the print command add to the raster data.
constexpr size_t kRasterHeaderSize = 17;
constexpr size_t kRasterPrintSize = 7;

// Four bytes at `offset`, least significant first, as a signed value. The caller makes sure
// they lie inside `bytes`.
int32_t ReadLe32(const uint8_t* bytes, size_t offset);

enum class BmpVerdict {
  Usable,
  NotBmp,         // no BM signature
  TooShort,       // the file ends inside its headers or before its first colour entry
  UnknownHeader,  // an info header shorter than 40 bytes (the old 12-byte form)
  NotOneBit,      // a bit depth other than 1
  Compressed,
  TooManyColours,  // a colour count above 2
  BadSize,         // a width or height of 0, wider than kBmpMaxWidth, taller than kBmpMaxHeight
};

struct BmpLayout {
  uint32_t width = 0;
  uint32_t height = 0;         // rows, whatever the storage order
  bool topDown = false;        // a negative height in the file: rows stored top first
  uint32_t rowBytes = 0;       // R: bytes that carry pixels of one row
  uint32_t stride = 0;         // S: bytes of one stored row, R rounded up to 4
  uint64_t paletteOffset = 0;  // the first colour entry, right after the info header
  uint64_t pixelOffset = 0;    // where the file says its pixel rows begin
};

// Reads the layout from the first `count` bytes of a file (at most kBmpHeadSize are looked at).
BmpVerdict ReadBmpLayout(const uint8_t* head, size_t count, BmpLayout& layout);

// Raster data bytes (k) of an image; the whole command sequence is k + 24 bytes.
size_t RasterDataSize(const BmpLayout& layout);

// Appends the store command, the raster rows (top row first, padding dropped, a 1 bit a
// dot) and the print command. `pixels` holds what the file has from the pixel offset on:
// `count` bytes, possibly fewer than the rows need; the missing bytes count as 0 bits as
// stored. `firstColour` is the first colour entry read as ReadLe32 reads it: 0 (black)
// means a 0 bit is a dot, so every bit is inverted.
void AppendRasterCommands(const BmpLayout& layout, int32_t firstColour, const uint8_t* pixels, size_t count,
                          std::vector<uint8_t>& out);

// The same for a whole file held in memory; appends only when the verdict is Usable.
BmpVerdict AppendBmpCommands(const uint8_t* file, size_t size, std::vector<uint8_t>& out);

}  // namespace velpra
