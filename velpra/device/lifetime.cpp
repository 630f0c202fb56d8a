// The library's global objects, in one translation unit so that their order is the order
// of definition: built first to last when the library is loaded, torn down last to first
// when it is unloaded (each transport's destructor is its registered tear-down).
#include "velpra/device/printer_device.h"
#include "velpra/transport/ethernet_port.h"
#include "velpra/transport/port_kind.h"
#include "velpra/transport/serial_port.h"
#include "velpra/transport/usb_port.h"

namespace velpra {

PrinterDevice gDevice;
SerialPort gSerialPort;
UsbPort gUsbPort;
EthernetPort gEthernetPort;

// Zero-initialised data: the serial transport is active until a port is opened.
uint8_t usbActive = 0;
uint8_t ethernetActive = 0;

}  // namespace velpra
