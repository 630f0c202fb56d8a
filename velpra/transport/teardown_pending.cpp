// Tear-downs of the transport objects. The transports hold no device yet, so there is
// nothing to release; each transport replaces its own when it gains a port.
#include "velpra/transport/ethernet_port.h"
#include "velpra/transport/serial_port.h"
#include "velpra/transport/usb_port.h"

namespace velpra {

SerialPort::~SerialPort() = default;
UsbPort::~UsbPort() = default;
EthernetPort::~EthernetPort() = default;

}  // namespace velpra
