// The contract every transport (serial, USB, Ethernet) keeps. The device holds one of them as
// the active transport and reaches the printer only through these calls, so it never asks
// which kind of port it is talking to. Each transport keeps its own free functions
// (Connect, Send, Receive...) for its tests; the calls below are those same functions.
#pragma once
#include <cstdint>

#include "velpra/transport/port_settings.h"

namespace velpra {

constexpr int32_t kSendBufferSize = 8192;  // one write carries at most this many bytes

// What an open needs: a serial port its settings, the network transport its address; each
// transport reads only its own part.
struct PortRequest {
  PortSettings settings;
  const char* address = nullptr;
};

class Transport {
 public:
  // Opens the port; a transport code (0 opened). A failure leaves the port closed and released.
  virtual int32_t Open(const PortRequest& request) = 0;
  // 1 while open, else 0.
  virtual int32_t IsOpen() const = 0;
  // Writes a run of 0 to kSendBufferSize bytes; a transport code.
  virtual int32_t Write(const uint8_t* bytes, int32_t count) = 0;
  // Reads one reply byte within the receive window; a transport code.
  virtual int32_t ReadByte(uint8_t* target) = 0;
  // Closes the port. Whatever a transport must drop first (the serial driver's queues: its
  // purge) it drops here, so a later opening never sees an earlier reply.
  virtual void Close() = 0;

 protected:
  // The transports are the library's global objects and never deleted through the contract.
  ~Transport() = default;
};

}  // namespace velpra
