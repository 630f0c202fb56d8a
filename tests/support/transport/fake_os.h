// A scripted operating system beneath the transports. A test plays a script: one step for
// each seam call that returns something, in the order the transport must make them, with
// the outcome that call is to report. Calls without a result (purge, close, start-up, time-
// out settings) take no step. Every call is journaled with its arguments, so a test can see
// what reached the "device"; a call that does not match the next step is recorded as a
// problem and gets the default answer.
//
// Without a script the fake is a machine with no printer: no COM port opens, no USB device
// is present, no connection is accepted, every read finds nothing. A test that reads must
// let the calendar clock advance (fake::SetCalendarSeconds with a step), or the receive
// window never closes.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace velpra::fake_os {

constexpr int64_t kAll = -1;      // Write/Send: every byte handed over was taken
constexpr int64_t kNothing = -1;  // reads: the read completed without a byte

struct Step {
  Step() = default;
  Step(std::string c, int o = 0, int64_t v = 0, std::string t = {})
      : call(std::move(c)), outcome(o), value(v), text(std::move(t)) {}

  std::string call;   // "serial.Open", "usb.ReadOne", "net.Connect", ...
  int outcome = 0;    // the seam's outcome enum as a number; 1/0 for true/false (net.Send:
                      // 1 the call worked and `value` bytes went, 0 it failed)
  int64_t value = 0;  // bytes written (or kAll), the byte a read delivers (or kNothing),
                      // modem lines (1 CTS, 2 DSR)
  std::string text;   // the path a USB search reports
};

template <typename Enum>
constexpr int Of(Enum e) {
  return static_cast<int>(e);
}

// Replaces the script and clears the journal, the problems and the written bytes.
void Play(std::vector<Step> script);
// Steps not reached yet.
size_t StepsLeft();
// Every seam call so far, as "family.Call arguments".
const std::vector<std::string>& Journal();
// Calls that did not match the script.
const std::vector<std::string>& Problems();
// The bytes the devices took, in order, across all writes and sends.
const std::vector<uint8_t>& Written();
// Device handles, device sets and sockets open now (opened by the fake, not yet closed).
size_t OpenResources();
// USB completion events that exist now.
size_t OpenEvents();

}  // namespace velpra::fake_os
