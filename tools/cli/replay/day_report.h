// The day at a glance for the people who answer "the receipt did not come out": every call of
// a day file with its arguments and result, the printer's status replies, and the jobs the
// replay wrote, gathered while the log is read once and laid out as index.html beside the
// jobs' files.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "replay/day_log.h"
#include "replay/replay.h"

namespace velpra::replay {

// A status request of the library (one LLO run of exactly DLE EOT n) and what came back.
struct StatusExchange {
    LogPlace place;  // the LLO line of the request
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
    LogPlace place;         // its name line
    std::string name;       // as the client called it: the log's "Log" is Habilita_Log
    std::string arguments;  // the argument line as logged, cut to kShownArgumentBytes
    std::size_t argumentBytes = 0;  // the argument line's whole length; 0 for none
    bool hasResult = false;
    std::string result;     // the value of the result line, as the day file gives it
    std::uint64_t firstDump = 0, lastDump = 0;  // the LLO lines the call wrote, 0 for none
    std::vector<StatusExchange> exchanges;
    bool failed = false;
};

// Whether a call failed, by the result convention of its function; a function the report
// does not know, or a result that is no number, is not judged.
bool CallFailed(const std::string& name, bool hasResult, const std::string& result);

// What the page shows of a written job.
struct JobEntry {
    std::string name;  // the base name of its files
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
    int job = -1;                 // index into jobs(), -1 for calls outside every job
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

    // Chains the report's own handlers after those already in the sink; the report must
    // outlive the reader that calls them.
    void attach(DayLogSink& sink);
    void addJob(const ReplayedJob& job);
    // The log has ended: the calls are judged and put into rows.
    void finish();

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

}  // namespace velpra::replay
