#include "velpra/transport/dispatch.h"

#include <cstdlib>
#include <cstring>

#include "velpra/device/printer_device.h"
#include "velpra/transport/ethernet_port.h"
#include "velpra/transport/port_kind.h"
#include "velpra/transport/serial_port.h"
#include "velpra/transport/transport_codes.h"
#include "velpra/transport/usb_port.h"

namespace velpra {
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

// The port number of a COM name: the at most two characters after the prefix, read as atoi
// reads them (so COM123 is port 12 and COMx port 0).
int16_t ComPortNumber(const char* name) {
  char digits[3] = {};
  for (int i = 0; i < 2 && name[3 + i] != '\0'; ++i) digits[i] = name[3 + i];
  return static_cast<int16_t>(std::atoi(digits));
}

bool StartsWith(const char* text, const char* prefix) {
  return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

int32_t SendToActive(const uint8_t* bytes, int32_t count) {
  switch (ActivePortKind()) {
    case PortKind::Usb: return Send(gUsbPort, bytes, count);
    case PortKind::Ethernet: return Send(gEthernetPort, bytes, count);
    case PortKind::Serial: break;
  }
  return Send(gSerialPort, bytes, count);
}

}  // namespace

int InitPort(const char* portName) {
  const char* p = portName != nullptr ? portName : "";
  int32_t code = kTransportOk;
  if (std::strcmp(p, "USB") == 0 || std::strcmp(p, "usb") == 0) {
    PortSettings usb;
    usb.portNumber = 0;
    usb.baudRate = 0;
    code = OpenNumberedPort(usb);
  } else if (StartsWith(p, "COM") || StartsWith(p, "com")) {
    PortSettings com;
    com.portNumber = ComPortNumber(p);
    com.baudRate = StoredSpeed();
    code = OpenNumberedPort(com);
  } else if (StartsWith(p, "LPT") || StartsWith(p, "lpt") || std::strlen(p) < 8) {
    return 0;
  } else {
    code = OpenNetworkPort(p);
  }
  if (code != kTransportOk) return 0;

  // The probe: DLE EOT 2 must bring a reply. A port that opened stays open either way.
  if (SendBytes(gDevice.statusRequest, sizeof gDevice.statusRequest) != kTransportOk) return 0;
  gDevice.statusByte[0] = 0;
  gDevice.statusByte[1] = 0;
  ReceiveByte(&gDevice.statusByte[0]);
  return gDevice.statusByte[0] != 0 ? 1 : 0;
}

int32_t OpenNumberedPort(const PortSettings& settings) {
  if (IsConnected(gSerialPort) || IsConnected(gUsbPort)) return kAlreadyConnected;
  ethernetActive = 0;
  usbActive = settings.portNumber == 0 ? 1 : 0;
  if (settings.portNumber == 0) return Connect(gUsbPort);
  return Connect(gSerialPort, settings);
}

int32_t OpenNetworkPort(const char* address) {
  if (IsConnected(gEthernetPort)) return kAlreadyConnected;
  ethernetActive = 1;
  usbActive = 0;
  return Connect(gEthernetPort, address);
}

int32_t ClosePort() {
  switch (ActivePortKind()) {
    case PortKind::Usb:
      if (!IsConnected(gUsbPort)) return kNotConnected;
      Disconnect(gUsbPort);
      return kTransportOk;
    case PortKind::Ethernet:
      if (!IsConnected(gEthernetPort)) return kNotConnected;
      Disconnect(gEthernetPort);
      return kTransportOk;
    case PortKind::Serial:
      break;
  }
  if (!IsConnected(gSerialPort)) return kNotConnected;
  Disconnect(gSerialPort);
  return kTransportOk;
}

int32_t SendBytes(const uint8_t* bytes, int32_t count) {
  if (count < 0 || (bytes == nullptr && count > 0)) return kWriteFailed;
  static const uint8_t kNothing = 0;
  if (count == 0) return SendToActive(bytes != nullptr ? bytes : &kNothing, 0);
  // Longer runs go out in order as consecutive writes that each fit the send buffer.
  for (int32_t offset = 0; offset < count; offset += kSendBufferSize) {
    const int32_t chunk = count - offset < kSendBufferSize ? count - offset : kSendBufferSize;
    const int32_t code = SendToActive(bytes + offset, chunk);
    if (code != kTransportOk) return code;
  }
  return kTransportOk;
}

int32_t ReceiveByte(uint8_t* target) {
  if (target == nullptr) return kShortTransfer;
  switch (ActivePortKind()) {
    case PortKind::Usb: return Receive(gUsbPort, target);
    case PortKind::Ethernet: return Receive(gEthernetPort, target);
    case PortKind::Serial: break;
  }
  return Receive(gSerialPort, target);
}

}  // namespace velpra
