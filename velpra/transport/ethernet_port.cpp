#include "velpra/transport/ethernet_port.h"

#include <cstring>

#include "velpra/transport/ipv4_address.h"
#include "velpra/transport/receive_window.h"
#include "velpra/transport/transport_codes.h"

namespace velpra {
namespace {

constexpr uint32_t kBroadcastAddress = 0xFFFFFFFFu;

int32_t OpenConnection(EthernetPort& port, const char* address) {
  net_os::Startup();
  port.tcpSocket = net_os::OpenStreamSocket();
  if (port.tcpSocket == net_os::kNoSocket) return kNotConnected;
  net_os::SetReceiveTimeout(port.tcpSocket, kReceiveTimeoutMs);
  net_os::SetNoDelay(port.tcpSocket);
  // Text that is not an address would stand for the broadcast address, which no printer
  // has; it fails here without a connection attempt.
  uint32_t remote = 0;
  if (!ParseIpv4Address(address, remote) || remote == kBroadcastAddress) return kNotConnected;
  if (!net_os::Connect(port.tcpSocket, remote, kPrinterTcpPort)) return kNotConnected;
  port.connected = 1;
  return kTransportOk;
}

}  // namespace

int32_t Connect(EthernetPort& port, const char* address) {
  if (address == nullptr) address = "";
  WriteLine(port.portLog, "Trying Connect ETHERNET", port.portLogMode);
  WriteLine(port.portLog, address, port.portLogMode);
  if (port.connected == 1) return kAlreadyConnected;
  const int32_t code = OpenConnection(port, address);
  if (code != kTransportOk) Disconnect(port);
  return code;
}

void Disconnect(EthernetPort& port) {
  // A socket closed with unread bytes (a late or doubled answer) resets the connection
  // instead of closing it, and a printer may drop the end of a job it has not printed yet.
  if (port.tcpSocket != net_os::kNoSocket) {
    net_os::DiscardPending(port.tcpSocket);
    net_os::Close(port.tcpSocket);
  }
  port.tcpSocket = net_os::kNoSocket;
  port.connected = 0;
}

int32_t IsConnected(const EthernetPort& port) { return port.connected; }

int32_t Send(EthernetPort& port, const uint8_t* bytes, int32_t count) {
  if (count < 0 || count > kSendBufferSize) return kShortTransfer;
  if (count > 0) std::memcpy(port.sendBuffer, bytes, static_cast<size_t>(count));
  port.sendLength = count;
  WriteBytes(port.portLog, "LLO", port.sendBuffer, port.sendLength, port.portLogMode);
  if (count == 0) return port.connected == 1 ? kTransportOk : kShortTransfer;
  // A reply that came late, or a second copy of one, is dropped here, so that a reply read
  // after this write belongs to it (the serial transport purges for the same reason).
  net_os::DiscardPending(port.tcpSocket);
  const int32_t sent = net_os::Send(port.tcpSocket, port.sendBuffer, port.sendLength);
  return sent == port.sendLength ? kTransportOk : kShortTransfer;
}

int32_t Receive(EthernetPort& port, uint8_t* target) {
  return RunReceiveWindow(port.portLog, port.portLogMode, "ERROR_ETHERNET_TIMEOUT_ERROR", target,
                          [&] { return net_os::ReceiveOne(port.tcpSocket, target) == net_os::ReceiveOutcome::Byte; });
}

EthernetPort::~EthernetPort() {
  if (tcpSocket != net_os::kNoSocket) net_os::Close(tcpSocket);
  tcpSocket = net_os::kNoSocket;
}

int32_t EthernetPort::Open(const PortRequest& request) { return Connect(*this, request.address); }
int32_t EthernetPort::IsOpen() const { return IsConnected(*this); }
int32_t EthernetPort::Write(const uint8_t* bytes, int32_t count) { return Send(*this, bytes, count); }
int32_t EthernetPort::ReadByte(uint8_t* target) { return Receive(*this, target); }
void EthernetPort::Close() { Disconnect(*this); }

}  // namespace velpra
