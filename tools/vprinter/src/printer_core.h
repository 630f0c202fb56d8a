// Internal: the state shared by the listeners of one virtual printer, and the session
// that turns one connection's bytes into jobs.
#pragma once

#include <condition_variable>
#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "vprinter/job_splitter.h"
#include "vprinter/renderer.h"
#include "vprinter/virtual_printer.h"

namespace vprinter {

struct VirtualPrinter::Core {
  explicit Core(PrinterOptions opts);

  // Re-reads the control file when there is one (caller holds mutex).
  void refreshControl();
  // The reply to DLE EOT n, and the faults in force, from the current state.
  void answerFor(int n, int& reply, Faults& faults);
  void finishJob(Job job);
  void recordReceived(const std::uint8_t* data, std::size_t size);

  const PrinterOptions options;
  mutable std::mutex mutex;  // guards everything below
  mutable std::condition_variable changed;
  PrinterStatus status;
  Faults faults;
  std::string lastControlWarning;
  std::vector<Job> jobs;
  std::size_t jobsFinished = 0;
  std::vector<std::uint8_t> received;
  std::size_t bytesReceived = 0;
  // writeReceivedTo(): the bytes go here as they arrive, up to kMaxReceivedBytes.
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> receivedFile{nullptr, std::fclose};
  std::string receivedFilePath;
  std::uint64_t receivedFileBytes = 0;
  std::string receivedFileError;
  std::vector<StatusExchange> exchanges;
  int opened = 0, closed = 0;
  std::function<void(const Job&)> onJob;

  std::mutex renderMutex;  // guards the model while a job is rendered
  PrinterModel model;
  ImageStore images;
  JobWriter writer;
};

// One connection (or serial session): decodes as bytes arrive, answers status requests
// through `send`, and hands each finished job to the core.
class Session {
 public:
  using Send = std::function<bool(std::uint8_t byte)>;
  Session(VirtualPrinter::Core& core, std::string source, Send send);

  // Processes received bytes. Returns false once the connection is to be closed because
  // of the close-after fault (bytes beyond the limit are not processed).
  bool receive(const std::uint8_t* data, std::size_t size);
  // The connection closed: what is left becomes the last job.
  void end();
  // True when the close-after fault asks to close before any byte is read.
  bool closeAtOnce() const { return faults_.closeAfterBytes == 0; }

 private:
  void onStatus(Event& event);
  void finishJobs();

  VirtualPrinter::Core& core_;
  std::string source_;
  Send send_;
  JobSplitter splitter_;
  Faults faults_;  // as in force when the connection started
  std::uint64_t received_ = 0;
  bool ended_ = false;
};

}  // namespace vprinter
