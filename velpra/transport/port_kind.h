// The active transport, held as two flags; they are never both set and usbActive is
// tested first.
#pragma once
#include <cstdint>

namespace velpra {

enum class PortKind { Serial, Usb, Ethernet };

extern uint8_t usbActive;
extern uint8_t ethernetActive;

inline PortKind ActivePortKind() {
  if (usbActive) return PortKind::Usb;
  if (ethernetActive) return PortKind::Ethernet;
  return PortKind::Serial;
}

}  // namespace velpra
