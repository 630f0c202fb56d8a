/*
 * Runs the printer core inside the calling program: open() starts a session, receive() feeds it,
 * and its reply bytes queue until takeReply() removes them, oldest first.
 */
#include "vprinter/in_process_printer.h"

#include "printer_core.h"

namespace vprinter {

InProcessPrinter::InProcessPrinter(PrinterOptions options) {
  options.keepHistory = true;
  core_ = std::make_unique<VirtualPrinter::Core>(std::move(options));
}

InProcessPrinter::~InProcessPrinter() { close(); }

void InProcessPrinter::open(const std::string& source) {
  // The old session ends before the queue is cleared, so replies it makes while ending cannot
  // reach the new one.
  close();
  replies_.clear();
  session_ = std::make_unique<Session>(*core_, source, [this](std::uint8_t byte) {
    replies_.push_back(byte);
    return true;
  });
}

void InProcessPrinter::receive(const std::uint8_t* data, std::size_t size) {
  if (session_) session_->receive(data, size);
}

bool InProcessPrinter::takeReply(std::uint8_t& byte) {
  if (replies_.empty()) return false;
  byte = replies_.front();
  replies_.pop_front();
  return true;
}

void InProcessPrinter::close() {
  if (!session_) return;
  session_->end();
  session_.reset();
}

const std::vector<Job>& InProcessPrinter::jobs() const { return core_->jobs; }

}  // namespace vprinter
