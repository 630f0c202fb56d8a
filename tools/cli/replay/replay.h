// Print jobs redrawn from a day log: the LLO dumps of each connection are joined into the
// byte stream the printer received, split into jobs by the virtual printer's own splitter
// (at a cut, where the connection ends, and at its bounds), decoded and drawn on one
// printer model that carries its state from job to job, as the printer did.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "replay/day_log.h"
#include "vprinter/job_splitter.h"
#include "vprinter/job.h"
#include "vprinter/renderer.h"

namespace velpra::replay {

struct ReplayOptions {
  std::string outDir;   // where the files go, index.html among them; empty writes nothing
  int fromMinute = -1;  // jobs whose first line is before this minute of the day are not written
  int toMinute = -1;    // ... nor those after this minute (it counts whole)
  int paperWidth = 576;
  bool keepJobs = false;  // keep every written job in ReplayReport::jobs (tests only: pictures add up)
};

// A day file, or the day file inside an archive, longer than this is refused: the busiest
// real day is a few tens of megabytes, and a ZIP entry that inflates past it is a bomb.
constexpr std::uint64_t kMaxDayTextBytes = std::uint64_t(1) << 30;

// Why a replay could not go through the whole log.
enum class ReplayStop {
  None,
  Unreadable,   // nothing could be read at all
  TooLarge,     // the text passed kMaxDayTextBytes; what came before it was replayed
  OutOfMemory,  // an allocation failed; the report holds what was done before it
};

struct ReplayedJob {
  vprinter::Job job;   // bytes, events, notes, paper
  LogPlace first;      // the LLO line of the job's first printed byte (status requests before it are not)
  LogPlace last;       // the LLO line of its last byte
  std::string name;    // file base name: "10-32-05", "10-32-05_2" for the second that second (sorts after the first)
  std::string folder;  // its folder inside the output folder: "10/10-30" (JobFolder)
  std::string connection;  // "line 12: Trying Connect ETHERNET"
};

// The folder inside the output folder that holds the files of a job: one per hour and, inside
// it, one per ten minutes of the job's first printed byte, "10/10-30" for 10:30:00 to
// 10:39:59. A busy hour has some 600 jobs, 1,800 files: found by the hour, browsed ten
// minutes at a time. Under Wine every file created reads its whole folder (names there are
// looked up ignoring case), so a folder of an hour made each file dearer than the one before.
std::string JobFolder(int seconds);

// Time spent in each stage, in seconds. Parsing is what the reader costs besides the rest.
struct ReplayTimes {
  double total = 0, decode = 0, draw = 0, write = 0;
  double parse() const { return total - decode - draw - write; }
};

struct ReplayReport {
  std::vector<std::string> problems;     // "line 57: ...", in the order found
  std::vector<std::string> writeErrors;  // files of a job that could not be written
  std::vector<ReplayedJob> jobs;         // with keepJobs
  int jobsWritten = 0;
  int jobsOutside = 0;          // jobs outside --from/--to
  std::uint64_t bytesSent = 0;  // bytes of every LLO dump read
  std::uint64_t lines = 0;
  std::string date;       // from the file's header
  std::string dayReport;  // the path of index.html once written
  ReplayStop stop = ReplayStop::None;
  std::string stopReason;  // the message for `stop`
  ReplayTimes times;
};

class Replayer {
 public:
  explicit Replayer(ReplayOptions options);
  // Called with every job, in the order of the log, once it is drawn and named; its files
  // may still be being written (on a thread of their own) until finish() returns.
  void onJobWritten(std::function<void(const ReplayedJob&)> observer) { jobWritten_ = std::move(observer); }
  ~Replayer();

  // The reader's sink; the replayer must outlive the reader.
  DayLogSink sink();
  // The end of the log: the connection still open ends there.
  void finish();
  ReplayReport& report() { return report_; }
  // Waits until every job handed over has its files (finish() does it too); the report is
  // complete after that.
  void waitForFiles();

 private:
  struct Mark {
    std::uint64_t offset;  // stream offset of the dump's first byte
    LogPlace place;
  };

  void onSent(const LogPlace& place, const std::vector<std::uint8_t>& bytes);
  void onGap(std::uint64_t line, const std::string& why);
  void endStream(const std::string& note);
  void emitJobs();
  void emitJob(vprinter::SplitJob split);
  void dropMarksBefore(std::uint64_t offset);
  void writeJob(ReplayedJob& job);

  ReplayOptions options_;
  ReplayReport report_;
  vprinter::PrinterModel model_;
  vprinter::JobSplitter splitter_;
  std::string connection_;
  std::vector<Mark> marks_;  // the dumps of the job still open and of those after it
  std::set<std::string> usedNames_;
  std::string madeFolder_;  // the job folder made last
  std::function<void(const ReplayedJob&)> jobWritten_;
  vprinter::JobFileWriter files_;  // for jobs written on the calling thread (keepJobs)
  void writeFiles(ReplayedJob& job, vprinter::JobFileWriter& files);
  void writeLoop();
  void keepSpare(std::vector<std::uint8_t> paper);

  // The files are written by writer threads while the log is read and drawn on the
  // calling thread. Compressing the pictures costs about three times what reading and
  // drawing do, so one writer would leave the drawing thread idle most of the time: two
  // writers and the drawing keep two cores busy (a till's PC or a support laptop has two
  // to four). Each writer writes whole jobs whose names were given in the order of the
  // log, so the files do not depend on which writer wrote them.
  static constexpr std::size_t kWriters = 2;
  // Jobs drawn and waiting for their files, those being written included: one per writer
  // and one ready for the next writer free. Memory stays bounded when the disk is slower
  // than the drawing.
  static constexpr std::size_t kJobsInFlight = kWriters + 1;
  // Written jobs' paper, for the next ones to draw on: reused rather than asked anew of the
  // heap, whose fresh large blocks cost a page fault per page (under Wine above all).
  std::vector<std::vector<std::uint8_t>> spares_;
  // The writers and what they share: the queue, spares_, failed_ and times.write.
  std::vector<std::thread> writers_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<ReplayedJob> queue_;  // drawn, not yet taken by a writer
  std::size_t inFlight_ = 0;       // queued or being written
  // Files that could not be written, by job number: they go into report().writeErrors in
  // the order of the log, whichever writer finished first.
  std::vector<std::pair<int, std::string>> failed_;
  bool stopping_ = false;
};

// Replays a day file or a day archive (tvlog_DD.zip, read without unpacking it to disk).
// `progress` is called now and then with the bytes of text read and their total; `jobWritten`
// (optional) with each job once its files are written, before its picture is let go. Every
// job is drawn, written and dropped as it ends, so memory does not grow with the day.
// Returns false with a message when the log cannot be read at all, or is larger than
// kMaxDayTextBytes before anything was read (report.stop says which).
bool ReplayLog(const std::string& path, const ReplayOptions& options, ReplayReport& report,
               const std::function<void(std::uint64_t done, std::uint64_t total)>& progress, std::string* error,
               const std::function<void(const ReplayedJob&)>& jobWritten = {});

}  // namespace velpra::replay
