// The one printer object of the library: command templates, the status reply buffer, the
// serial speed, the call log and the bar code settings. A plain record; the command
// routines and the exported functions use the global instance directly.
#pragma once
#include <cstdint>

#include "velpra/log/log_channel.h"

namespace velpra {

constexpr int kFormatBufferSize = 8196;

struct PrinterDevice {
  uint8_t cutCommand[4] = {0x1D, 0x56, 0x41, 0x00};  // GS V 65 0: feed and cut
  uint8_t statusRequest[3] = {0x10, 0x04, 0x02};     // DLE EOT n; n is 2 at rest
  uint8_t statusByte[2] = {0, 0};                     // the reply to a status request
  char baudText[13] = {};                             // serial speed as decimal text
  LogChannel callLog;
  char formatBuffer[kFormatBufferSize] = {};          // where call-log lines are composed
  int32_t callLogMode = 0;                            // low 8 bits are the LogMode
  int32_t barcodeHeight = 0;                          // GS h
  int32_t barcodeWidth = 0;                           // GS w, stored as the argument + 2
  int32_t hriPosition = 0;                            // GS H
};

// The library's global printer, built first among its globals (device/lifetime.cpp).
extern PrinterDevice gDevice;

inline LogMode CallLogMode() { return static_cast<LogMode>(gDevice.callLogMode & 0xFF); }

}  // namespace velpra
