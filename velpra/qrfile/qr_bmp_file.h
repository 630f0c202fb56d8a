// A text encoded as a QR Code and written as a 24-bit BMP picture, without a printer.
#pragma once

namespace velpra {

// Returns 1 when the file was written whole, else 0.
int WriteQrBmpFile(const char* path, const char* text);

}  // namespace velpra
