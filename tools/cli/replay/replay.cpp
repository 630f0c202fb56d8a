#include "replay/replay.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <new>
#include <system_error>

namespace velpra::replay {
namespace {

using Clock = std::chrono::steady_clock;

double Since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

std::string ClockName(int seconds) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d-%02d-%02d", seconds / 3600, seconds / 60 % 60, seconds % 60);
  return text;
}

}  // namespace

std::string JobFolder(int seconds) {
  const int hour = seconds / 3600 % 24;
  char text[16];
  std::snprintf(text, sizeof text, "%02d/%02d-%d0", hour, hour, seconds / 600 % 6);
  return text;
}

Replayer::Replayer(ReplayOptions options) : options_(std::move(options)) {}

Replayer::~Replayer() { waitForFiles(); }

DayLogSink Replayer::sink() {
  DayLogSink sink;
  sink.connect = [this](const LogPlace& place, const std::string& text) {
    endStream({});
    connection_ = "line " + std::to_string(place.line) + ": " + text;
  };
  sink.close = [this](const LogPlace&) {
    endStream({});
    connection_.clear();
  };
  sink.sent = [this](const LogPlace& place, const std::vector<std::uint8_t>& bytes) { onSent(place, bytes); };
  // The reply the log shows after a status request is the one the printer gave.
  sink.received = [this](const LogPlace&, const std::vector<std::uint8_t>& bytes) {
    std::vector<vprinter::Event>& events = splitter_.decoder().events();
    for (auto e = events.rbegin(); e != events.rend(); ++e) {
      if (e->op != vprinter::Op::StatusRequest) continue;
      if (e->reply < 0) e->reply = bytes[0];
      break;
    }
  };
  sink.gap = [this](std::uint64_t line, const std::string& why) { onGap(line, why); };
  sink.problem = [this](std::uint64_t line, const std::string& why) {
    report_.problems.push_back("line " + std::to_string(line) + ": " + why);
  };
  return sink;
}

void Replayer::onSent(const LogPlace& place, const std::vector<std::uint8_t>& bytes) {
  if (connection_.empty()) connection_ = "line " + std::to_string(place.line) + ": a connection opened before the log";
  report_.bytesSent += bytes.size();
  marks_.push_back(Mark{splitter_.bytesFed(), place});
  const Clock::time_point start = Clock::now();
  splitter_.feed(bytes.data(), bytes.size());
  report_.times.decode += Since(start);
  emitJobs();
  // A stretch that printed nothing is no job, but its dumps are done with all the same.
  dropMarksBefore(splitter_.jobStart());
}

// Bytes are missing: the command cut by the gap cannot be completed, so the job so far
// ends there, with a note, and decoding starts afresh with the next dump.
void Replayer::onGap(std::uint64_t line, const std::string& why) {
  endStream("the log is damaged at line " + std::to_string(line) + ": " + why);
}

void Replayer::endStream(const std::string& note) {
  const Clock::time_point start = Clock::now();
  splitter_.end(note);
  report_.times.decode += Since(start);
  emitJobs();
  marks_.clear();
}

void Replayer::emitJobs() {
  for (vprinter::SplitJob& split : splitter_.take()) emitJob(std::move(split));
}

// The dumps before the one that holds the byte at `offset` are done with.
void Replayer::dropMarksBefore(std::uint64_t offset) {
  std::size_t m = 0;
  while (m + 1 < marks_.size() && marks_[m + 1].offset <= offset) ++m;
  marks_.erase(marks_.begin(), marks_.begin() + static_cast<std::ptrdiff_t>(m));
}

