/*
 * Builds BMP files in memory from rows of characters, where '#' is black, and packs such rows into
 * bits. MakeBmp derives sizes and offsets first, then appends headers, palette, gap and pixel rows
 * in file order.
 */
#include "tests/support/bmp_fixture.h"

namespace velpra::testing {
namespace {

void Put(std::string& bytes, uint32_t value, int count) {
  for (int i = 0; i < count; ++i) bytes += static_cast<char>((value >> (8 * i)) & 0xFF);
}

}  // namespace

// Overwrites four bytes in place, low byte first; offset + 4 must not pass the end, as the string
// is not grown.
void PutLe32(std::string& bytes, size_t offset, uint32_t value) {
  for (size_t i = 0; i < 4; ++i) bytes[offset + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

std::string MakeBmp(const BmpPicture& picture) {
  const uint32_t width = picture.rows.empty() ? 0 : static_cast<uint32_t>(picture.rows[0].size());
  const uint32_t height = static_cast<uint32_t>(picture.rows.size());
  const uint32_t bitsPerRow = width * picture.bitDepth;
  // Rows fill whole 32-bit words: 10 pixels at 1 bit need 4 bytes, 33 need 8.
  const uint32_t stride = (bitsPerRow + 31) / 32 * 4;
  const uint32_t paletteBytes = static_cast<uint32_t>(picture.palette.size()) * 4;
  const uint32_t pixelOffset = 14 + picture.infoSize + paletteBytes + picture.gapBeforePixels;
  const uint32_t fileSize = pixelOffset + stride * height;

  // Without a black palette entry, index 1 stands for black. In 1-bit pictures black must sit at 0
  // or 1, since white is taken as 1 - blackIndex.
  uint32_t blackIndex = 1;
  for (size_t i = 0; i < picture.palette.size(); ++i) {
    if (picture.palette[i] == kBlack) {
      blackIndex = static_cast<uint32_t>(i);
      break;
    }
  }

  std::string out = "BM";
  Put(out, fileSize, 4);
  Put(out, 0, 4);
  Put(out, pixelOffset, 4);
  Put(out, picture.infoSize, 4);
  Put(out, width, 4);
  Put(out, picture.topDown ? static_cast<uint32_t>(-static_cast<int32_t>(height)) : height, 4);
  Put(out, 1, 2);  // planes
  Put(out, picture.bitDepth, 2);
  Put(out, picture.compression, 4);
  Put(out, stride * height, 4);
  Put(out, 2835, 4);  // 72 dpi
  Put(out, 2835, 4);
  Put(out, picture.colourCountField, 4);
  Put(out, 0, 4);  // important colours
  // The fields above fill 40 bytes, so infoSize must be at least that; longer headers get zeros.
  out.append(picture.infoSize - 40, '\0');
  for (uint32_t entry : picture.palette) Put(out, entry, 4);
  out.append(picture.gapBeforePixels, '\xEE');

  for (uint32_t stored = 0; stored < height; ++stored) {
    const std::string& row = picture.rows[picture.topDown ? stored : height - 1 - stored];
    std::string bytes(stride, static_cast<char>(picture.padding));
    if (picture.bitDepth == 1) {
      for (uint32_t x = 0; x < (width + 7) / 8 * 8; ++x) {
        const bool black = x < width && row[x] == '#';
        // Pixels past the width are white in the last byte of a row.
        const uint32_t index = black ? blackIndex : 1 - blackIndex;
        auto& byte = reinterpret_cast<unsigned char&>(bytes[x / 8]);
        // Clears the padding fill before bits are ORed in: at width 10, bytes 0 and 1 are cleared
        // while 2 and 3 keep it.
        if (x % 8 == 0) byte = 0;
        byte = static_cast<unsigned char>(byte | (index << (7 - x % 8)));
      }
    } else {
      // Other depths take only the width from the characters, not the colours.
      for (uint32_t i = 0; i < bitsPerRow / 8; ++i) bytes[i] = static_cast<char>(i * 13 + stored);
    }
    out += bytes;
  }
  return out;
}

std::vector<uint8_t> PackedRows(const std::vector<std::string>& rows) {
  std::vector<uint8_t> out;
  for (const std::string& row : rows) {
    std::vector<uint8_t> bytes((row.size() + 7) / 8, 0);
    for (size_t x = 0; x < row.size(); ++x) {
      // The leftmost pixel is the top bit: black at x 0 and 9 gives 0x80, 0x40.
      if (row[x] == '#') bytes[x / 8] = static_cast<uint8_t>(bytes[x / 8] | (0x80 >> (x % 8)));
    }
    out.insert(out.end(), bytes.begin(), bytes.end());
  }
  return out;
}

std::vector<std::string> Pattern(int width, int height) {
  std::vector<std::string> rows;
  for (int y = 0; y < height; ++y) {
    std::string row;
    // Row 0 is black at x 0, 5, 10; each further row shifts this right by one.
    for (int x = 0; x < width; ++x) row += ((x * 7 + y * 3) % 5 == 0 || x == y) ? '#' : '.';
    rows.push_back(row);
  }
  return rows;
}

std::string SolidBlackBmp(int width, int height) {
  return MakeBmp({std::vector<std::string>(static_cast<size_t>(height), std::string(static_cast<size_t>(width), '#')),
                  {kWhite, kBlack},
                  2});
}

}  // namespace velpra::testing
