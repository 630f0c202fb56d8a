// Port selection and the dispatch through which every command reaches the printer.
#pragma once
#include <cstdint>

#include "velpra/transport/port_settings.h"

namespace velpra {

constexpr int32_t kSendBufferSize = 8192;  // one write carries at most this many bytes

// The work of IniciaPorta: opens the port the name selects and probes the printer.
// Returns 1 when a port was opened and the printer answered, else 0.
int InitPort(const char* portName);
// Opens COM n (n > 0) or the USB printer (n == 0); returns a transport code. The flags
// point at the chosen transport before the open is tried.
int32_t OpenNumberedPort(const PortSettings& settings);
// Opens a TCP connection to port 9100 at a dotted-decimal IPv4 address.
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

// Switches the three port logs: sets their mode and, when a folder is given, the folder.
void SetPortLogs(const char* folder, uint8_t mode);

}  // namespace velpra