void Replayer::emitJob(vprinter::SplitJob split) {
  // The dump that holds the job's first printed byte gives its time: the last one starting
  // at or before it (a dump that ended exactly at the previous cut is passed over). The
  // port's probe, status requests and a refused print's ready check went out earlier,
  // maybe minutes earlier, and printed nothing: they are the calls' own, not the job's.
  std::uint64_t printed = split.start;
  for (const vprinter::Event& e : split.job.events)
    if (!vprinter::PrintsNothing(e)) {
      printed = split.start + e.offset;
      break;
    }
  dropMarksBefore(split.start);
  std::size_t p = 0;
  while (p + 1 < marks_.size() && marks_[p + 1].offset <= printed) ++p;
  const LogPlace first = marks_.empty() ? LogPlace{} : marks_[p].place;
  std::size_t l = 0;
  while (l + 1 < marks_.size() && marks_[l + 1].offset < split.end) ++l;
  const LogPlace last = marks_.empty() ? LogPlace{} : marks_[l].place;

  const int minute = first.seconds / 60;
  const bool beforeWindow = options_.fromMinute >= 0 && minute < options_.fromMinute;
  const bool afterWindow = options_.toMinute >= 0 && minute > options_.toMinute;
  if (afterWindow) {
    // Later jobs cannot change what was printed in the window: they are not drawn.
    ++report_.jobsOutside;
    return;
  }
  ReplayedJob job;
  job.job = std::move(split.job);
  job.first = first;
  job.last = last;
  job.connection = connection_;
  job.job.source = "log " + connection_ + "; first printed byte in the LLO dump of line " + std::to_string(first.line);
  // Jobs before the window are drawn too: what they set stays in the printer.
  const Clock::time_point start = Clock::now();
  vprinter::RenderOptions render;
  render.paperWidth = options_.paperWidth;
  std::vector<std::uint8_t> spare;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!spares_.empty()) {
      spare.swap(spares_.back());
      spares_.pop_back();
    }
  }
  render.spare = &spare;
  vprinter::RenderResult result = vprinter::Render(job.job.events, model_, render);
  report_.times.draw += Since(start);
  job.job.paper = std::move(result.paper);
  job.job.notes.insert(job.job.notes.end(), result.notes.begin(), result.notes.end());
  if (beforeWindow) {
    ++report_.jobsOutside;
    keepSpare(std::move(job.job.paper.dots));
    return;
  }
  writeJob(job);
}

void Replayer::keepSpare(std::vector<std::uint8_t> paper) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (spares_.size() < kJobsInFlight) spares_.push_back(std::move(paper));
}

void Replayer::writeJob(ReplayedJob& job) {
  job.job.number = ++report_.jobsWritten;
  const std::string stem = ClockName(job.first.seconds);
  job.name = stem;
  for (int n = 2; !usedNames_.insert(job.name).second; ++n) job.name = stem + "_" + std::to_string(n);
  job.folder = JobFolder(job.first.seconds);
  if (!options_.outDir.empty() && job.folder != madeFolder_) {
    // A folder that cannot be made shows in the job's files that cannot be written.
    std::error_code ec;
    std::filesystem::create_directories(options_.outDir + "/" + job.folder, ec);
    madeFolder_ = job.folder;
  }
  if (options_.outDir.empty() || options_.keepJobs) {
    if (!options_.outDir.empty()) writeFiles(job, files_);
    if (jobWritten_) jobWritten_(job);
    if (options_.keepJobs)
      report_.jobs.push_back(std::move(job));
    else
      keepSpare(std::move(job.job.paper.dots));
    return;
  }
  // The observer learns of the job now, in the order of the log, while its files are
  // written on another thread. At most kJobsInFlight jobs wait.
  if (jobWritten_) jobWritten_(job);
  std::unique_lock<std::mutex> lock(mutex_);
  if (writers_.empty())
    for (std::size_t i = 0; i < kWriters; ++i) writers_.emplace_back([this] { writeLoop(); });
  changed_.wait(lock, [this] { return inFlight_ < kJobsInFlight; });
  queue_.push_back(std::move(job));
  ++inFlight_;
  changed_.notify_all();
}

void Replayer::writeFiles(ReplayedJob& job, vprinter::JobFileWriter& files) {
  const Clock::time_point start = Clock::now();
  std::string error;
  bool written = false;
  try {
    written = files.write(job.job, options_.outDir + "/" + job.folder + "/" + job.name, &error);
  } catch (const std::bad_alloc&) {
    error = "out of memory while writing its files";
  }
  std::lock_guard<std::mutex> lock(mutex_);
  if (!written) failed_.emplace_back(job.job.number, "job " + job.name + ": " + error);
  report_.times.write += Since(start);
}

void Replayer::writeLoop() {
  vprinter::JobFileWriter files;
  for (;;) {
    ReplayedJob job;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      changed_.wait(lock, [this] { return !queue_.empty() || stopping_; });
      if (queue_.empty()) return;
      job = std::move(queue_.front());
      queue_.pop_front();
    }
    writeFiles(job, files);
    keepSpare(std::move(job.job.paper.dots));
    // The job counts as in flight until written: inFlight_ is what is held in memory.
    std::lock_guard<std::mutex> lock(mutex_);
    --inFlight_;
    changed_.notify_all();
  }
}

void Replayer::waitForFiles() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
    changed_.notify_all();
  }
  for (std::thread& writer : writers_) writer.join();
  writers_.clear();
  stopping_ = false;
  std::sort(failed_.begin(), failed_.end());
  for (auto& failed : failed_) report_.writeErrors.push_back(std::move(failed.second));
  failed_.clear();
}

void Replayer::finish() {
  endStream({});
  waitForFiles();
}

}  // namespace velpra::replay
