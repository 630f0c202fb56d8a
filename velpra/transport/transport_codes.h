// The result codes of every transport operation. They stay inside the library: the
// exported functions turn them into their own results.
#pragma once
#include <cstdint>

namespace velpra {

enum TransportCode : int32_t {
  kTransportOk = 0,
  kAlreadyConnected = 1,          // open: the family's port is already connected
  kOpenFailedOrReadTimedOut = 2,  // serial: open failed (not for a missing device); a read's wait ran out
  kNotConnected = 3,              // close while closed; no USB device; socket not created or not connected
  kNoSuchPort = 4,                // serial: number outside 1..255 or no such device
  kBadSpeed = 5,                  // serial: speed not in the table
  kShortTransfer = 6,             // fewer bytes written than asked; no byte read; receive window closed
  kWriteFailed = 7,
  kLineDown = 8,         // serial: the line check before a write failed
  kWaitEndedOddly = 15,  // serial: a read's wait ended unexpectedly; USB: write refused, device reopened
  kBufferSizesFailed = 16,
  kBadParity = 17,
  kBadDataBits = 18,
  kBadStopBits = 19,
  kLineSettingsFailed = 20,
  kTimeoutsFailed = 21,
  kEventFailed = 22,  // event not created or missing; a write's wait ran out
  kReadFailed = 23,
  kEventMaskFailed = 25,    // inside the serial line check only; Send reports it as 8
  kModemStatusFailed = 26,  // likewise
};

}  // namespace velpra
