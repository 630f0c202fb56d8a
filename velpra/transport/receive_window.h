// The receive window every transport reads a reply byte in: attempts are repeated until one
// delivers a byte or the calendar clock has moved on by two whole seconds, so the window
// closes between one and two seconds after it opened (plus the attempt then running).
#pragma once
#include <cstdint>

#include "velpra/log/clock.h"
#include "velpra/log/log_channel.h"
#include "velpra/transport/transport_codes.h"

namespace velpra {

// An attempt that came back without a byte at once (a closed connection, a port that is not
// open) would otherwise be repeated in a tight loop for the whole window.
constexpr unsigned kPauseBeforeRetryMs = 20;

// Waits kPauseBeforeRetryMs. The system's own sleep on Windows: the C++ runtime's sleep goes
// through its thread library, which keeps a record of the calling thread past an unload.
void PauseBeforeRetry();

// `attempt` tries once to read a byte into `target` and returns whether it delivered one.
// A byte delivered after the window closed still counts as a time-out.
template <typename Attempt>
int32_t RunReceiveWindow(LogChannel& log, LogMode mode, const char* timeoutText, uint8_t* target, Attempt attempt) {
  const int64_t opened = ReadCalendarSeconds();
  for (;;) {
    const bool delivered = attempt();
    const int64_t now = ReadCalendarSeconds();
    if (now - opened >= 2) break;
    if (delivered) {
      WriteBytes(log, "LLI", target, 1, mode);
      return kTransportOk;
    }
    PauseBeforeRetry();
  }
  WriteLine(log, timeoutText, mode);
  return kShortTransfer;
}

}  // namespace velpra
