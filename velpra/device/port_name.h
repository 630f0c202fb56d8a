// Which port a name given to IniciaPorta selects.
#pragma once
#include <cstdint>

#include "velpra/transport/port_settings.h"

namespace velpra {

enum class PortKind { Serial, Usb, Ethernet };

struct PortChoice {
  bool refused = false;  // LPT names and names too short for an address: nothing is opened
  PortKind kind = PortKind::Serial;
  PortSettings settings;  // for Serial and Usb; an Ethernet name is itself the address
};

// "USB"/"usb" is the USB printer; "COM"/"com" and the at most two characters after it, read
// as atoi reads them, a COM port (0 selects USB again, so COMx is the USB printer) at the
// stored speed; "LPT"/"lpt" and names shorter than 8 characters are refused; anything else is
// taken as a printer's IPv4 address.
PortChoice ReadPortName(const char* name, int32_t storedSpeed);

}  // namespace velpra
