// The library's global objects, in one translation unit so that their order is the order
// of definition: built first to last when the library is loaded, torn down last to first
// when it is unloaded (each transport's destructor is its registered tear-down).
#include "velpra/device/connection.h"
#include "velpra/device/printer_device.h"

namespace velpra {

// Constant-initialised (no constructor runs), so it is valid before any object is built;
// its transport is the serial one until a port is opened.
PrinterDevice gDevice;
SerialPort gSerialPort;
UsbPort gUsbPort;
EthernetPort gEthernetPort;

}  // namespace velpra
