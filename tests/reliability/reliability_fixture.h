// Shared pieces of the reliability tests: this build's loopback addresses, a printer that
// answers status requests wrongly on purpose (answering_printer.py), and a polling wait.
#pragma once
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/temp_folder.h"

namespace velpra::testing {

using Bytes = std::vector<uint8_t>;

// 127.15.<net>.<host>: the net of this build (native 1, Windows 2), the host of one test.
std::string ReliabilityAddress(int host);

// A printer on ADDRESS:9100 whose connection k behaves as modes[k] (the last repeats):
// "ok", "twice", "garbage", "late", "drop" (see answering_printer.py). Replies: DLE EOT 1
// 0x16 (drawer pin high), 2 and 3 0x12, 4 0x7E (paper end).
class AnsweringPrinter {
 public:
  AnsweringPrinter(std::string address, const std::string& modes);
  ~AnsweringPrinter();
  AnsweringPrinter(const AnsweringPrinter&) = delete;
  AnsweringPrinter& operator=(const AnsweringPrinter&) = delete;

  bool listening() const { return listening_; }
  const std::string& address() const { return address_; }

 private:
  std::string address_;
  TempFolder folder_;  // the printer's ready and stop files, and its output
  bool listening_ = false;
};

// Polls `done` every 20 ms until it holds or the time is up.
template <typename Done>
bool WaitFor(std::chrono::milliseconds limit, Done done) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

}  // namespace velpra::testing
