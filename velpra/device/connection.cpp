/*
 * Binds a printer record to one of three global transports and passes bytes through whichever is
 * bound. Opening points device.transport at the chosen port before trying it, so later sends,
 * reads and closes go to the last port chosen, even if its open failed. The record only borrows
 * that pointer, and null stands for the serial port.
 */
#include "velpra/device/connection.h"

#include <cstdlib>
#include <cstring>

#include "velpra/transport/transport_codes.h"

namespace velpra {
namespace {

// baudText read as atol does, bounded to its 13 characters and clamped to 32 bits.
int32_t StoredSpeed(const PrinterDevice& device) {
  // The extra byte stays zero, so strtoll stops even when all 13 characters are digits.
  char text[sizeof device.baudText + 1] = {};
  std::memcpy(text, device.baudText, sizeof device.baudText);
  const long long value = std::strtoll(text, nullptr, 10);
  // Thirteen digits fit in long long, so only this narrowing needs a limit: "9999999999999" gives
  // 2147483647.
  if (value > INT32_MAX) return INT32_MAX;
  if (value < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(value);
}

Transport& TransportOf(PortKind kind) {
  switch (kind) {
    case PortKind::Usb:
      return gUsbPort;
    case PortKind::Ethernet:
      return gEthernetPort;
    case PortKind::Serial:
      break;
  }
  return gSerialPort;
}

template <typename Port>
void SetPortLog(Port& port, const char* folder, uint8_t mode) {
  port.portLogMode = mode;
  // A null folder changes the mode alone. SetFolder also rotates the logs and empties the folder
  // if its probe fails, after which WriteLine drops entries.
  if (folder != nullptr) SetFolder(port.portLog, folder);
}

}  // namespace

bool InitPort(PrinterDevice& device, const char* portName) {
  const char* name = portName != nullptr ? portName : "";
  const PortChoice choice = ReadPortName(name, StoredSpeed(device));
  if (choice.refused) return false;
  const int32_t code =
      choice.kind == PortKind::Ethernet ? OpenNetworkPort(device, name) : OpenNumberedPort(device, choice.settings);
  if (code != kTransportOk) return false;

  // The probe: DLE EOT 2 must bring a reply. A port that opened stays open either way.
  if (SendBytes(device, device.statusRequest, sizeof device.statusRequest) != kTransportOk) return false;
  // Cleared so that an earlier reply cannot pass for this one; the result rests on the byte alone,
  // and zero counts as no reply.
  device.statusByte[0] = 0;
  device.statusByte[1] = 0;
  ReceiveByte(device, &device.statusByte[0]);
  return device.statusByte[0] != 0;
}

int32_t OpenNumberedPort(PrinterDevice& device, const PortSettings& settings) {
  // The serial and the USB transport count as one family: either being open refuses both.
  if (gSerialPort.IsOpen() || gUsbPort.IsOpen()) return kAlreadyConnected;
  // Comes after the refusal, so a refused call leaves the active transport unchanged.
  MakeActive(device, settings.portNumber == 0 ? PortKind::Usb : PortKind::Serial);
  return ActiveTransport(device).Open(PortRequest{settings, nullptr});
}

int32_t OpenNetworkPort(PrinterDevice& device, const char* address) {
  if (gEthernetPort.IsOpen()) return kAlreadyConnected;
  MakeActive(device, PortKind::Ethernet);
  return ActiveTransport(device).Open(PortRequest{PortSettings{}, address});
}

int32_t ClosePort(PrinterDevice& device) {
  Transport& active = ActiveTransport(device);
  if (!active.IsOpen()) return kNotConnected;
  active.Close();
  return kTransportOk;
}

int32_t SendBytes(PrinterDevice& device, const uint8_t* bytes, size_t count) {
  if (bytes == nullptr && count > 0) return kWriteFailed;
  static const uint8_t kNothing = 0;
  Transport& transport = ActiveTransport(device);
  // The loop below would make no Write call for an empty run; kNothing keeps the pointer non-null.
  if (count == 0) return transport.Write(bytes != nullptr ? bytes : &kNothing, 0);
  constexpr size_t kPiece = static_cast<size_t>(kSendBufferSize);
  for (size_t offset = 0; offset < count; offset += kPiece) {
    // With count = 2 * kPiece + 5, the pieces are kPiece, kPiece and 5.
    const size_t piece = count - offset < kPiece ? count - offset : kPiece;
    const int32_t code = transport.Write(bytes + offset, static_cast<int32_t>(piece));
    if (code != kTransportOk) return code;
  }
  return kTransportOk;
}

int32_t ReceiveByte(PrinterDevice& device, uint8_t* target) {
  if (target == nullptr) return kShortTransfer;
  return ActiveTransport(device).ReadByte(target);
}

Transport& ActiveTransport(const PrinterDevice& device) {
  return device.transport != nullptr ? *device.transport : gSerialPort;
}

PortKind ActivePortKind(const PrinterDevice& device) {
  // Comparing addresses is enough because each kind has a single global object.
  const Transport* active = &ActiveTransport(device);
  if (active == &gUsbPort) return PortKind::Usb;
  if (active == &gEthernetPort) return PortKind::Ethernet;
  return PortKind::Serial;
}

void MakeActive(PrinterDevice& device, PortKind kind) { device.transport = &TransportOf(kind); }

void SetPortLogs(const char* folder, uint8_t mode) {
  SetPortLog(gUsbPort, folder, mode);
  SetPortLog(gEthernetPort, folder, mode);
  SetPortLog(gSerialPort, folder, mode);
}

}  // namespace velpra
