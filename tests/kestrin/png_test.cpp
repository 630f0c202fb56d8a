// The screenshot's PNG, read back chunk by chunk with zlib alone and with libpng's reader.
#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <cstdlib>

#include "crash/png.h"

namespace kestrin::crash {
namespace {

// Checks the PNG encoder and the colour quantizer by reading their results back in two separate
// ways. The first splits the file into chunks, inflates the joined IDAT data with zlib, undoes the
// row filters and compares the rows with the generated indices. The second lets libpng decode a
// file to RGB and compares every pixel with the palette. The other tests cover sizes that do not
// match and the choice of the nearest palette level.
std::uint32_t BigEndian(const std::string& s, std::size_t at) {
  return static_cast<std::uint32_t>(static_cast<unsigned char>(s[at])) << 24 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(s[at + 1])) << 16 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(s[at + 2])) << 8 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(s[at + 3]));
}

struct Chunk {
  std::string type;
  std::string data;
};

// Splits a PNG file into its chunks, checking every CRC.
std::vector<Chunk> Chunks(const std::string& png) {
  std::vector<Chunk> chunks;
  EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
  // A chunk takes 12 bytes besides its data: length, type and CRC, four each. With less than that
  // left, no further chunk can start.
  for (std::size_t at = 8; at + 12 <= png.size();) {
    const std::uint32_t size = BigEndian(png, at);
    // The CRC covers type and data but not the length, so both are cut out together. For IHDR at
    // offset 8 with 13 data bytes, the body is 17 bytes from offset 12, the CRC is at 29 and the
    // next chunk at 33.
    const std::string body = png.substr(at + 4, 4 + size);
    const auto crc = crc32(0L, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()));
    EXPECT_EQ(BigEndian(png, at + 8 + size), crc) << "CRC of " << body.substr(0, 4);
    chunks.push_back({body.substr(0, 4), body.substr(4)});
    at += 12 + size;
  }
  return chunks;
}

std::vector<std::uint8_t> Gradient(std::uint32_t width, std::uint32_t height) {
  std::vector<std::uint8_t> indices(width * height);
  // The row number shifts the pattern, so rows differ by more than their place in it. At width 37,
  // pixel 37 starts row 1 with 259 + 1 = 260, stored as 4.
  for (std::size_t i = 0; i < indices.size(); ++i) indices[i] = static_cast<std::uint8_t>(i * 7 + i / width);
  return indices;
}

// Undoes a row's filter (PNG's five, one byte a pixel) against the row above.
void Unfilter(std::uint8_t type, std::string& row, const std::string& above) {
  // Goes left to right because the left neighbour must already be restored when it is used.
  for (std::size_t x = 0; x < row.size(); ++x) {
    const int a = x > 0 ? static_cast<unsigned char>(row[x - 1]) : 0;
    const int b = static_cast<unsigned char>(above[x]);
    const int c = x > 0 ? static_cast<unsigned char>(above[x - 1]) : 0;
    int add = 0;
    if (type == 1) add = a;
    if (type == 2) add = b;
    if (type == 3) add = (a + b) / 2;
    if (type == 4) {
      // Picks the neighbour nearest to a + b - c, with ties going to a, then b. With a = 10, b =
      // 20, c = 12, p is 18 and the distances are 8, 2 and 6, so b is added.
      const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
      add = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
    }
    // The sum wraps at 256, as the filter requires: 200 + 100 is stored as 44.
    row[x] = static_cast<char>(static_cast<unsigned char>(row[x]) + add);
  }
}

