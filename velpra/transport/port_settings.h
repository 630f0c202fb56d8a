// The settings IniciaPorta hands to the serial or the USB transport.
#pragma once
#include <cstdint>

namespace velpra {

struct PortSettings {
  int16_t portNumber = 0;  // COM port number; 0 selects the USB transport
  int32_t baudRate = 0;    // bits per second
  char16_t parity = u'n';  // parity letter, compared as a 16-bit value
  int16_t dataBits = 8;
  int16_t stopBits = 1;
};

}  // namespace velpra
