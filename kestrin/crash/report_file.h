// Crash reports as text and the report file beside the program: the layout of one
// report, the identity that keeps an error from being reported twice, and the rules that
// keep the file under its size limit and drop what has been mailed.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

namespace kestrin::crash {

inline constexpr const char* kReportFileName = "bugreport.txt";
// The screenshot of the newest saved report, kept beside it until the report is mailed, so
// that "send bug report" in a later run still sends it (as "screenshot.png").
inline constexpr const char* kScreenshotFileName = "bugreport-screenshot.png";
// The error ids of reports already mailed, one a line, so that an error mailed once is not
// mailed again when it happens in a later run.
inline constexpr const char* kSentIdsFileName = "bugreport-sent.txt";
inline constexpr std::size_t kSentIdsKept = 200;
// The file stays strictly below this many bytes.
inline constexpr std::size_t kReportFileLimit = 100000;

struct CrashReport {
  std::string time;                // local time, "2024-12-16 22:30:01"
  std::string program;             // the executable's full path
  std::string version;             // the program's version
  std::string system;              // the operating system
  std::string exceptionClass;      // what failed: the kind of error ...
  std::string message;             // ... and its message
  std::string address;             // where: module+offset and function when known
  std::vector<std::string> stack;  // one line a frame, innermost first
};

// Eight hex digits naming an error by its kind, message, place and stack (all written
// relative to their modules, so they are the same in every run).
std::string ErrorId(const CrashReport& report);

// One report, lines ended by CR LF, opening with a header line that also marks where
// the report begins in the file.
std::string FormatReport(const CrashReport& report, const std::string& errorId);

// The report file after appending a report: whole earlier reports are dropped, oldest
// first, until the file is below `limit`; a report too large on its own is cut.
std::string AppendReport(const std::string& saved, const std::string& report, std::size_t limit = kReportFileLimit);

// True when the saved reports hold one with this error id.
bool HoldsErrorId(const std::string& saved, const std::string& errorId);

// The error ids of the reports in a report file, oldest first.
std::vector<std::string> ErrorIds(const std::string& saved);

// The list of mailed error ids after adding `ids`: one a line (CR LF), each id once, the
// newest `kept` of them.
std::string RememberSentIds(const std::string& list, const std::vector<std::string>& ids,
                            std::size_t kept = kSentIdsKept);

// True when the list of mailed ids holds this one.
bool WasSent(const std::string& list, const std::string& errorId);

// The report file after mailing `sent`: every report that was in the mail is removed,
// reports added since are kept.
std::string RemoveSentReports(const std::string& saved, const std::string& sent);

}  // namespace kestrin::crash
