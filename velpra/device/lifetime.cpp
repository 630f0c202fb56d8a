// The library's global objects, in one translation unit so that their order is the order
// of definition: built first to last when the library is loaded, torn down last to first
// when it is unloaded (each transport's destructor is its registered tear-down).
#include "velpra/device/connection.h"
#include "velpra/device/printer_device.h"

namespace velpra {

PrinterDevice gDevice;
SerialPort gSerialPort;
UsbPort gUsbPort;
EthernetPort gEthernetPort;

// An address, so constant-initialised: the serial transport is active until a port is opened.
Transport* gActiveTransport = &gSerialPort;

}  // namespace velpra
