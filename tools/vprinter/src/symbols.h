// Bar codes and two-dimensional symbols as module matrices, from libzint and libqrencode,
// with the printer's own rules for what data each symbology takes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vprinter {

struct ModuleMatrix {
  int width = 0;                      // modules across
  int rows = 0;                       // rows of modules
  std::vector<std::uint8_t> modules;  // rows * width, 1 = dark
  bool twoWidths = false;             // narrow and wide elements (CODE39, ITF, CODABAR)
  std::string hri;                    // human-readable text
  std::string name;                   // symbology name for notes
  std::string error;                  // why nothing is printed; empty on success
  int version = 0;                    // QR Code version

  bool at(int row, int col) const { return modules[std::size_t(row) * std::size_t(width) + std::size_t(col)] != 0; }
};

// A one-dimensional bar code of GS k symbology m (0 to 6 or 65 to 73).
ModuleMatrix EncodeLinear(int m, const std::vector<std::uint8_t>& data);

// A QR Code, model 2, error level 0 to 3 (L, M, Q, H), version chosen from the data.
ModuleMatrix EncodeQr(const std::vector<std::uint8_t>& data, int level);

// A PDF417 symbol: columns 0 (automatic) to 30, rows 0 (automatic) or 3 to 90, error level
// 0 to 8 or -1 for automatic; truncated selects the compact form.
ModuleMatrix EncodePdf417(const std::vector<std::uint8_t>& data, int columns, int rows, int level, bool truncated);

}  // namespace vprinter
