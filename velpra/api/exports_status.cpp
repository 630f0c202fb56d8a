// Status queries.
#include "velpra.h"
#include "velpra/api/call_frame.h"
#include "velpra/api/call_lock.h"
#include "velpra/commands/commands.h"

using namespace velpra;

namespace {

constexpr int32_t kExtendedBlockSize = 5;

// Le_Status's codes.
int StatusCode(PrinterState state) {
  switch (state) {
    case PrinterState::InOrder:
      return 24;
    case PrinterState::CoverOpen:
      return 9;
    case PrinterState::PaperEnd:
      return 32;
    case PrinterState::PaperNearEnd:
      return 5;
    case PrinterState::NoReply:
      break;
  }
  return 0;
}

}  // namespace

extern "C" {

int VELPRA_CALL Le_Status(void) {
  const CallLock callLock;
  LogCallName("Le_Status");
  return LogCallResult(StatusCode(ReadStatus(gDevice)));
}

int VELPRA_CALL Le_Status_Gaveta(void) {
  const CallLock callLock;
  LogCallName("Le_Status_Gaveta");
  return LogCallResult(DrawerSensorHigh(gDevice) ? 2 : 1);
}

// The buffer is logged as it was handed in, before it is filled, and never past its five
// bytes. A null buffer cannot be filled: the result is still 0, as for every reply.
int VELPRA_CALL LeituraStatusEstendido(char* buffer) {
  const CallLock callLock;
  LogCallName("LeituraStatusEstendido");
  const LoggedText t = ShowText(buffer, kExtendedBlockSize);
  LogCallArgs("HLI {\"%.*s\"}", t.length, t.text);
  if (buffer == nullptr) return LogCallResult(0);
  ReadExtendedStatus(gDevice, reinterpret_cast<uint8_t*>(buffer));
  return LogCallResult(0);
}

}  // extern "C"
