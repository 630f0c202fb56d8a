// The Ethernet (TCP port 9100) transport object.
#pragma once
#include <cstdint>

#include "velpra/log/log_channel.h"

namespace velpra {

struct EthernetPort {
  LogChannel portLog;
  LogMode portLogMode = 1;

  EthernetPort() = default;
  EthernetPort(const EthernetPort&) = delete;
  EthernetPort& operator=(const EthernetPort&) = delete;
  // The tear-down at unload: an open socket is closed.
  ~EthernetPort();
};

extern EthernetPort gEthernetPort;

}  // namespace velpra
