// The dispatch before the transports can open a device: no port can be opened, every
// write fails and every read finds nothing. Replaced by the transports' dispatch.
#include "velpra/transport/dispatch.h"

namespace velpra {

int InitPort(const char*) { return 0; }
int32_t ClosePort() { return 3; }
int32_t SendBytes(const uint8_t*, int32_t) { return 7; }
int32_t ReceiveByte(uint8_t*) { return 6; }

}  // namespace velpra
