// Status queries.
#include "velpra.h"
#include "velpra/api/call_frame.h"
#include "velpra/api/call_lock.h"
#include "velpra/commands/commands.h"

using namespace velpra;

namespace {
constexpr int32_t kExtendedBlockSize = 5;
}

extern "C" {

int VELPRA_CALL Le_Status(void) {
  const CallLock callLock;
  LogCallName("Le_Status");
  return LogCallResult(ReadStatus(gDevice));
}

int VELPRA_CALL Le_Status_Gaveta(void) {
  const CallLock callLock;
  LogCallName("Le_Status_Gaveta");
  return LogCallResult(ReadDrawerStatus(gDevice));
}

// The buffer is logged as it was handed in, before it is filled, and never past its five
// bytes. A null buffer cannot be filled: the result is still 0, as for every reply.
int VELPRA_CALL LeituraStatusEstendido(char* buffer) {
  const CallLock callLock;
  LogCallName("LeituraStatusEstendido");
  const LoggedText t = ShowText(buffer, kExtendedBlockSize);
  LogCallArgs("HLI {\"%.*s\"}", t.length, t.text);
  if (buffer == nullptr) return LogCallResult(0);
  return LogCallResult(ReadExtendedStatus(gDevice, reinterpret_cast<uint8_t*>(buffer)));
}

}  // extern "C"
