// The printer's connection: which port a name opens, the probe, and the device's active
// transport, through which every command reaches the printer and every reply comes back.
#pragma once
#include <cstddef>
#include <cstdint>

#include "velpra/device/port_name.h"
#include "velpra/device/printer_device.h"
#include "velpra/transport/ethernet_port.h"
#include "velpra/transport/port_settings.h"
#include "velpra/transport/serial_port.h"
#include "velpra/transport/transport.h"
#include "velpra/transport/usb_port.h"

namespace velpra {

// The library's three transports, one of each kind, built and torn down with the library
// (device/lifetime.cpp). Opening one does not close another: each stays as it was until it is
// the device's active one again and is closed.
extern SerialPort gSerialPort;
extern UsbPort gUsbPort;
extern EthernetPort gEthernetPort;

// The work of IniciaPorta: opens the port the name selects, at the device's stored serial
// speed, and probes the printer. True when a port was opened and the printer answered.
bool InitPort(PrinterDevice& device, const char* portName);
// Opens COM n (n > 0) or the USB printer (n == 0); returns a transport code. The chosen
// transport becomes the device's active one before the open is tried, whatever its outcome.
int32_t OpenNumberedPort(PrinterDevice& device, const PortSettings& settings);
// Opens a TCP connection to port 9100 at a dotted-decimal IPv4 address; the network
// transport becomes the active one before the open is tried.
int32_t OpenNetworkPort(PrinterDevice& device, const char* address);
// Closes the active transport: 0 when it was connected, 3 when it was not.
int32_t ClosePort(PrinterDevice& device);
// Writes a run of any length to the active transport; returns a transport code (0 success).
// A run longer than kSendBufferSize goes out in order as consecutive writes of at most that
// size, stopping at the first failure, since a later piece would print without what the
// failed one carried. An empty run is one write of zero bytes. No bytes behind a positive
// count is refused with 7.
int32_t SendBytes(PrinterDevice& device, const uint8_t* bytes, size_t count);
// Reads one reply byte within the receive window; returns a transport code. A null target
// gives 6 without reading.
int32_t ReceiveByte(PrinterDevice& device, uint8_t* target);

// The device's active transport: the serial one until a port is opened.
Transport& ActiveTransport(const PrinterDevice& device);
PortKind ActivePortKind(const PrinterDevice& device);
// Makes the transport of a kind the device's active one without opening it.
void MakeActive(PrinterDevice& device, PortKind kind);

// Switches the three port logs: sets their mode and, when a folder is given, the folder.
void SetPortLogs(const char* folder, uint8_t mode);

}  // namespace velpra
