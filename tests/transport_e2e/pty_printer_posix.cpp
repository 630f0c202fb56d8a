/*
 * Plays a printer on the master side of a pseudo-terminal, with a thread that stores what arrives
 * and answers status requests. Two locks split the work: readTurn_ covers a wait and read, so that
 * HoldReading can stop them, and mutex_ covers received_, which the test polls.
 */
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>

#include "tests/transport_e2e/pty_printer.h"

namespace velpra::testing {

PtyPrinter::PtyPrinter(bool answers) : answers_(answers) {
  master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  // The slave cannot be opened until grantpt and unlockpt have succeeded. On failure master_ goes
  // back to -1, ok() is false and no thread starts.
  if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) {
    if (master_ >= 0) close(master_);
    master_ = -1;
    return;
  }
  slavePath_ = ptsname(master_);
  keepSlave_ = open(slavePath_.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  thread_ = std::thread([this] { Serve(); });
}

PtyPrinter::~PtyPrinter() {
  stop_ = true;
  if (thread_.joinable()) thread_.join();
  if (keepSlave_ >= 0) close(keepSlave_);
  if (master_ >= 0) close(master_);
}

void PtyPrinter::MakeRaw() {
  termios t{};
  tcgetattr(keepSlave_, &t);
  // Turns off echo and translation; with usual terminal settings a 0x0A from the slave would
  // arrive as 0x0D 0x0A.
  cfmakeraw(&t);
  tcsetattr(keepSlave_, TCSANOW, &t);
}

std::vector<uint8_t> PtyPrinter::received() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return received_;
}

bool PtyPrinter::WaitFor(size_t count, int seconds) const {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (received().size() < count && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return received().size() >= count;
}

void PtyPrinter::HoldReading() {
  // Cleared before the lock is taken, or Serve could start another read after this returns.
  reading_ = false;
  // Waits out a read in progress; the next turn sees the hold.
  std::lock_guard<std::mutex> turn(readTurn_);
}

void PtyPrinter::StartReading() { reading_ = true; }

void PtyPrinter::Serve() {
  size_t seen = 0;
  while (!stop_) {
    uint8_t buffer[512];
    ssize_t n = 0;
    {
      std::lock_guard<std::mutex> turn(readTurn_);
      pollfd p{master_, POLLIN, 0};
      // A hang-up also wakes poll, so POLLIN is checked before reading.
      if (reading_ && poll(&p, 1, 50) > 0 && (p.revents & POLLIN) != 0) n = read(master_, buffer, sizeof buffer);
    }
    // Sleeps outside the lock, so a hold neither spins nor blocks HoldReading.
    if (!reading_) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (n <= 0) continue;
    std::vector<uint8_t> all;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      received_.insert(received_.end(), buffer, buffer + n);
      all = received_;
    }
    for (; seen + 3 <= all.size(); ++seen) {
      if (answers_ && all[seen] == 0x10 && all[seen + 1] == 0x04) {
        const uint8_t reply = 0x12;
        // On a failed write `seen` stays on this request, which is tried again when more bytes
        // arrive.
        if (write(master_, &reply, 1) != 1) break;
      }
    }
  }
}

}  // namespace velpra::testing
