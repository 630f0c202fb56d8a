// A text encoded as a QR Code and written as a 24-bit BMP picture, without a printer.
#pragma once

namespace velpra {

// Encodes `text` as it is (8-bit bytes, case kept, smallest version, level H) and writes
// the symbol to `path` as a top-down 24-bit BMP, 8 x 8 pixels a module, no margin. The file
// is opened only when the picture is complete; a failed write or close removes the short
// file. Returns 1 when the file was written whole, else 0.
int WriteQrBmpFile(const char* path, const char* text);

}  // namespace velpra
