// Port selection and the dispatch through which every command reaches the printer.
#pragma once
#include <cstdint>

namespace velpra {

constexpr int32_t kSendBufferSize = 8192;  // one write carries at most this many bytes

// The work of IniciaPorta: opens the port the name selects and probes the printer.
// Returns 1 when a port was opened and the printer answered, else 0.
int InitPort(const char* portName);
// Closes the active transport: 0 when it was connected, 3 when it was not.
int32_t ClosePort();
// Writes a run to the active transport; returns a transport code (0 success).
int32_t SendBytes(const uint8_t* bytes, int32_t count);
// Reads one reply byte within the receive window; returns a transport code.
int32_t ReceiveByte(uint8_t* target);

// Switches the three port logs: sets their mode and, when a folder is given, the folder.
void SetPortLogs(const char* folder, uint8_t mode);

}  // namespace velpra
