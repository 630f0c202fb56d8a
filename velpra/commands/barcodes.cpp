// Bar codes and two-dimensional symbols: argument checks, the ready check, then the writes
// of barcode_builders, stopping at the first that fails.
#include <cstring>
#include <new>

#include "velpra/commands/barcode_builders.h"
#include "velpra/commands/commands.h"

namespace velpra {
namespace {

bool Within(int value, int low, int high) { return value >= low && value <= high; }

// True when every write went out; false at the first that failed, after which nothing more
// is sent, since the rest would print a symbol without the data or settings that failed.
bool SendWrites(PrinterDevice& device, const Writes& writes) {
  for (const std::vector<uint8_t>& run : writes) {
    if (!SendRun(device, run.data(), run.size())) return false;
  }
  return true;
}

template <typename Build>
SymbolResult BuildCheckAndSend(PrinterDevice& device, Build build) {
  Writes writes;
  try {
    writes = build();
  } catch (const std::bad_alloc&) {
    return SymbolResult::NotPrinted;
  }
  if (!CheckReady(device)) return SymbolResult::NotPrinted;
  return SendWrites(device, writes) ? SymbolResult::Printed : SymbolResult::NotPrinted;
}

uint8_t SymbologyByte(Symbology symbology) {
  switch (symbology) {
    case Symbology::UpcA:
      return kUpcA;
    case Symbology::UpcE:
      return kUpcE;
    case Symbology::Ean13:
      return kEan13;
    case Symbology::Ean8:
      return kEan8;
    case Symbology::Code39:
      return kCode39;
    case Symbology::Itf:
      return kItf;
    case Symbology::Codabar:
      return kCodabar;
    case Symbology::Code93:
      return kCode93;
    case Symbology::Code128:
      break;
  }
  return kCode128;
}

const uint8_t* Bytes(const char* text) { return reinterpret_cast<const uint8_t*>(text); }

}  // namespace

SymbolResult PrintBarcode(PrinterDevice& device, Symbology symbology, const char* data) {
  if (device.barcodeHeight == 0 || device.barcodeWidth == 0) return SymbolResult::Refused;
  const uint8_t m = SymbologyByte(symbology);
  const size_t length = std::strlen(data);
  // The count byte would carry only the low bits of a longer run, and the printer would take
  // the rest of the data for text.
  if (length > LongestLinearData(m)) return SymbolResult::Refused;
  return BuildCheckAndSend(device, [&] {
    return LinearBarcodeWrites(m, device.barcodeHeight, device.barcodeWidth, device.hriPosition, Bytes(data), length);
  });
}

SymbolResult PrintPdf417(PrinterDevice& device, int errorLevel, int rowHeight, int moduleWidth, int columns,
                         const char* data) {
  if (!Within(errorLevel, 0, 8) || !Within(rowHeight, 2, 8) || !Within(moduleWidth, 2, 8) || !Within(columns, 0, 48)) {
    return SymbolResult::Refused;
  }
  const size_t length = std::strlen(data);
  if (length > kLongestSymbolData) return SymbolResult::Refused;
  return BuildCheckAndSend(
      device, [&] { return Pdf417Writes(errorLevel, rowHeight, moduleWidth, columns, Bytes(data), length); });
}

SymbolResult PrintQrCode(PrinterDevice& device, int errorLevel, int moduleSize, int third, int fourth, int fifth,
                         const char* data) {
  if (!Within(errorLevel, 0, 3) || !Within(moduleSize, 1, 127) || !Within(third, 0, 1) || !Within(fourth, 1, 40) ||
      !Within(fifth, 0, 3)) {
    return SymbolResult::Refused;
  }
  // The printer's largest module is 16 dots.
  if (moduleSize > 16) moduleSize = 16;
  const size_t length = std::strlen(data);
  if (length > kLongestSymbolData) return SymbolResult::Refused;
  return BuildCheckAndSend(device, [&] { return QrCodeWrites(errorLevel, moduleSize, Bytes(data), length); });
}

}  // namespace velpra
