// A stand-in printer inside the test binary: listens on its own loopback address, port
// 9100, takes one connection at a time and behaves as its mode says. Only loopback addresses
// are ever used.
#pragma once
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace velpra::testing {

enum class PrinterMode {
  Answers,            // every DLE EOT n is answered with 0x12
  Silent,             // takes the bytes, never answers
  AnswersThenCloses,  // answers the first DLE EOT n, then closes the connection
  AnswersTwice,       // every DLE EOT n is answered with 0x12 twice
};

class LoopbackPrinter {
 public:
  // `host` is the last byte of the address 127.3.<net>.<host>; the net differs between the
  // native and the Windows test binaries, which run at the same time.
  LoopbackPrinter(int host, PrinterMode mode);
  ~LoopbackPrinter();
  LoopbackPrinter(const LoopbackPrinter&) = delete;
  LoopbackPrinter& operator=(const LoopbackPrinter&) = delete;

  bool listening() const { return listener_ != kNone; }
  const std::string& address() const { return address_; }
  std::vector<uint8_t> received() const;
  // Waits up to `seconds` until the library has closed the connection.
  bool WaitForHangUp(int seconds);
  // Whether the library ended the connection with a reset rather than an orderly close.
  bool WasReset() const { return reset_; }

 private:
  static constexpr intptr_t kNone = -1;
  void Serve();

  std::string address_;
  PrinterMode mode_;
  intptr_t listener_ = kNone;
  std::atomic<bool> stop_{false};
  std::atomic<bool> hungUp_{false};
  std::atomic<bool> reset_{false};
  mutable std::mutex mutex_;
  std::vector<uint8_t> received_;
  std::thread thread_;
};

// An address on the test binary's loopback net where nothing listens.
std::string LoopbackAddress(int host);

}  // namespace velpra::testing
