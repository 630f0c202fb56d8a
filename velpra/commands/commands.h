// The work behind the printing and status functions. Each works on the global printer
// and reaches it only through SendBytes and ReceiveByte.
#pragma once
#include <cstdint>

#include "velpra/device/printer_device.h"

namespace velpra {

// Text and paper: these return 0 for success or a non-zero code.
int32_t PrintText(PrinterDevice& device, const char* text);
int32_t PrintFormatted(PrinterDevice& device, const char* text, int fontB, int noEffect, int underline,
                       int doubleWidth, int bold);
int32_t CutPaper(PrinterDevice& device);
// Raw pass-through: 1 or 0.
int32_t PassThrough(PrinterDevice& device, const uint8_t* bytes, int32_t count);

// Status.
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

// Tagged text: 0 for success or a non-zero code.
int32_t PrintTaggedText(PrinterDevice& device, const char* text);

}  // namespace velpra
