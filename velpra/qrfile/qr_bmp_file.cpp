#include "velpra/qrfile/qr_bmp_file.h"

#include <qrencode.h>

#include <cstdio>
#include <memory>
#include <new>

#include "velpra/qrfile/bmp_picture.h"

namespace velpra {
namespace {

struct SymbolDeleter {
  void operator()(QRcode* symbol) const { QRcode_free(symbol); }
};

// Writes the header and the pixels; every write and the close are checked, so a full disk
// or a lost network share shows up as a failure.
bool WriteWholeFile(const char* path, const uint8_t* header, const uint8_t* pixels, size_t pixelBytes) {
  std::FILE* file = std::fopen(path, "wb");
  if (file == nullptr) return false;
  bool ok = std::fwrite(header, 1, kBmpHeaderBytes, file) == kBmpHeaderBytes &&
            std::fwrite(pixels, 1, pixelBytes, file) == pixelBytes;
  ok = std::fclose(file) == 0 && ok;
  // A short file would pass for a picture; it is removed so the caller finds none.
  if (!ok) std::remove(path);
  return ok;
}

}  // namespace

int WriteQrBmpFile(const char* path, const char* text) {
  if (path == nullptr || text == nullptr) return 0;
  const std::unique_ptr<QRcode, SymbolDeleter> symbol(QRcode_encodeString(text, 0, QR_ECLEVEL_H, QR_MODE_8, 1));
  if (!symbol) return 0;
  const size_t pixelBytes = BmpPixelBytes(symbol->width);
  const std::unique_ptr<uint8_t[]> pixels(new (std::nothrow) uint8_t[pixelBytes]);
  if (!pixels) return 0;
  FillBmpPixels(pixels.get(), symbol->data, symbol->width);
  uint8_t header[kBmpHeaderBytes];
  FillBmpHeader(header, symbol->width);
  return WriteWholeFile(path, header, pixels.get(), pixelBytes) ? 1 : 0;
}

}  // namespace velpra
