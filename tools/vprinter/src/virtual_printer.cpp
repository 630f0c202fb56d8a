/*
 * Ties the TCP listener and the serial line to one shared Core and gives other threads access to
 * its results. Listeners run on the same Core that the getters read, so state is copied or changed
 * under core_->mutex, while a second mutex guards which listeners exist. The wait functions sleep
 * on the Core's condition variable until a counter is high enough. RenderStream needs no listener:
 * it runs recorded bytes through an in-process printer and returns the jobs.
 */
#include "vprinter/virtual_printer.h"

#include "vprinter/in_process_printer.h"

#include "listeners.h"

namespace vprinter {

// A null pointer means that the line is not running. The mutex covers the two pointers, not the
// printer state in the Core.
struct VirtualPrinter::Listeners {
  std::mutex mutex;
  std::unique_ptr<TcpListener> tcp;
  std::unique_ptr<SerialLine> serial;
};

VirtualPrinter::VirtualPrinter(PrinterOptions options)
    : core_(std::make_shared<Core>(std::move(options))), listeners_(std::make_unique<Listeners>()) {}

VirtualPrinter::~VirtualPrinter() { stop(); }

bool VirtualPrinter::listenTcp(const std::string& address, int port, std::string* error) {
  std::lock_guard<std::mutex> lock(listeners_->mutex);
  if (listeners_->tcp) {
    if (error) *error = "already listening";
    return false;
  }
  // The listener is stored only after it has started, so a failed attempt leaves the slot empty
  // and may be repeated with another address or port.
  auto tcp = std::make_unique<TcpListener>(core_);
  if (!tcp->start(address, port, error)) return false;
  listeners_->tcp = std::move(tcp);
  return true;
}

int VirtualPrinter::tcpPort() const {
  std::lock_guard<std::mutex> lock(listeners_->mutex);
  // 0 stands for no listener.
  return listeners_->tcp ? listeners_->tcp->port() : 0;
}

bool VirtualPrinter::openSerial(const std::string& link, std::string* error) {
  std::lock_guard<std::mutex> lock(listeners_->mutex);
  if (listeners_->serial) {
    if (error) *error = "the serial line is already open";
    return false;
  }
  auto serial = std::make_unique<SerialLine>(core_);
  if (!serial->start(link, error)) return false;
  listeners_->serial = std::move(serial);
  return true;
}

std::string VirtualPrinter::serialDevice() const {
  std::lock_guard<std::mutex> lock(listeners_->mutex);
  return listeners_->serial ? listeners_->serial->device() : std::string();
}

std::string VirtualPrinter::serialPath() const {
  std::lock_guard<std::mutex> lock(listeners_->mutex);
  if (!listeners_->serial) return {};
  // The link is preferred when one was given; otherwise the path is the device itself.
  return listeners_->serial->link().empty() ? listeners_->serial->device() : listeners_->serial->link();
}

void VirtualPrinter::stop() {
  // The listeners are taken out under the lock but stopped after its release, because stopping
  // joins a thread and the other methods should not wait for that. A second call finds both
  // pointers empty and does nothing, so the destructor may follow an explicit stop().
  std::unique_ptr<TcpListener> tcp;
  std::unique_ptr<SerialLine> serial;
  {
    std::lock_guard<std::mutex> lock(listeners_->mutex);
    tcp = std::move(listeners_->tcp);
    serial = std::move(listeners_->serial);
  }
  if (tcp) tcp->stop();
  if (serial) serial->stop();
}

void VirtualPrinter::setStatus(const PrinterStatus& status) {
  std::lock_guard<std::mutex> lock(core_->mutex);
  core_->status = status;
}

PrinterStatus VirtualPrinter::status() const {
  std::lock_guard<std::mutex> lock(core_->mutex);
  return core_->status;
}

void VirtualPrinter::refreshControl() {
  std::lock_guard<std::mutex> lock(core_->mutex);
  core_->refreshControl();
}

void VirtualPrinter::setFaults(const Faults& faults) {
  std::lock_guard<std::mutex> lock(core_->mutex);
  core_->faults = faults;
}

Faults VirtualPrinter::faults() const {
  std::lock_guard<std::mutex> lock(core_->mutex);
  return core_->faults;
}

std::vector<Job> VirtualPrinter::jobs() const {
  std::lock_guard<std::mutex> lock(core_->mutex);
  // Returns a copy made under the lock, so the caller can read it while further jobs arrive.
  return core_->jobs;
}

std::size_t VirtualPrinter::jobCount() const {
  std::lock_guard<std::mutex> lock(core_->mutex);
  // This is the counter that waitForJobs watches, kept apart from the list of jobs.
  return core_->jobsFinished;
}

std::vector<std::uint8_t> VirtualPrinter::received() const {
  std::lock_guard<std::mutex> lock(core_->mutex);
  return core_->received;
}

std::vector<StatusExchange> VirtualPrinter::statusExchanges() const {
  std::lock_guard<std::mutex> lock(core_->mutex);
  return core_->exchanges;
}

int VirtualPrinter::connections() const {
  std::lock_guard<std::mutex> lock(core_->mutex);
  return core_->opened;
}

int VirtualPrinter::closedConnections() const {
  std::lock_guard<std::mutex> lock(core_->mutex);
  return core_->closed;
}

bool VirtualPrinter::waitForJobs(std::size_t count, std::chrono::milliseconds timeout) const {
  std::unique_lock<std::mutex> lock(core_->mutex);
  // The count is a total since construction or the last clear(), not since this call, so jobs that
  // finished earlier satisfy it at once. The mutex is released while waiting, and the result is
  // false if the time runs out first.
  return core_->changed.wait_for(lock, timeout, [&] { return core_->jobsFinished >= count; });
}

bool VirtualPrinter::waitForBytes(std::size_t count, std::chrono::milliseconds timeout) const {
  std::unique_lock<std::mutex> lock(core_->mutex);
  return core_->changed.wait_for(lock, timeout, [&] { return core_->bytesReceived >= count; });
}

bool VirtualPrinter::waitForClosedConnections(int count, std::chrono::milliseconds timeout) const {
  std::unique_lock<std::mutex> lock(core_->mutex);
  // Waits for connections that have ended, not merely opened; as with jobs, the total counts from
  // the last clear().
  return core_->changed.wait_for(lock, timeout, [&] { return core_->closed >= count; });
}

bool VirtualPrinter::writeReceivedTo(const std::string& path, std::string* error) {
  // The file is opened, and any old content dropped, before the lock is taken, so a slow disk does
  // not hold up the printer. If opening fails, the previous recording stays in place.
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "wb"), std::fclose);
  if (!file) {
    if (error) *error = "cannot write " + path;
    return false;
  }
  std::lock_guard<std::mutex> lock(core_->mutex);
  // Replacing the pointer closes the file used until now. The path, byte count and error text
  // describe the new file from here on, so all four change under one lock.
  core_->receivedFile = std::move(file);
  core_->receivedFilePath = path;
  core_->receivedFileBytes = 0;
  core_->receivedFileError.clear();
  return true;
}

