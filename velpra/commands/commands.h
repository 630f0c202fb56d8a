// The work behind the printing and status functions. Each works on the global printer
// and reaches it only through SendBytes and ReceiveByte.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "velpra/device/printer_device.h"

namespace velpra {

// The ready check made before printing: DLE EOT 2 must bring back exactly 0x12. A failed
// write or a missing reply leaves the status byte at 0, which is not ready.
bool CheckReady(PrinterDevice& device);
// Writes a run of any length in writes of at most 8,192 bytes, in order. Returns 1 when
// every write succeeded; 0 at the first failed write, after which nothing more is sent.
// An empty run is one write of zero bytes.
int32_t SendInChunks(const uint8_t* bytes, size_t count);

// Text and paper: these return 0 for success or a non-zero code.
int32_t PrintText(PrinterDevice& device, const char* text);
int32_t PrintFormatted(PrinterDevice& device, const char* text, int fontB, int noEffect, int underline,
                       int doubleWidth, int bold);
int32_t CutPaper(PrinterDevice& device);
// Raw pass-through: 1 or 0. A negative count sends nothing and gives 0.
int32_t PassThrough(PrinterDevice& device, const uint8_t* bytes, int32_t count);

// One status request DLE EOT n: the reply byte, or 0 when the request could not be sent or
// no reply came. The request template is back at DLE EOT 2 afterwards.
int32_t QueryStatus(PrinterDevice& device, uint8_t n);
// Status: 24, 9, 32, 5 or 0; the drawer 2 or 1; the extended block always 0.
int32_t ReadStatus(PrinterDevice& device);
int32_t ReadDrawerStatus(PrinterDevice& device);
int32_t ReadExtendedStatus(PrinterDevice& device, uint8_t* block);

// Bar codes: 1, 0, or -2 for an argument out of range or missing settings.
enum class Symbology { UpcA, UpcE, Ean13, Ean8, Code39, Itf, Codabar, Code93, Code128 };
int32_t ConfigureBarcodes(PrinterDevice& device, int height, int width, int position, int fourth,
                          int fifth);
int32_t PrintBarcode(PrinterDevice& device, Symbology symbology, const char* data);
int32_t PrintPdf417(PrinterDevice& device, int errorLevel, int rowHeight, int moduleWidth, int columns,
                    const char* data);
int32_t PrintQrCode(PrinterDevice& device, int errorLevel, int moduleSize, int third, int fourth,
                    int fifth, const char* data);

// Images: 1 or 0.
int32_t PrintBmpSpecial(PrinterDevice& device, const char* bmpPath);
// The command bytes of a BMP file for a caller that collects output: appends the whole
// store-and-print sequence to `out` and returns true, or appends nothing and returns false
// when the file cannot be opened or is refused. Nothing is sent.
bool AppendBmpFileCommands(const char* path, std::vector<uint8_t>& out);

}  // namespace velpra
