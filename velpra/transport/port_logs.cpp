/*
 * Gives the USB, Ethernet and serial transports one common log mode and, when a folder is passed,
 * one common log folder.
 */
#include "velpra/transport/dispatch.h"
#include "velpra/transport/ethernet_port.h"
#include "velpra/transport/serial_port.h"
#include "velpra/transport/usb_port.h"

namespace velpra {

void SetPortLogs(const char* folder, uint8_t mode) {
  gUsbPort.portLogMode = mode;
  // A null folder changes the mode alone.
  if (folder != nullptr) SetFolder(gUsbPort.portLog, folder);
  gEthernetPort.portLogMode = mode;
  if (folder != nullptr) SetFolder(gEthernetPort.portLog, folder);
  gSerialPort.portLogMode = mode;
  if (folder != nullptr) SetFolder(gSerialPort.portLog, folder);
}

}  // namespace velpra
