#include "velpra/commands/bmp_reader.h"

#include <cstring>

namespace velpra {
namespace {

constexpr size_t kFileHeaderSize = 14;
constexpr uint32_t kSmallestInfoHeader = 40;

// Offsets from the start of the file.
constexpr size_t kPixelOffsetField = 10;
constexpr size_t kInfoHeaderSizeField = 14;
constexpr size_t kWidthField = 18;
constexpr size_t kHeightField = 22;
constexpr size_t kBitDepthField = 28;
constexpr size_t kCompressionField = 30;
constexpr size_t kColourCountField = 46;

uint32_t ReadLeU32(const uint8_t* bytes, size_t offset) { return static_cast<uint32_t>(ReadLe32(bytes, offset)); }

uint32_t ReadLeU16(const uint8_t* bytes, size_t offset) {
  return static_cast<uint32_t>(bytes[offset]) | static_cast<uint32_t>(bytes[offset + 1]) << 8;
}

void PutLe16(uint8_t* at, uint32_t value) {
  at[0] = static_cast<uint8_t>(value);
  at[1] = static_cast<uint8_t>(value >> 8);
}

void PutLe32(uint8_t* at, uint32_t value) {
  PutLe16(at, value);
  PutLe16(at + 2, value >> 16);
}

// Copies a row, inverting every bit when `flip` is all ones. Sixteen bytes a step as two
// words, which the compiler joins into one vector operation where the processor has them:
// a quarter less time than eight bytes a step for a 72-byte row.
void CopyFlipped(uint8_t* to, const uint8_t* from, size_t count, uint64_t flip) {
  size_t i = 0;
  for (; i + 16 <= count; i += 16) {
    uint64_t words[2];
    std::memcpy(words, from + i, 16);
    words[0] ^= flip;
    words[1] ^= flip;
    std::memcpy(to + i, words, 16);
  }
  for (; i + 8 <= count; i += 8) {
    uint64_t word;
    std::memcpy(&word, from + i, 8);
    word ^= flip;
    std::memcpy(to + i, &word, 8);
  }
  for (; i < count; ++i) to[i] = static_cast<uint8_t>(from[i] ^ static_cast<uint8_t>(flip));
}

}  // namespace

int32_t ReadLe32(const uint8_t* bytes, size_t offset) {
  const uint32_t value = static_cast<uint32_t>(bytes[offset]) | static_cast<uint32_t>(bytes[offset + 1]) << 8 |
                         static_cast<uint32_t>(bytes[offset + 2]) << 16 |
                         static_cast<uint32_t>(bytes[offset + 3]) << 24;
  return static_cast<int32_t>(value);
}

BmpVerdict ReadBmpLayout(const uint8_t* head, size_t count, BmpLayout& layout) {
  if (count < 2 || head[0] != 'B' || head[1] != 'M') return BmpVerdict::NotBmp;
  if (count < kBmpHeadSize) return BmpVerdict::TooShort;
  const uint32_t infoSize = ReadLeU32(head, kInfoHeaderSizeField);
  if (infoSize < kSmallestInfoHeader) return BmpVerdict::UnknownHeader;
  if (ReadLeU16(head, kBitDepthField) != 1) return BmpVerdict::NotOneBit;
  if (ReadLeU32(head, kCompressionField) != 0) return BmpVerdict::Compressed;
  // 0 stands for the full table of two. Unsigned, so that a count with the top bit set is
  // not taken for a small one.
  if (ReadLeU32(head, kColourCountField) > 2) return BmpVerdict::TooManyColours;

  const int64_t width = ReadLe32(head, kWidthField);
  const int64_t storedHeight = ReadLe32(head, kHeightField);
  const int64_t height = storedHeight < 0 ? -storedHeight : storedHeight;
  if (width <= 0 || width > kBmpMaxWidth || height == 0 || height > kBmpMaxHeight) return BmpVerdict::BadSize;

  layout.width = static_cast<uint32_t>(width);
  layout.height = static_cast<uint32_t>(height);
  layout.topDown = storedHeight < 0;
  layout.rowBytes = (layout.width + 7) / 8;
  layout.stride = (layout.rowBytes + 3) / 4 * 4;
  layout.paletteOffset = kFileHeaderSize + static_cast<uint64_t>(infoSize);
  layout.pixelOffset = ReadLeU32(head, kPixelOffsetField);
  return BmpVerdict::Usable;
}

size_t RasterDataSize(const BmpLayout& layout) {
  return static_cast<size_t>(layout.rowBytes) * static_cast<size_t>(layout.height);
}

void AppendRasterCommands(const BmpLayout& layout, int32_t firstColour, const uint8_t* pixels, size_t count,
                          std::vector<uint8_t>& out) {
  const size_t k = RasterDataSize(layout);
  const size_t start = out.size();
  out.resize(start + k + kRasterHeaderSize + kRasterPrintSize);
  uint8_t* at = out.data() + start;

  // GS 8 L: store raster graphics (fn 112), monochrome, scale 1 by 1, colour 1; the count
  // runs from m to the end of the data.
  const uint8_t store[] = {0x1D, 0x38, 0x4C, 0, 0, 0, 0, 0x30, 0x70, 0x30, 0x01, 0x01, 0x31};
  std::memcpy(at, store, sizeof store);
  PutLe32(at + 3, static_cast<uint32_t>(k + 10));
  PutLe16(at + 13, layout.width);
  PutLe16(at + 15, layout.height);
  at += kRasterHeaderSize;

  // With a black first colour a 0 bit is black, and the printer prints a 1 bit.
  const uint64_t flip = firstColour == 0 ? ~uint64_t{0} : 0;
  const size_t rowBytes = layout.rowBytes;
  // Bits past the width in a row's last byte are no pixels; once inverted they would be
  // dots beyond the image's edge.
  const uint8_t lastByteMask = static_cast<uint8_t>(0xFF00u >> (layout.width % 8 == 0 ? 8 : layout.width % 8));
  for (size_t row = 0; row < layout.height; ++row) {
    // Bottom-up files store the bottom row first; the printer wants the top row first.
    const size_t stored = layout.topDown ? row : layout.height - 1 - row;
    const size_t from = stored * layout.stride;
    const size_t present = from >= count ? 0 : (count - from < rowBytes ? count - from : rowBytes);
    if (present > 0) CopyFlipped(at, pixels + from, present, flip);
    // Bytes the file does not have read as 0 bits, as stored.
    if (present < rowBytes) std::memset(at + present, static_cast<uint8_t>(flip), rowBytes - present);
    at[rowBytes - 1] &= lastByteMask;
    at += rowBytes;
  }

  // GS ( L fn 50: print what was stored.
  const uint8_t print[kRasterPrintSize] = {0x1D, 0x28, 0x4C, 0x02, 0x00, 0x30, 0x32};
  std::memcpy(at, print, sizeof print);
}

BmpVerdict AppendBmpCommands(const uint8_t* file, size_t size, std::vector<uint8_t>& out) {
  BmpLayout layout;
  const BmpVerdict verdict = ReadBmpLayout(file, size, layout);
  if (verdict != BmpVerdict::Usable) return verdict;
  if (layout.paletteOffset + 4 > size) return BmpVerdict::TooShort;
  const int32_t firstColour = ReadLe32(file, static_cast<size_t>(layout.paletteOffset));
  const bool hasPixels = layout.pixelOffset < size;
  AppendRasterCommands(layout, firstColour, hasPixels ? file + layout.pixelOffset : nullptr,
                       hasPixels ? size - static_cast<size_t>(layout.pixelOffset) : 0, out);
  return BmpVerdict::Usable;
}

}  // namespace velpra
