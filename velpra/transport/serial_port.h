// The serial (COM) transport object.
#pragma once
#include <cstdint>

#include "velpra/log/log_channel.h"

namespace velpra {

struct SerialPort {
  LogChannel portLog;
  LogMode portLogMode = 1;

  SerialPort() = default;
  SerialPort(const SerialPort&) = delete;
  SerialPort& operator=(const SerialPort&) = delete;
  // The tear-down at unload: an open port is purged and closed.
  ~SerialPort();
};

extern SerialPort gSerialPort;

}  // namespace velpra
