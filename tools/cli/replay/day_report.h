// The day at a glance for the people who answer "the receipt did not come out": every call of
// a day file with its arguments and result, the printer's status replies, and the jobs the
// replay wrote, gathered while the log is read once and laid out as index.html beside the
// jobs' files.
#pragma once

#include <array>
#include <cstdio>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "replay/day_log.h"
#include "replay/replay.h"

namespace velpra::replay {

// A status request of the library (one LLO run of exactly DLE EOT n) and what came back.
struct StatusExchange {
  LogPlace place;   // the LLO line of the request
  int request = 0;  // n
  int reply = -1;   // the reply byte; -1 when the log shows the time-out instead
};

// A reply as the library reads it: whether the printer could print, and what it said.
struct StatusReading {
  bool ready = true;
  std::string words;  // "pronta", "sem papel", "tampa aberta, erro", ...
};
StatusReading ReadStatusReply(int request, int reply);

struct LoggedCall {
  LogPlace place;                 // its name line
  std::string name;               // as the client called it: the log's "Log" is Habilita_Log
  std::string arguments;          // the argument line as logged, cut to kShownArgumentBytes
  std::size_t argumentBytes = 0;  // the argument line's whole length; 0 for none
  bool hasResult = false;
  std::string result;                         // the value of the result line, as the day file gives it
  std::uint64_t firstDump = 0, lastDump = 0;  // the LLO lines the call wrote, 0 for none
  std::vector<StatusExchange> exchanges;
  bool failed = false;
};

// Whether a call failed, by the result convention of its function; a function the report
// does not know, or a result that is no number, is not judged.
bool CallFailed(const std::string& name, bool hasResult, const std::string& result);

// What the page shows of a written job.
struct JobEntry {
  std::string name;    // the base name of its files
  std::string folder;  // their folder, inside the report's own
  int seconds = 0;
  std::uint64_t firstLine = 0, lastLine = 0;  // its first and last LLO lines
  std::size_t bytes = 0;
  std::vector<std::uint8_t> head;  // the first kPreviewBytes, for the hex preview
  std::vector<std::string> notes;
  bool endedByCut = false;
};

// One row of the page: a job with the calls that sent its bytes, or a run of calls between
// two jobs that sent none of a job's bytes (opening and closing the port, status queries,
// a print the printer refused).
struct ReportRow {
  int job = -1;                    // index into jobs(), -1 for calls outside every job
  std::vector<std::size_t> calls;  // indexes into calls(), in the order of the file
  std::vector<std::size_t> loose;  // status exchanges outside any call (looseExchanges())
  int seconds = 0;
  int lastSeconds = 0;  // of its last call, for a run of calls outside every job
  bool failed = false;
  bool notReady = false;
};

struct DaySummary {
  int jobs = 0;
  int calls = 0;
  int failedCalls = 0;
  int notReadyReplies = 0;
  int callsOutsideJobs = 0;
  std::array<int, 24> jobsPerHour{};
};

class DayReport {
 public:
  // Arguments longer than this are shown cut; the day file keeps them whole.
  static constexpr std::size_t kShownArgumentBytes = 1024;
  static constexpr std::size_t kPreviewBytes = 64;

  // The window of --from/--to in minutes of the day (-1: open): calls outside every job
  // and outside the window are left out, as the jobs there are.
  DayReport(int fromMinute = -1, int toMinute = -1);

  // A long day is not held whole: past kFlushCalls calls, at the next port opened or closed
  // (where no job is half sent), the rows so far are built and handed to `rows`, and their
  // calls and jobs dropped. Past kMaxHeldCalls (a log that never opens or closes a port)
  // they are handed over wherever the log is, and a job still going out then is shown
  // without the calls before that point. The summary counts the whole day.
  static constexpr std::size_t kFlushCalls = 2000;
  static constexpr std::size_t kMaxHeldCalls = 20000;
  void onRows(std::function<void(const DayReport&)> rows) { onRows_ = std::move(rows); }

