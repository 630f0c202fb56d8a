// The Ethernet transport: one TCP connection to the printer's raw printing port 9100.
#pragma once
#include <cstdint>

#include "velpra/log/log_channel.h"
#include "velpra/transport/net_os.h"
#include "velpra/transport/transport.h"

namespace velpra {

struct EthernetPort final : Transport {
  net_os::Socket tcpSocket = net_os::kNoSocket;
  uint8_t sendBuffer[kSendBufferSize] = {};
  int32_t sendLength = 0;
  int32_t connected = 0;
  LogChannel portLog;
  LogMode portLogMode = 1;

  EthernetPort() = default;
  EthernetPort(const EthernetPort&) = delete;
  EthernetPort& operator=(const EthernetPort&) = delete;
  // The tear-down at unload: an open socket is closed.
  ~EthernetPort();

  int32_t Open(const PortRequest& request) override;  // the address of the request
  int32_t IsOpen() const override;
  int32_t Write(const uint8_t* bytes, int32_t count) override;
  int32_t ReadByte(uint8_t* target) override;
  void Close() override;
};

constexpr uint16_t kPrinterTcpPort = 9100;
constexpr uint32_t kReceiveTimeoutMs = 1000;

int32_t Connect(EthernetPort& port, const char* address);
void Disconnect(EthernetPort& port);
int32_t IsConnected(const EthernetPort& port);
// An empty run sends nothing: 0 while connected, 6 otherwise.
int32_t Send(EthernetPort& port, const uint8_t* bytes, int32_t count);
// Every receive call that brings no byte (closed connection, time-out, error) is repeated
// while the window is open; the window closing gives "ERROR_ETHERNET_TIMEOUT_ERROR" and 6.
int32_t Receive(EthernetPort& port, uint8_t* target);

}  // namespace velpra
