// The status functions: DLE EOT n requests and what their replies say.
#include "velpra/commands/commands.h"
#include "velpra/device/connection.h"
#include "velpra/transport/transport_codes.h"

namespace velpra {
namespace {

constexpr uint8_t kPrinterStatus = 1;  // DLE EOT 1: drawer sensor
constexpr uint8_t kOfflineStatus = 2;  // DLE EOT 2: cover
constexpr uint8_t kPaperStatus = 4;    // DLE EOT 4: roll paper sensor

constexpr int32_t kDrawerSensor = 0x04;
constexpr int32_t kCoverOpen = 0x04;
constexpr int32_t kPaperNearEnd = 0x0C;
constexpr int32_t kPaperEnd = 0x60;

PrinterState StateOf(int32_t offline, int32_t paper) {
  if (offline & kCoverOpen) return PrinterState::CoverOpen;
  if (paper & kPaperEnd) return PrinterState::PaperEnd;
  if (paper & kPaperNearEnd) return PrinterState::PaperNearEnd;
  return PrinterState::InOrder;
}

}  // namespace

int32_t QueryStatus(PrinterDevice& device, uint8_t n) {
  device.statusRequest[2] = n;
  int32_t reply = 0;
  if (SendBytes(device, device.statusRequest, sizeof device.statusRequest) == kTransportOk) {
    device.statusByte[0] = 0;
    device.statusByte[1] = 0;
    // A receive that failed is no reply, whatever its code: the code is not a status byte
    // (a time-out's 6 would read as an open cover).
    // A byte without the fixed bits every status reply carries (bits 1 and 4 set, 0 and 7
    // clear) is noise on the line, not a status: it would read as an open cover or a
    // paper end that the printer never reported.
    if (ReceiveByte(device, &device.statusByte[0]) == kTransportOk && (device.statusByte[0] & 0x93) == 0x12) {
      reply = device.statusByte[0];
    }
  }
  device.statusRequest[0] = 0x10;
  device.statusRequest[1] = 0x04;
  device.statusRequest[2] = kOfflineStatus;
  return reply;
}

PrinterState ReadStatus(PrinterDevice& device) {
  int32_t offline = QueryStatus(device, kOfflineStatus);
  int32_t paper = QueryStatus(device, kPaperStatus);
  if (offline <= 0 || paper <= 0) return PrinterState::NoReply;
  // A condition is confirmed by asking once more; one that cleared in between is not reported.
  if ((offline & kCoverOpen) || (paper & (kPaperEnd | kPaperNearEnd))) {
    offline = QueryStatus(device, kOfflineStatus);
    paper = QueryStatus(device, kPaperStatus);
    // A printer that stopped answering in between is not a printer in order.
    if (offline <= 0 || paper <= 0) return PrinterState::NoReply;
  }
  return StateOf(offline, paper);
}

bool DrawerSensorHigh(PrinterDevice& device) { return (QueryStatus(device, kPrinterStatus) & kDrawerSensor) != 0; }

void ReadExtendedStatus(PrinterDevice& device, uint8_t* block) {
  const int32_t paper = QueryStatus(device, kPaperStatus);
  const uint8_t noReply[5] = {0x80, 0x91, 0x90, 0x91, 0x40};
  for (int i = 0; i < 5; ++i) block[i] = noReply[i];
  if (paper > 0) {
    block[0] = 0x88;
    block[1] = (paper & kPaperEnd) ? 0x9D : 0x95;
    if (paper & kPaperNearEnd) block[1] = static_cast<uint8_t>(block[1] | 0x40);
  }
}

}  // namespace velpra
