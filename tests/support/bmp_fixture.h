// BMP files made by the tests: a picture given as rows of text ('#' a black pixel, any other
// character white) written in the layouts BMP files come in.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace velpra::testing {

constexpr uint32_t kBlack = 0x00000000;  // colour entries as read little-endian: B, G, R, reserved
constexpr uint32_t kWhite = 0x00FFFFFF;

// A BMP file to make: the picture and the header fields it is written with.
struct BmpPicture {
  std::vector<std::string> rows;  // the picture, top row first
  std::vector<uint32_t> palette = {kWhite, kBlack};
  uint32_t colourCountField = 0;  // written as is
  uint32_t infoSize = 40;         // 40, 108 or 124 (the extra fields are zero)
  uint16_t bitDepth = 1;
  uint32_t compression = 0;
  bool topDown = false;          // stored top row first, with a negative height
  uint8_t padding = 0xA5;        // what the padding bytes of each row hold
  uint32_t gapBeforePixels = 0;  // bytes (0xEE) between the palette and the pixels
};

// The file's bytes. A '#' pixel takes the index of the first black entry in the palette (or
// of entry 1 when there is none), every other pixel the other index.
std::string MakeBmp(const BmpPicture& picture);

// Overwrites four bytes at `offset`, least significant first.
void PutLe32(std::string& bytes, size_t offset, uint32_t value);

// The raster rows the printer should get for the picture: top row first, ceil(width / 8)
// bytes a row, most significant bit leftmost, 1 for '#'.
std::vector<uint8_t> PackedRows(const std::vector<std::string>& rows);

// A picture of `width` × `height` pixels with a pattern that differs in every row.
std::vector<std::string> Pattern(int width, int height);

// A picture of `width` × `height` pixels, every one black, in the classic layout (40-byte
// header, white first in the palette).
std::string SolidBlackBmp(int width, int height);

}  // namespace velpra::testing
