// Work routines whose printer command sequences are not built yet. Until they are, each
// gives the result its function gives when no printer answers: nothing is sent.
#include "velpra/commands/commands.h"

namespace velpra {

int32_t PrintText(PrinterDevice&, const char*) { return 1; }
int32_t PrintFormatted(PrinterDevice&, const char*, int, int, int, int, int) { return 1; }
int32_t CutPaper(PrinterDevice&) { return 1; }
int32_t PassThrough(PrinterDevice&, const uint8_t*, int32_t) { return 0; }

int32_t ReadStatus(PrinterDevice&) { return 0; }
int32_t ReadDrawerStatus(PrinterDevice&) { return 1; }
int32_t ReadExtendedStatus(PrinterDevice&, uint8_t* block) {
  // The block a printer without a reply yields.
  const uint8_t noReply[5] = {0x80, 0x91, 0x90, 0x91, 0x40};
  for (int i = 0; i < 5; ++i) block[i] = noReply[i];
  return 0;
}

int32_t PrintBarcode(PrinterDevice& device, Symbology, const char*) {
  return device.barcodeHeight == 0 || device.barcodeWidth == 0 ? -2 : 0;
}
int32_t PrintPdf417(PrinterDevice&, int, int, int, int, const char*) { return 0; }
int32_t PrintQrCode(PrinterDevice&, int, int, int, int, int, const char*) { return 0; }

}  // namespace velpra
