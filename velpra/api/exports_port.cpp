// Ports, serial speed and logging.
#include <cstdio>

#include "velpra.h"
#include "velpra/api/call_frame.h"
#include "velpra/api/call_lock.h"
#include "velpra/device/connection.h"
#include "velpra/device/printer_device.h"
#include "velpra/transport/transport_codes.h"

using namespace velpra;

extern "C" {

int VELPRA_CALL IniciaPorta(const char* portName) {
  const CallLock callLock;
  LogCallName("IniciaPorta");
  const LoggedText t = ShowText(portName);
  LogCallArgs("HLI {\"%.*s\"}", t.length, t.text);
  return LogCallResult(InitPort(gDevice, OrEmpty(portName)) ? 1 : 0);
}

int VELPRA_CALL FechaPorta(void) {
  const CallLock callLock;
  LogCallName("FechaPorta");
  // ClosePort answers with a transport code, not a bool; kTransportOk alone becomes 1 and any
  // other code 0.
  return LogCallResult(ClosePort(gDevice) == kTransportOk ? 1 : 0);
}

// Stores the speed for the next COM port opening; it writes no result line and returns
// the number of characters stored.
int VELPRA_CALL ConfiguraTaxaSerial(int bitsPerSecond) {
  const CallLock callLock;
  LogCallName("ConfiguraTaxaSerial");
  LogCallArgs("HLI {\"%d\"}", bitsPerSecond);
  // The result is the length of the decimal text, not a success flag: 9600 returns 4 and 115200
  // returns 6.
  return std::snprintf(gDevice.baudText, sizeof gDevice.baudText, "%ld", static_cast<long>(bitsPerSecond));
}

int VELPRA_CALL Habilita_Log(int mode, const char* folder) {
  const CallLock callLock;
  // This line and the argument line go out under the mode and folder still in force; the version
  // and result lines below already use the new ones.
  WriteLine(gCallLog.channel, "HLI Log", CallLogMode());
  const LoggedText t = ShowText(folder);
  LogCallArgs("HLI {\"%d\", \"%.*s\"}", mode, t.length, t.text);
  // Stored whole, though only the low 8 bits count: 257 acts as mode 1 here and in SetPortLogs.
  gCallLog.mode = mode;
  // A null or empty folder means the current directory, for the call log and the port logs alike.
  const char* useFolder = folder == nullptr || folder[0] == '\0' ? "./" : folder;
  SetFolder(gCallLog.channel, useFolder);
  SetPortLogs(useFolder, static_cast<uint8_t>(mode & 0xFF));
  std::snprintf(gCallLog.line, sizeof gCallLog.line, "LIB VERSION: %02d %02d %02d", 1, 1, 0);
  WriteLine(gCallLog.channel, gCallLog.line, CallLogMode());
  return LogCallResult(1);
}

}  // extern "C"
