// The USB transport object.
#pragma once
#include <cstdint>

#include "velpra/log/log_channel.h"

namespace velpra {

struct UsbPort {
  LogChannel portLog;
  LogMode portLogMode = 1;

  UsbPort() = default;
  UsbPort(const UsbPort&) = delete;
  UsbPort& operator=(const UsbPort&) = delete;
  // The tear-down at unload: the device handle and the two events are released.
  ~UsbPort();
};

extern UsbPort gUsbPort;

}  // namespace velpra
