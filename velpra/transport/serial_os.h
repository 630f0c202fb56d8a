// The operating-system calls beneath the serial transport. serial_win32.cpp and
// serial_posix.cpp implement them for the two builds and tests link a scripted fake; each
// translates its system's errors into the outcomes below and nothing else.
#pragma once
#include <cstdint>
#include <string>

#include "velpra/transport/os_handle.h"

namespace velpra::serial_os {

enum class Parity : uint8_t { None, Even, Odd };

// The line settings the transport chose; every other setting of the line is fixed (see
// ApplyLineSettings).
struct LineSettings {
  int32_t baudRate = 0;
  uint8_t dataBits = 8;
  Parity parity = Parity::None;
  uint8_t stopBits = 1;
};

enum class OpenOutcome { Opened, NotFound, Failed };
enum class ModemOutcome { Read, NotSupported, Failed };
enum class IoOutcome {
  Completed,   // the transfer ended; the count tells how many bytes moved
  NoEvent,     // the completion event could not be created
  Failed,      // the transfer could not be started, or its result could not be fetched
  TimedOut,    // the wait ran out or failed; the transfer was cancelled and has ended
  EndedOddly,  // the wait ended in any other way; the transfer was cancelled and has ended
};

struct ModemLines {
  bool cts = false;
  bool dsr = false;
};

// Forms the device path of COM n (1..255) into `name`. Windows: "\\.\COMn". Linux: the
// entry "comN" of the folder named by VELPRA_SERIAL_DIR when that is set, else
// /dev/ttyS(n-1).
void FormDeviceName(int port, std::string& name);
// Opens the device for reading and writing, for this process alone.
OpenOutcome Open(const char* deviceName, OsHandle& handle);
// Asks the driver for input and output buffers of these sizes.
bool SetBufferSizes(OsHandle handle, uint32_t inputBytes, uint32_t outputBytes);
// Starts from the driver's current settings, applies `line` and the fixed rest: binary,
// output held while DSR is off, DTR handshake, RTS off, abort on line errors, no XON/XOFF.
bool ApplyLineSettings(OsHandle handle, const LineSettings& line);
// Reads the driver's time-outs, sets the longest gap between received bytes, applies them.
bool ApplyReadIntervalTimeout(OsHandle handle, uint32_t milliseconds);
// Drops what was received and not read yet, and ends any transfer still pending. Windows
// also clears the output buffer, which holds nothing by then: a write there ends only once
// the driver has sent it. On Linux, and on Windows under Wine, a write's bytes may still be
// queued when it ends, and they are the receipt: only input is dropped.
void Purge(OsHandle handle);
// Lets the bytes of earlier writes leave the port before it is closed, waiting at most
// msPerByte for each byte still queued plus `graceMs`; past that the rest is dropped.
// Windows has nothing queued (see Purge) and returns at once.
void FinishOutput(OsHandle handle, int32_t msPerByte, uint32_t graceMs);
// Reads and clears the driver's pending line errors; true when any error was pending.
bool ClearLineErrors(OsHandle handle);
// Sets the events the port reports (received character, CTS, DSR, RLSD).
bool SetEventMask(OsHandle handle);
// Reads CTS and DSR. NotSupported: the device has no modem-control lines at all.
ModemOutcome ReadModemLines(OsHandle handle, ModemLines& lines);
// Writes `count` bytes, waiting at most `allowanceMs` for the transfer to end: for the bytes
// to have left the driver, not merely been taken by it. A write that runs out is cancelled
// and what it had not sent yet is dropped (TimedOut).
IoOutcome Write(OsHandle handle, const uint8_t* bytes, int32_t count, uint32_t allowanceMs, int32_t& written);
// Reads one byte into `target`, waiting at most `waitMs` for it.
IoOutcome ReadOne(OsHandle handle, uint8_t* target, uint32_t waitMs, int32_t& got);
void Close(OsHandle handle);

}  // namespace velpra::serial_os
