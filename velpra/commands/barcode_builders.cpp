/*
 * Turns symbol settings and data into printer command bytes, copying the data so the result
 * outlives the caller's buffer. A count and the data it announces sit in separate, neighbouring
 * runs, so their order must hold. Lengths are not checked here.
 */
#include "velpra/commands/barcode_builders.h"

namespace velpra {
namespace {

// Higher bits are dropped silently: 256 becomes 0.
uint8_t Low(int64_t value) { return static_cast<uint8_t>(value & 0xFF); }

std::vector<uint8_t> Data(const uint8_t* data, size_t length) { return std::vector<uint8_t>(data, data + length); }

// GS ( k with a store command's count: the data and the three bytes cn fn m.
std::vector<uint8_t> Store(uint8_t cn, size_t length) {
  // For 300 data bytes the count is 303, sent low byte first as 2F 01; above 65532 it would no
  // longer fit two bytes.
  const size_t count = length + 3;
  return {0x1D, 0x28, 0x6B, Low(static_cast<int64_t>(count)), Low(static_cast<int64_t>(count >> 8)), cn, 0x50, 0x30};
}

}  // namespace

size_t LongestLinearData(uint8_t m) {
  if (m == kCode128) return 253;
  if (m > 64) return 255;
  return SIZE_MAX;  // UPC-E carries no count: its data ends where the symbology ends it
}

Writes LinearBarcodeWrites(uint8_t m, int32_t height, int32_t width, int32_t hri, const uint8_t* data, size_t length) {
  Writes writes = {{0x1D, 0x68, Low(height)}, {0x1D, 0x77, Low(width)}, {0x1D, 0x48, Low(hri)}, {0x1D, 0x6B, m}};
  if (m == kCode128) {
    // The count includes {B, so 10 data bytes send 12 and 253 send 255, the most one byte holds.
    writes.push_back({Low(static_cast<int64_t>(length + 2)), '{', 'B'});
  } else if (m > 64) {
    writes.push_back({Low(static_cast<int64_t>(length))});
  }
  writes.push_back(Data(data, length));
  writes.push_back({0x0A});
  return writes;
}

Writes Pdf417Writes(int level, int rowHeight, int moduleWidth, int columns, const uint8_t* data, size_t length) {
  return {Store(0x30, length),
          Data(data, length),
          {0x1D, 0x28, 0x6B, 0x03, 0x00, 0x30, 0x41, Low(columns)},
          {0x1D, 0x28, 0x6B, 0x03, 0x00, 0x30, 0x43, Low(moduleWidth)},
          {0x1D, 0x28, 0x6B, 0x03, 0x00, 0x30, 0x44, Low(rowHeight)},
          {0x1D, 0x28, 0x6B, 0x04, 0x00, 0x30, 0x45, 0x30, Low(0x30 + level)},
          {0x1D, 0x28, 0x6B, 0x03, 0x00, 0x30, 0x51, 0x30}};
}

Writes QrCodeWrites(int level, int moduleSize, const uint8_t* data, size_t length) {
  // The last run's count of 3 ends at 0x30, leaving 0x0A outside the command as a line feed.
  return {{0x1D, 0x28, 0x6B, 0x04, 0x00, 0x31, 0x41, 0x32, 0x00},
          {0x1D, 0x28, 0x6B, 0x03, 0x00, 0x31, 0x43, Low(moduleSize)},
          {0x1D, 0x28, 0x6B, 0x03, 0x00, 0x31, 0x45, Low(0x30 + level)},
          Store(0x31, length),
          Data(data, length),
          {0x1D, 0x28, 0x6B, 0x03, 0x00, 0x31, 0x51, 0x30, 0x0A}};
}

}  // namespace velpra