std::string VirtualPrinter::receivedFileError() const {
  std::lock_guard<std::mutex> lock(core_->mutex);
  return core_->receivedFileError;
}

void VirtualPrinter::endJob() {
  std::lock_guard<std::mutex> lock(listeners_->mutex);
  // Only the serial line is told; without one the call does nothing.
  if (listeners_->serial) listeners_->serial->endJob();
}

void VirtualPrinter::clear() {
  // Results and counters go back to zero together, so the wait functions count afresh. Status,
  // faults, the job callback and the file being written stay as they are.
  std::lock_guard<std::mutex> lock(core_->mutex);
  core_->jobs.clear();
  core_->jobsFinished = 0;
  core_->received.clear();
  core_->bytesReceived = 0;
  core_->exchanges.clear();
  core_->opened = core_->closed = 0;
}

void VirtualPrinter::onJob(std::function<void(const Job&)> callback) {
  std::lock_guard<std::mutex> lock(core_->mutex);
  core_->onJob = std::move(callback);
}

std::vector<Job> RenderStream(const std::vector<std::uint8_t>& bytes, const PrinterOptions& options,
                              const std::string& source) {
  PrinterOptions opts = options;
  // The caller's options are copied so that the control file and faults can be removed: the result
  // then depends on the bytes and the remaining options, not on a simulated disturbance.
  opts.controlFile.clear();
  opts.faults = Faults{};
  // Status requests in a recorded stream are answered to nobody.
  InProcessPrinter printer(opts);
  printer.open(source);
  printer.receive(bytes.data(), bytes.size());
  // The stream is closed before the jobs are read, so its end is processed as well.
  printer.close();
  return printer.jobs();
}

}  // namespace vprinter