  // Chains the report's own handlers after those already in the sink; the report must
  // outlive the reader that calls them.
  void attach(DayLogSink& sink);
  void addJob(const ReplayedJob& job);
  // The log has ended: the calls are judged and put into rows (those not handed over yet).
  void finish();
  // Whether rows were handed to onRows before finish().
  bool flushed() const { return flushed_; }

  const std::vector<LoggedCall>& calls() const { return calls_; }
  const std::vector<StatusExchange>& looseExchanges() const { return loose_; }
  const std::vector<JobEntry>& jobs() const { return jobs_; }
  const std::vector<ReportRow>& rows() const { return rows_; }
  const DaySummary& summary() const { return summary_; }
  int fromMinute() const { return fromMinute_; }
  int toMinute() const { return toMinute_; }

 private:
  void onCall(const LogPlace& place, const std::string& name);
  void onSent(const LogPlace& place, const std::vector<std::uint8_t>& bytes);
  void onReply(int reply);
  bool inWindow(int seconds) const;
  void buildRows();
  void flush();
  int jobOfLine(std::uint64_t line, std::size_t& from) const;

  int fromMinute_, toMinute_;
  std::vector<LoggedCall> calls_;
  bool callOpen_ = false;  // the last call has not had its result line yet
  std::vector<StatusExchange> loose_;
  bool requestPending_ = false;
  StatusExchange pending_;
  std::vector<JobEntry> jobs_;
  std::vector<ReportRow> rows_;
  DaySummary summary_;
  std::function<void(const DayReport&)> onRows_;
  bool flushed_ = false;
};

// What the page says about the day file besides the report's own content.
struct DayPageHeader {
  std::string logName;  // "tvlog_17.zip"
  std::string date;     // "17/12/2026" from the file's header, may be empty
  std::size_t damagedLines = 0;
};

// The whole page: UTF-8, inline style, no script, links relative to its own folder.
std::string DayReportHtml(const DayReport& report, const DayPageHeader& header);

// Writes DayReportHtml into FOLDER/index.html.
bool WriteDayReport(const DayReport& report, const DayPageHeader& header, const std::string& folder,
                    std::string* error);

// The report of a day too long for one page (one the DayReport handed over in parts): the
// rows go into one page per hour as they come, "hora-10.html", a busy hour continued in
// "hora-10-2.html" and so on so that no page passes kPageBytes by more than a row, and
// index.html holds the summary, a link to every failed or not-ready row (the first
// kMaxFailureLinks; the hour list counts the rest) and a link to every page. A day that was
// never handed over is written as the one page of WriteDayReport.
class DayPages {
 public:
  static constexpr std::size_t kPageBytes = 640 * 1024;
  static constexpr std::size_t kMaxFailureLinks = 2000;
  // A real day's pages take some tens of megabytes; a log of millions of calls (damage, or
  // made to fill the disk) gets this much written and the rest of its rows counted.
  static constexpr std::uint64_t kMaxBytes = std::uint64_t(128) << 20;

  DayPages(std::string folder, std::string logName);
  ~DayPages();
  DayPages(const DayPages&) = delete;
  DayPages& operator=(const DayPages&) = delete;

  // The rows the report holds now (DayReport::onRows).
  void add(const DayReport& report);
  // After report.finish(): the last rows and index.html.
  bool finish(const DayReport& report, const DayPageHeader& header, std::string* error);

 private:
  struct PageLink {
    std::string file;
    int hour = 0, part = 1, rows = 0, jobs = 0, marked = 0;
  };
  struct FailureLink {
    std::string href;
    int seconds = 0;
    bool failed = false, notReady = false;
    std::string what;
  };

  void openPage(int hour, int part);
  void closePage(const std::string& next);
  void write(const std::string& text);

  std::string folder_;
  std::string logName_;
  std::FILE* page_ = nullptr;
  std::size_t pageBytes_ = 0;
  std::vector<PageLink> pages_;
  std::vector<FailureLink> failures_;
  std::size_t failuresNotLinked_ = 0;
  std::size_t rowNumber_ = 0;
  std::uint64_t bytesWritten_ = 0;
  std::size_t rowsNotWritten_ = 0;
  std::string error_;
};

}  // namespace velpra::replay
