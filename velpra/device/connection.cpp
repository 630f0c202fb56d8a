#include "velpra/device/connection.h"

#include <cstdlib>
#include <cstring>

#include "velpra/device/printer_device.h"
#include "velpra/transport/transport_codes.h"

namespace velpra {

// Defined with the other global objects (device/lifetime.cpp): constant-initialised to the
// serial transport, so it is valid before any object is built.
extern Transport* gActiveTransport;

namespace {

// baudText read as atol does, bounded to its 13 characters and clamped to 32 bits.
int32_t StoredSpeed() {
  char text[sizeof gDevice.baudText + 1] = {};
  std::memcpy(text, gDevice.baudText, sizeof gDevice.baudText);
  const long long value = std::strtoll(text, nullptr, 10);
  if (value > INT32_MAX) return INT32_MAX;
  if (value < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(value);
}

Transport& TransportOf(PortKind kind) {
  switch (kind) {
    case PortKind::Usb: return gUsbPort;
    case PortKind::Ethernet: return gEthernetPort;
    case PortKind::Serial: break;
  }
  return gSerialPort;
}

template <typename Port>
void SetPortLog(Port& port, const char* folder, uint8_t mode) {
  port.portLogMode = mode;
  if (folder != nullptr) SetFolder(port.portLog, folder);
}

}  // namespace

int InitPort(const char* portName) {
  const char* name = portName != nullptr ? portName : "";
  const PortChoice choice = ReadPortName(name, StoredSpeed());
  if (choice.refused) return 0;
  const int32_t code =
      choice.kind == PortKind::Ethernet ? OpenNetworkPort(name) : OpenNumberedPort(choice.settings);
  if (code != kTransportOk) return 0;

  // The probe: DLE EOT 2 must bring a reply. A port that opened stays open either way.
  if (SendBytes(gDevice.statusRequest, sizeof gDevice.statusRequest) != kTransportOk) return 0;
  gDevice.statusByte[0] = 0;
  gDevice.statusByte[1] = 0;
  ReceiveByte(&gDevice.statusByte[0]);
  return gDevice.statusByte[0] != 0 ? 1 : 0;
}

int32_t OpenNumberedPort(const PortSettings& settings) {
  // The serial and the USB transport count as one family: either being open refuses both.
  if (gSerialPort.IsOpen() || gUsbPort.IsOpen()) return kAlreadyConnected;
  MakeActive(settings.portNumber == 0 ? PortKind::Usb : PortKind::Serial);
  return ActiveTransport().Open(PortRequest{settings, nullptr});
}

int32_t OpenNetworkPort(const char* address) {
  if (gEthernetPort.IsOpen()) return kAlreadyConnected;
  MakeActive(PortKind::Ethernet);
  return ActiveTransport().Open(PortRequest{PortSettings{}, address});
}

int32_t ClosePort() {
  Transport& active = ActiveTransport();
  if (!active.IsOpen()) return kNotConnected;
  active.Close();
  return kTransportOk;
}

int32_t SendBytes(const uint8_t* bytes, int32_t count) {
  if (count < 0 || (bytes == nullptr && count > 0)) return kWriteFailed;
  static const uint8_t kNothing = 0;
  if (count == 0) return ActiveTransport().Write(bytes != nullptr ? bytes : &kNothing, 0);
  // Longer runs go out in order as consecutive writes that each fit the send buffer.
  for (int32_t offset = 0; offset < count; offset += kSendBufferSize) {
    const int32_t chunk = count - offset < kSendBufferSize ? count - offset : kSendBufferSize;
    const int32_t code = ActiveTransport().Write(bytes + offset, chunk);
    if (code != kTransportOk) return code;
  }
  return kTransportOk;
}

int32_t ReceiveByte(uint8_t* target) {
  if (target == nullptr) return kShortTransfer;
  return ActiveTransport().ReadByte(target);
}

Transport& ActiveTransport() { return *gActiveTransport; }

PortKind ActivePortKind() {
  if (gActiveTransport == &gUsbPort) return PortKind::Usb;
  if (gActiveTransport == &gEthernetPort) return PortKind::Ethernet;
  return PortKind::Serial;
}

void MakeActive(PortKind kind) { gActiveTransport = &TransportOf(kind); }

void SetPortLogs(const char* folder, uint8_t mode) {
  SetPortLog(gUsbPort, folder, mode);
  SetPortLog(gEthernetPort, folder, mode);
  SetPortLog(gSerialPort, folder, mode);
}

}  // namespace velpra
