// The thin layer between the command builders and the transports: the ready check and the
// write of runs longer than one write can carry.
#include "velpra/commands/commands.h"
#include "velpra/device/connection.h"
#include "velpra/transport/transport_codes.h"

namespace velpra {
namespace {
constexpr uint8_t kReadyReply = 0x12;  // DLE EOT 2 with only the two fixed bits set
}

bool CheckReady(PrinterDevice& device) {
  device.statusByte[0] = 0;
  device.statusByte[1] = 0;
  // Neither result matters: a failed write or read leaves the byte at 0, which is not ready.
  SendBytes(device.statusRequest, sizeof device.statusRequest);
  ReceiveByte(&device.statusByte[0]);
  return device.statusByte[0] == kReadyReply;
}

int32_t SendInChunks(const uint8_t* bytes, size_t count) {
  size_t sent = 0;
  do {
    const size_t piece = count - sent < static_cast<size_t>(kSendBufferSize) ? count - sent
                                                                              : static_cast<size_t>(kSendBufferSize);
    // A later piece would print without what the failed one carried, so the run ends there.
    if (SendBytes(bytes + sent, static_cast<int32_t>(piece)) != kTransportOk) return 0;
    sent += piece;
  } while (sent < count);
  return 1;
}

}  // namespace velpra
