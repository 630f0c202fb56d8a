#include "crash/png.h"

#include <zlib.h>

namespace kestrin::crash {
namespace {

void PutBigEndian(std::string& out, std::uint32_t value) {
  out += static_cast<char>(value >> 24);
  out += static_cast<char>((value >> 16) & 0xFF);
  out += static_cast<char>((value >> 8) & 0xFF);
  out += static_cast<char>(value & 0xFF);
}

void PutChunk(std::string& out, const char* type, const std::string& data) {
  PutBigEndian(out, static_cast<std::uint32_t>(data.size()));
  const std::string body = std::string(type, 4) + data;
  out += body;
  const auto crc = crc32(0L, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()));
  PutBigEndian(out, static_cast<std::uint32_t>(crc));
}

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
    indices[i] = static_cast<std::uint8_t>(Level(p[2], 7) << 5 | Level(p[1], 7) << 2 | Level(p[0], 3));
  }
  return indices;
}

std::string EncodePalettePng(std::uint32_t width, std::uint32_t height, const Palette& palette,
                             const std::vector<std::uint8_t>& indices) {
  if (width == 0 || height == 0 || indices.size() != static_cast<std::size_t>(width) * height) return {};
  // Every row starts with its filter type, 0 (none): the palette indices compress well as
  // they are.
  std::string raw;
  raw.reserve(indices.size() + height);
  for (std::uint32_t y = 0; y < height; ++y) {
    raw += '\0';
    raw.append(reinterpret_cast<const char*>(indices.data()) + static_cast<std::size_t>(y) * width, width);
  }
  uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
  std::string packed(packedSize, '\0');
  if (compress2(reinterpret_cast<Bytef*>(&packed[0]), &packedSize, reinterpret_cast<const Bytef*>(raw.data()),
                static_cast<uLong>(raw.size()), 6) != Z_OK) {
    return {};
  }
  packed.resize(packedSize);

  std::string header;
  PutBigEndian(header, width);
  PutBigEndian(header, height);
  header += '\x08';  // bit depth
  header += '\x03';  // colour type: indexed
  header += '\0';    // compression: deflate
  header += '\0';    // filter method
  header += '\0';    // no interlace

  std::string png = "\x89PNG\r\n\x1a\n";
  PutChunk(png, "IHDR", header);
  PutChunk(png, "PLTE", std::string(reinterpret_cast<const char*>(palette.data()), palette.size()));
  PutChunk(png, "IDAT", packed);
  PutChunk(png, "IEND", std::string());
  return png;
}

}  // namespace kestrin::crash
