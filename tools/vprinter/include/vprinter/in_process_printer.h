// The virtual printer without a listener: the caller hands it, in its own thread, the bytes
// one connection carries, and reads back the replies to status requests as a client reads
// them from the line. Jobs are cut and drawn exactly as the listening printer does it (the
// same session code), so a program can see what it would print with no port at all.
#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "vprinter/job.h"
#include "vprinter/virtual_printer.h"

namespace vprinter {

class Session;

class InProcessPrinter {
 public:
  explicit InProcessPrinter(PrinterOptions options = {});
  ~InProcessPrinter();
  InProcessPrinter(const InProcessPrinter&) = delete;
  InProcessPrinter& operator=(const InProcessPrinter&) = delete;

  // A connection begins; one still open ends first, as a new client would end it.
  void open(const std::string& source);
  bool isOpen() const { return session_ != nullptr; }
  // Bytes arriving on the open connection (none is open: they are lost, as on a line
  // nobody listens to).
  void receive(const std::uint8_t* data, std::size_t size);
  // The next reply byte the printer sent, if any is waiting.
  bool takeReply(std::uint8_t& byte);
  // The connection ends: what it left unfinished becomes its last job.
  void close();

  // Finished jobs, oldest first.
  const std::vector<Job>& jobs() const;

 private:
  std::unique_ptr<VirtualPrinter::Core> core_;
  std::unique_ptr<Session> session_;
  std::deque<std::uint8_t> replies_;
};

}  // namespace vprinter
