// The one printer of the library: the transport its commands go through, the command
// templates, the status reply buffer, the serial speed and the bar code settings. Every
// command routine and every connection call is handed the record and reaches the printer
// only through it.
#pragma once
#include <cstdint>

#include "velpra/transport/transport.h"

namespace velpra {

struct PrinterDevice {
  Transport* transport = nullptr;                    // the active one; null: the serial one
  uint8_t cutCommand[4] = {0x1D, 0x56, 0x41, 0x00};  // GS V 65 0: feed and cut
  uint8_t statusRequest[3] = {0x10, 0x04, 0x02};     // DLE EOT n; n is 2 at rest
  uint8_t statusByte[2] = {0, 0};                    // the reply to a status request
  char baudText[13] = {};                            // serial speed as decimal text
  int32_t barcodeHeight = 0;                         // GS h
  int32_t barcodeWidth = 0;                          // GS w, stored as the argument + 2
  int32_t hriPosition = 0;                           // GS H
};

// The library's global printer (device/lifetime.cpp).
extern PrinterDevice gDevice;

}  // namespace velpra
