/*
 * Assigns default-made values over the library's globals, and closes its ports in a separate step.
 * ResetLogState changes just the log and log mode of a port, so a test that opened one needs
 * ClosePorts as well.
 */
#include "tests/support/library_state.h"

#include "velpra/api/call_frame.h"
#include "velpra/device/connection.h"
#include "velpra/device/printer_device.h"
#include "velpra/transport/ethernet_port.h"
#include "velpra/transport/serial_port.h"
#include "velpra/transport/usb_port.h"

namespace velpra::testing {

void ResetLogState() {
  gDevice = PrinterDevice{};
  gCallLog = CallLog{};
  gSerialPort.portLog = LogChannel{};
  gSerialPort.portLogMode = 1;
  gUsbPort.portLog = LogChannel{};
  gUsbPort.portLogMode = 1;
  gEthernetPort.portLog = LogChannel{};
  gEthernetPort.portLogMode = 1;
}

void ClosePorts() {
  Disconnect(gSerialPort);
  Disconnect(gUsbPort);
  Disconnect(gEthernetPort);
  MakeActive(gDevice, PortKind::Serial);
}

}  // namespace velpra::testing
