// Placeholder until the QR Code encoder is linked in: writes nothing and reports failure.
#include "velpra/qrfile/qr_bmp_file.h"

namespace velpra {

int WriteQrBmpFile(const char*, const char*) { return 0; }

}  // namespace velpra
