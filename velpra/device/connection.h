// The printer's connection: which port a name opens, the probe, and the active transport
// through which every command reaches the printer and every reply comes back.
#pragma once
#include <cstdint>

#include "velpra/device/port_name.h"
#include "velpra/transport/ethernet_port.h"
#include "velpra/transport/port_settings.h"
#include "velpra/transport/serial_port.h"
#include "velpra/transport/transport.h"
#include "velpra/transport/usb_port.h"

namespace velpra {

// The device's three transports, one of each kind, built and torn down with the library
// (device/lifetime.cpp). Opening one does not close another: each stays as it was until it is
// the active one again and is closed.
extern SerialPort gSerialPort;
extern UsbPort gUsbPort;
extern EthernetPort gEthernetPort;

// The work of IniciaPorta: opens the port the name selects and probes the printer.
// Returns 1 when a port was opened and the printer answered, else 0.
int InitPort(const char* portName);
// Opens COM n (n > 0) or the USB printer (n == 0); returns a transport code. The chosen
// transport becomes the active one before the open is tried, whatever its outcome.
int32_t OpenNumberedPort(const PortSettings& settings);
// Opens a TCP connection to port 9100 at a dotted-decimal IPv4 address; the network
// transport becomes the active one before the open is tried.
int32_t OpenNetworkPort(const char* address);
// Closes the active transport: 0 when it was connected, 3 when it was not.
int32_t ClosePort();
// Writes a run to the active transport; returns a transport code (0 success). A run longer
// than kSendBufferSize goes out as consecutive writes of at most that size, stopping at the
// first failure. A negative count, or no bytes behind a positive count, is refused with 7.
int32_t SendBytes(const uint8_t* bytes, int32_t count);
// Reads one reply byte within the receive window; returns a transport code. A null target
// gives 6 without reading.
int32_t ReceiveByte(uint8_t* target);

// The active transport: the serial one until a port is opened.
Transport& ActiveTransport();
PortKind ActivePortKind();
// Makes the transport of a kind the active one without opening it.
void MakeActive(PortKind kind);

// Switches the three port logs: sets their mode and, when a folder is given, the folder.
void SetPortLogs(const char* folder, uint8_t mode);

}  // namespace velpra
