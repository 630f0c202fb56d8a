// The work behind the printing and status functions. Each is handed the printer and reaches
// it only through the device's SendBytes and ReceiveByte. A routine that prints reports
// whether the printer took all of it (true) or not; only the exported functions turn what
// these routines report into the numbers they return.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "velpra/device/printer_device.h"

namespace velpra {

// The ready check made before printing: DLE EOT 2 must bring back exactly 0x12. A failed
// write or a missing reply leaves the status byte at 0, which is not ready.
bool CheckReady(PrinterDevice& device);
// Sends a run of any length (the device splits it into writes): true when every write went
// out; false at the first failed one, after which nothing more of the run is sent.
bool SendRun(PrinterDevice& device, const uint8_t* bytes, size_t count);

// Text and paper.
bool PrintText(PrinterDevice& device, const char* text);
bool PrintFormatted(PrinterDevice& device, const char* text, int fontB, int noEffect, int underline, int doubleWidth,
                    int bold);
bool CutPaper(PrinterDevice& device);
// Raw pass-through. A negative count sends nothing and is not done.
bool PassThrough(PrinterDevice& device, const uint8_t* bytes, int32_t count);

// One status request DLE EOT n: the reply byte, or 0 when the request could not be sent or
// no reply came. The request template is back at DLE EOT 2 afterwards.
int32_t QueryStatus(PrinterDevice& device, uint8_t n);
// What the cover and paper replies say, each condition confirmed by a second pass.
enum class PrinterState { NoReply, InOrder, CoverOpen, PaperEnd, PaperNearEnd };
PrinterState ReadStatus(PrinterDevice& device);
// True when DLE EOT 1 reports the drawer sensor high; false also when no reply came.
bool DrawerSensorHigh(PrinterDevice& device);
// Fills the 5-byte extended block from the paper sensor reply (a fixed block without one).
void ReadExtendedStatus(PrinterDevice& device, uint8_t* block);

// Bar codes: refused is an argument out of range, too much data or missing settings, with
// nothing sent.
enum class SymbolResult { Printed, NotPrinted, Refused };
enum class Symbology { UpcA, UpcE, Ean13, Ean8, Code39, Itf, Codabar, Code93, Code128 };
// Stores the settings whether or not they are in range; true when all of them are.
bool ConfigureBarcodes(PrinterDevice& device, int height, int width, int position, int fourth, int fifth);
SymbolResult PrintBarcode(PrinterDevice& device, Symbology symbology, const char* data);
SymbolResult PrintPdf417(PrinterDevice& device, int errorLevel, int rowHeight, int moduleWidth, int columns,
                         const char* data);
SymbolResult PrintQrCode(PrinterDevice& device, int errorLevel, int moduleSize, int third, int fourth, int fifth,
                         const char* data);

// Images.
bool PrintBmpSpecial(PrinterDevice& device, const char* bmpPath);
// The command bytes of a BMP file for a caller that collects output: appends the whole
// store-and-print sequence to `out` and returns true, or appends nothing and returns false
// when the file cannot be opened or is refused. Nothing is sent.
bool AppendBmpFileCommands(const char* path, std::vector<uint8_t>& out);

}  // namespace velpra
