/*
 * Plays the printer on a thread of its own while the test drives the library. Serve accepts a
 * connection, adds its bytes to received_ and answers status requests by mode_, until the peer
 * hangs up, the mode closes it or stop_ is set. The test reads the bytes under mutex_ and learns
 * of the ending through atomics.
 */
#include "tests/transport_e2e/loopback_printer.h"

#include <chrono>

#include "tests/transport_e2e/loopback_printer_sockets.h"

namespace velpra::testing {

std::string LoopbackAddress(int host) {
  return "127.3." + std::to_string(VELPRA_LOOPBACK_NET) + "." + std::to_string(host);
}

LoopbackPrinter::LoopbackPrinter(int host, PrinterMode mode) : address_(LoopbackAddress(host)), mode_(mode) {
  listener_ = sockets::Listen(address_.c_str(), 9100);
  if (listener_ != kNone) thread_ = std::thread([this] { Serve(); });
}

LoopbackPrinter::~LoopbackPrinter() {
  stop_ = true;
  // The thread uses listener_, so it must end before the close; its 50 ms waits let it notice
  // stop_ soon.
  if (thread_.joinable()) thread_.join();
  if (listener_ != kNone) sockets::Close(listener_);
}

std::vector<uint8_t> LoopbackPrinter::received() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return received_;
}

bool LoopbackPrinter::WaitForHangUp(int seconds) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (!hungUp_ && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return hungUp_;
}

void LoopbackPrinter::Serve() {
  while (!stop_) {
    const intptr_t peer = sockets::Accept(listener_, 50);
    if (peer == kNone) continue;
    hungUp_ = false;
    bool open = true;
    int statusRequests = 0;
    size_t seen = 0;
    while (open && !stop_) {
      uint8_t buffer[512];
      const int n = sockets::Receive(peer, buffer, sizeof buffer, 50);
      if (n == 0 || n == sockets::kReset) {
        // Stored before hungUp_, so a test that has seen the hang-up reads the final reset_.
        reset_ = n == sockets::kReset;
        hungUp_ = true;
        break;
      }
      if (n < 0) continue;
      std::vector<uint8_t> all;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        received_.insert(received_.end(), buffer, buffer + n);
        // The copy lets the replies go out without holding mutex_.
        all = received_;
      }
      // DLE EOT n anywhere in what has come since the last look.
      for (; seen + 3 <= all.size(); ++seen) {
        // Three bytes are needed, so a request that comes as 0x10 0x04 and then 0x02 is matched
        // once the last arrives.
        if (all[seen] != 0x10 || all[seen + 1] != 0x04) continue;
        ++statusRequests;
        if (mode_ == PrinterMode::Silent) continue;
        if (mode_ == PrinterMode::AnswersThenCloses && statusRequests > 1) continue;
        const uint8_t replies[2] = {0x12, 0x12};
        sockets::SendAll(peer, replies, mode_ == PrinterMode::AnswersTwice ? 2 : 1);
        if (mode_ == PrinterMode::AnswersThenCloses) open = false;
      }
    }
    sockets::Close(peer);
  }
}

}  // namespace velpra::testing