TEST(Png, IndexedImageWithItsPaletteAndRows) {
  const std::uint32_t width = 37, height = 5;
  const auto indices = Gradient(width, height);
  const std::string png = EncodePalettePng(width, height, Palette332(), indices);
  const auto chunks = Chunks(png);
  // The least a palette image can have: IHDR, PLTE, one IDAT and IEND.
  ASSERT_GE(chunks.size(), 4u);
  EXPECT_EQ(chunks.front().type, "IHDR");
  // 37 x 5, 8 bits, indexed colour, deflate, no interlace.
  EXPECT_EQ(chunks.front().data, std::string("\0\0\0\x25\0\0\0\x05\x08\x03\0\0\0", 13));
  EXPECT_EQ(chunks.back().type, "IEND");
  std::string palette;
  std::string packed;
  for (const Chunk& chunk : chunks) {
    if (chunk.type == "PLTE") palette += chunk.data;
    // The image data may be spread over several IDAT chunks, which form a single zlib stream when
    // joined in order.
    if (chunk.type == "IDAT") packed += chunk.data;
  }
  const Palette expected = Palette332();
  EXPECT_EQ(palette, std::string(reinterpret_cast<const char*>(expected.data()), expected.size()));

  // Each row has a filter byte in front, so 5 rows of 37 pixels unpack to 38 * 5 = 190 bytes.
  std::string raw((width + 1) * height, '\0');
  uLongf rawSize = static_cast<uLongf>(raw.size());
  ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(&raw[0]), &rawSize, reinterpret_cast<const Bytef*>(packed.data()),
                       static_cast<uLong>(packed.size())),
            Z_OK);
  ASSERT_EQ(rawSize, raw.size());
  // The row above the first one counts as zeros.
  std::string above(width, '\0');
  for (std::uint32_t y = 0; y < height; ++y) {
    const auto filter = static_cast<std::uint8_t>(raw[y * (width + 1)]);
    ASSERT_LE(filter, 4) << "filter of row " << y;
    std::string row = raw.substr(y * (width + 1) + 1, width);
    Unfilter(filter, row, above);
    EXPECT_EQ(row, std::string(reinterpret_cast<const char*>(indices.data()) + y * width, width)) << "row " << y;
    // The next row's filter refers to the restored bytes, not the filtered ones.
    above = row;
  }
}

TEST(Png, RefusesSizesThatDoNotMatch) {
  // A 4 x 4 image needs 16 indices and gets 15.
  EXPECT_EQ(EncodePalettePng(4, 4, Palette332(), std::vector<std::uint8_t>(15)), "");
  // Here the index count does match, 0 * 4 = 0, and the empty image is still refused.
  EXPECT_EQ(EncodePalettePng(0, 4, Palette332(), {}), "");
}

TEST(Png, QuantizesToTheNearestPaletteLevels) {
  const std::uint8_t bgrx[] = {
      255, 255, 255, 0,  // white
      0,   0,   0,   0,  // black
      0,   0,   255, 0,  // red
      128, 128, 128, 0,  // grey
      240, 120, 16,  0,  // a blue-ish colour
  };
  const auto indices = QuantizeBgrx332(bgrx, 5);
  // Three bits red, three green, two blue. Grey 128 is nearest to level 4 of red and green (about
  // 146) and level 2 of blue (170), which gives 100 100 10, or 0x92.
  EXPECT_EQ(indices, (std::vector<std::uint8_t>{0xFF, 0x00, 0xE0, 0x92, 0x0F}));
  const Palette palette = Palette332();
  for (std::size_t i = 0; i < 5; ++i) {
    // Half a step between levels is the largest error: 255 / 7 / 2 is about 18.2 for red and
    // green, 255 / 3 / 2 is 42.5 for blue. The palette is in RGB order, the pixels in BGRX.
    EXPECT_NEAR(palette[indices[i] * 3u], bgrx[i * 4 + 2], 19) << i;      // red: 8 levels
    EXPECT_NEAR(palette[indices[i] * 3u + 1], bgrx[i * 4 + 1], 19) << i;  // green: 8 levels
    EXPECT_NEAR(palette[indices[i] * 3u + 2], bgrx[i * 4], 43) << i;      // blue: 4 levels
  }
}

TEST(Png, LibpngReadsTheColours) {
  const std::uint32_t width = 64, height = 9;
  const auto indices = Gradient(width, height);
  const Palette palette = Palette332();
  const std::string png = EncodePalettePng(width, height, palette, indices);
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_memory(&image, png.data(), png.size())) << image.message;
  EXPECT_EQ(image.width, width);
  EXPECT_EQ(image.height, height);
  EXPECT_TRUE(image.format & PNG_FORMAT_FLAG_COLORMAP);
  // Set after the check above, because the header read fills in the file's own format.
  // PNG_IMAGE_SIZE below depends on it.
  image.format = PNG_FORMAT_RGB;
  std::vector<std::uint8_t> rgb(PNG_IMAGE_SIZE(image));
  // A row stride of 0 means rows without padding, so pixel i starts at byte i * 3.
  ASSERT_TRUE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) << image.message;
  for (std::size_t i = 0; i < indices.size(); ++i) {
    for (std::size_t c = 0; c < 3; ++c) ASSERT_EQ(rgb[i * 3 + c], palette[indices[i] * 3u + c]) << i;
  }
}

}  // namespace
}  // namespace kestrin::crash
