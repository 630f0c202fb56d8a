// The serial seam of a machine without serial ports, for a program that embeds the engine
// with no device of its own (the command-line tool's preview): every port is missing, and
// a call on a port that never opened fails.
#include <string>

#include "velpra/transport/serial_os.h"

namespace velpra::serial_os {

void FormDeviceName(int port, std::string& name) { name = "COM" + std::to_string(port); }
OpenOutcome Open(const char*, OsHandle&) { return OpenOutcome::NotFound; }
bool SetBufferSizes(OsHandle, uint32_t, uint32_t) { return false; }
bool ApplyLineSettings(OsHandle, const LineSettings&) { return false; }
bool ApplyReadIntervalTimeout(OsHandle, uint32_t) { return false; }
void Purge(OsHandle) {}
void FinishOutput(OsHandle, int32_t, uint32_t) {}
bool ClearLineErrors(OsHandle) { return false; }
bool SetEventMask(OsHandle) { return false; }
ModemOutcome ReadModemLines(OsHandle, ModemLines&) { return ModemOutcome::Failed; }
IoOutcome Write(OsHandle, const uint8_t*, int32_t, uint32_t, int32_t& written) {
  written = 0;
  return IoOutcome::Failed;
}
IoOutcome ReadOne(OsHandle, uint8_t*, uint32_t, int32_t& got) {
  got = 0;
  return IoOutcome::Failed;
}
void Close(OsHandle) {}

}  // namespace velpra::serial_os
