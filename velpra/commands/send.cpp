// The thin layer between the command builders and the device: the ready check and the send
// of a whole run.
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
  SendBytes(device, device.statusRequest, sizeof device.statusRequest);
  ReceiveByte(device, &device.statusByte[0]);
  return device.statusByte[0] == kReadyReply;
}

bool SendRun(PrinterDevice& device, const uint8_t* bytes, size_t count) {
  return SendBytes(device, bytes, count) == kTransportOk;
}

}  // namespace velpra
