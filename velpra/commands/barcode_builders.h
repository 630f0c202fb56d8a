// The writes of the bar code and two-dimensional symbol functions, built without sending
// anything. Each inner run is one write to the printer, in order.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace velpra {

using Writes = std::vector<std::vector<uint8_t>>;

// The GS k symbology byte of each one-dimensional export. Values above 64 take a length
// byte before the data; 73 (CODE128) takes the length + 2 and {B instead.
constexpr uint8_t kUpcA = 65, kUpcE = 1, kEan13 = 67, kEan8 = 68, kCode39 = 69, kItf = 70, kCodabar = 71, kCode93 = 72,
                  kCode128 = 73;

// The longest data each form's count can describe: one length byte (CODE128 counts its two
// code-set bytes too), and a two-byte count that includes three bytes of the store command.
size_t LongestLinearData(uint8_t m);
constexpr size_t kLongestSymbolData = 65532;

// GS h, GS w, GS H, GS k m, the count (if any), the data, LF. The settings go out as their
// low bytes. The caller has checked the data's length against LongestLinearData.
Writes LinearBarcodeWrites(uint8_t m, int32_t height, int32_t width, int32_t hri, const uint8_t* data, size_t length);
// Store, data, columns, module width, row height, error level, print. Arguments in range.
Writes Pdf417Writes(int level, int rowHeight, int moduleWidth, int columns, const uint8_t* data, size_t length);
// Model 2, module size, error level, store, data, print and line feed. Arguments in range.
Writes QrCodeWrites(int level, int moduleSize, const uint8_t* data, size_t length);

}  // namespace velpra
