/*
 * Makes a PNG in two steps: QuantizeBgrx332 reduces each pixel to a one-byte index, and
 * EncodePalettePng hands the indices and a palette to libpng. The indices fit the colours of
 * Palette332, so that palette must go with them.
 */
#include "crash/png.h"

#include <png.h>

namespace kestrin::crash {
namespace {

// Adding 127 rounds to the nearest step: with 7 steps, 18 gives 0, 19 gives 1 and 255 gives 7, so
// the result fits its bits.
std::uint8_t Level(std::uint8_t value, unsigned steps) {
  return static_cast<std::uint8_t>((value * steps + 127) / 255);
}

}  // namespace

Palette Palette332() {
  Palette palette{};
  for (unsigned i = 0; i < 256; ++i) {
    palette[i * 3] = static_cast<std::uint8_t>(((i >> 5) & 7) * 255 / 7);
    palette[i * 3 + 1] = static_cast<std::uint8_t>(((i >> 2) & 7) * 255 / 7);
    palette[i * 3 + 2] = static_cast<std::uint8_t>((i & 3) * 255 / 3);
  }
  return palette;
}

std::vector<std::uint8_t> QuantizeBgrx332(const std::uint8_t* bgrx, std::size_t pixels) {
  std::vector<std::uint8_t> indices(pixels);
  for (std::size_t i = 0; i < pixels; ++i) {
    const std::uint8_t* p = bgrx + i * 4;
    // Red 255, green 128, blue 0 give 7, 4, 0: index 224 + 16 = 240.
    indices[i] = static_cast<std::uint8_t>(Level(p[2], 7) << 5 | Level(p[1], 7) << 2 | Level(p[0], 3));
  }
  return indices;
}

std::string EncodePalettePng(std::uint32_t width, std::uint32_t height, const Palette& palette,
                             const std::vector<std::uint8_t>& indices) {
  // libpng is not told how many indices there are, so a wrong count must stop here.
  if (width == 0 || height == 0 || indices.size() != static_cast<std::size_t>(width) * height) return {};
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = width;
  image.height = height;
  image.format = PNG_FORMAT_RGB_COLORMAP;
  image.colormap_entries = static_cast<png_uint_32>(palette.size() / 3);
  // Asked once for the size and once to write, so that the file is made in one piece.
  png_alloc_size_t size = 0;
  // A libpng macro that takes the address of image and size itself. The row stride of 0 means rows
  // without padding.
  if (!png_image_write_get_memory_size(image, size, 0, indices.data(), 0, palette.data())) return {};
  std::string png(size, '\0');
  if (!png_image_write_to_memory(&image, &png[0], &size, 0, indices.data(), 0, palette.data())) {
    png_image_free(&image);
    return {};
  }
  png.resize(size);
  return png;
}

}  // namespace kestrin::crash
