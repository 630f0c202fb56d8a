/*
 * Carries one connection's bytes to status replies and finished jobs. Session::receive records the
 * bytes in the core and feeds its splitter; status requests come back through onStatus, and
 * completed jobs go by way of finishJobs to Core::finishJob, which renders and writes them before
 * it reports and stores them. Sessions share one Core: mutex covers its state and counters, and
 * changed is notified when these move on.
 */
#include "printer_core.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>

namespace vprinter {
namespace {}  // namespace

// options is declared first, so it is filled before status, faults, images and writer are built
// from it. They must read options, since opts has been moved from by then.
VirtualPrinter::Core::Core(PrinterOptions opts)
    : options(std::move(opts)),
      status(options.status),
      faults(options.faults),
      images(options.imagesDir),
      writer(options.outDir) {}

void VirtualPrinter::Core::refreshControl() {
  if (options.controlFile.empty()) return;
  std::ifstream in(options.controlFile);
  // A control file that cannot be opened leaves status and faults as they were.
  if (!in) return;
  std::ostringstream text;
  text << in.rdbuf();
  std::string unknown;
  ParseControlText(text.str(), status, faults, &unknown);
  // This runs again and again, so the same unknown words are reported once. The last text is
  // stored even when empty, so a word that is corrected and later comes back is reported again.
  if (!unknown.empty() && unknown != lastControlWarning)
    std::fprintf(stderr, "velpra-vprinter: %s: unknown words ignored: %s\n", options.controlFile.c_str(),
                 unknown.c_str());
  lastControlWarning = unknown;
}

void VirtualPrinter::Core::answerFor(int n, int& reply, Faults& current) {
  std::lock_guard<std::mutex> lock(mutex);
  // Read under the same lock as the answer, so the reply and the faults belong to one state of the
  // control file.
  refreshControl();
  reply = StatusReply(status, n);
  current = faults;
}

void VirtualPrinter::Core::recordReceived(const std::uint8_t* data, std::size_t size) {
  std::lock_guard<std::mutex> lock(mutex);
  // Counts everything that arrived, while the history and the file below stop at kMax. With room
  // for 10 bytes left, a read of 25 adds 10 to them and 25 here.
  bytesReceived += size;
  constexpr std::size_t kMax = VirtualPrinter::kMaxReceivedBytes;
  if (options.keepHistory && received.size() < kMax) {
    const std::size_t take = std::min(size, kMax - received.size());
    received.insert(received.end(), data, data + take);
  }
  if (receivedFile && receivedFileBytes < kMax) {
    // Flushed at once: the file is whole up to the last read, whenever the program ends.
    const std::size_t take = static_cast<std::size_t>(std::min<std::uint64_t>(size, kMax - receivedFileBytes));
    // After a failed write the error text is kept and the file closed, so later reads skip this
    // branch and printing goes on.
    if (std::fwrite(data, 1, take, receivedFile.get()) != take || std::fflush(receivedFile.get()) != 0) {
      receivedFileError = "cannot write " + receivedFilePath;
      receivedFile.reset();
    }
    receivedFileBytes += take;
  }
  changed.notify_all();
}

void VirtualPrinter::Core::finishJob(Job job) {
  {
    // The jobs of all sessions render with the one model and must take turns. A lock of its own
    // lets status requests, which need mutex, be answered meanwhile.
    std::lock_guard<std::mutex> lock(renderMutex);
    RenderOptions render;
    render.paperWidth = options.paperWidth;
    render.maxPaperHeight = options.maxPaperHeight;
    render.images = &images;
    RenderResult result = Render(job.events, model, render);
    job.paper = std::move(result.paper);
    job.notes.insert(job.notes.end(), result.notes.begin(), result.notes.end());
  }
  std::string error;
  // A failed write does not lose the job: it goes on to the callback and the history with a note.
  if (!writer.write(job, &error)) {
    std::fprintf(stderr, "velpra-vprinter: %s\n", error.c_str());
    job.notes.push_back("not all files written: " + error);
  }
  std::function<void(const Job&)> callback;
  {
    // Copied under the lock but called without it, so a callback that takes mutex itself does not
    // deadlock.
    std::lock_guard<std::mutex> lock(mutex);
    callback = onJob;
  }
  if (callback) callback(job);
  std::lock_guard<std::mutex> lock(mutex);
  // The move empties job, so it follows the callback. The count rises last: whoever sees it knows
  // the callback has returned.
  if (options.keepHistory) jobs.push_back(std::move(job));
  ++jobsFinished;
  changed.notify_all();
}

Session::Session(VirtualPrinter::Core& core, std::string source, Send send)
    : core_(core), source_(std::move(source)), send_(std::move(send)), splitter_([this](Event& e) { onStatus(e); }) {
  std::lock_guard<std::mutex> lock(core_.mutex);
  core_.refreshControl();
  // A snapshot for the close limit, which therefore stays fixed for the connection; onStatus asks
  // the core for the current faults instead.
  faults_ = core_.faults;
  ++core_.opened;
  core_.changed.notify_all();
}

void Session::onStatus(Event& e) {
  int reply = -1;
  Faults faults;
  core_.answerFor(e.p[0], reply, faults);
  if (reply < 0) {
    e.addNote("n=" + std::to_string(e.p[0]) + " is not answered by this printer");
  } else if (faults.noAnswer) {
    e.addNote("not answered (fault: no answer)");
    reply = -1;
  } else {
    if (faults.answerDelayMs > 0) {
      e.addNote("answered after " + std::to_string(faults.answerDelayMs) + " ms (fault: answer delay)");
      // The core's mutex is free during this sleep, so only this session waits.
      std::this_thread::sleep_for(std::chrono::milliseconds(faults.answerDelayMs));
    }
    if (!send_(static_cast<std::uint8_t>(reply))) {
      e.addNote("the reply could not be sent");
      reply = -1;
    }
  }
  e.reply = reply;
  std::lock_guard<std::mutex> lock(core_.mutex);
  if (core_.options.keepHistory) core_.exchanges.push_back(StatusExchange{e.p[0], reply, source_});
  core_.changed.notify_all();
}

bool Session::receive(const std::uint8_t* data, std::size_t size) {
  if (ended_) return false;
  std::size_t take = size;
  bool close = false;
  if (faults_.closeAfterBytes >= 0) {
    const std::uint64_t limit = static_cast<std::uint64_t>(faults_.closeAfterBytes);
    // With a limit of 10 and 8 bytes received, 2 are left: a read of 5 is cut to 2 and closes. A
    // read of exactly 2 closes as well.
    const std::uint64_t left = limit > received_ ? limit - received_ : 0;
    if (take >= left) {
      take = static_cast<std::size_t>(left);
      close = true;
    }
  }
  core_.recordReceived(data, take);
  received_ += take;
  splitter_.feed(data, take);
  finishJobs();
  if (close) {
    end();
    return false;
  }
  return true;
}

void Session::finishJobs() {
  for (SplitJob& split : splitter_.take()) {
    split.job.source = source_;
    core_.finishJob(std::move(split.job));
  }
}

void Session::end() {
  // receive() may already have ended the session, and a second count in closed would mislead those
  // who wait for it.
  if (ended_) return;
  ended_ = true;
  splitter_.end();
  // Before closed is raised, so whoever sees the count finds the last job already processed.
  finishJobs();
  std::lock_guard<std::mutex> lock(core_.mutex);
  ++core_.closed;
  core_.changed.notify_all();
}

}  // namespace vprinter
