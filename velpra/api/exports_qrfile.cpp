// QR Code into a BMP file.
#include "velpra.h"
#include "velpra/api/call_frame.h"
#include "velpra/api/call_lock.h"
#include "velpra/qrfile/qr_bmp_file.h"

using namespace velpra;

extern "C" int VELPRA_CALL GerarQRCodeArquivo(const char* bmpPath, const char* data) {
  const CallLock callLock;
  LogCallName("GerarQRCodeArquivo");
  const LoggedText p = ShowText(bmpPath), d = ShowText(data);
  LogCallArgs("HLI {\"%.*s\", \"%.*s\"}", p.length, p.text, d.length, d.text);
  // A null is refused here, after being logged, not replaced by an empty text as in the printing
  // exports. Otherwise WriteQrBmpFile's own number is returned unchanged.
  if (bmpPath == nullptr || data == nullptr) return LogCallResult(0);
  return LogCallResult(WriteQrBmpFile(bmpPath, data));
}
