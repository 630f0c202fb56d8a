// A stand-in printer at the master side of a pseudo-terminal pair: it answers DLE EOT n with
// 0x12 (unless silent) and keeps every byte it gets. The slave side is the device the
// library opens, through a link that names it as COM n or as a USB printer node.
#pragma once
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace velpra::testing {

class PtyPrinter {
 public:
  explicit PtyPrinter(bool answers = true);
  ~PtyPrinter();
  PtyPrinter(const PtyPrinter&) = delete;
  PtyPrinter& operator=(const PtyPrinter&) = delete;

  bool ok() const { return master_ >= 0; }
  const std::string& slavePath() const { return slavePath_; }
  std::vector<uint8_t> received() const;
  // Waits up to `seconds` for `count` bytes.
  bool WaitFor(size_t count, int seconds) const;
  // Raw mode on the pair, as a USB printer node would take bytes; the serial transport sets
  // its own line settings when it opens the slave.
  void MakeRaw();
  // A printer that stops taking bytes (paper out, busy): when HoldReading returns, nothing
  // more is read, so what is sent waits in the pair's buffers until StartReading.
  void HoldReading();
  void StartReading();

 private:
  void Serve();

  int master_ = -1;
  int keepSlave_ = -1;  // keeps the pair up while the library has the slave closed
  std::string slavePath_;
  bool answers_;
  std::atomic<bool> stop_{false};
  std::atomic<bool> reading_{true};
  std::mutex readTurn_;  // held by the printer's thread while it waits for bytes and reads
  mutable std::mutex mutex_;
  std::vector<uint8_t> received_;
  std::thread thread_;
};

}  // namespace velpra::testing
