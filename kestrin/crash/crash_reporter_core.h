// The crash reporter's portable part: what it does with its files beside the program when a
// report comes and when a mail has gone, and the status line the dialog shows. The Windows
// side (crash_reporter_win32.cpp) catches the errors, shows the dialog and runs the mail;
// everything it decides about files and words is here, where every build tests it.
#pragma once
#include <optional>
#include <string>

namespace kestrin::crash {

// The reporter's three files in the program's folder (`folder` ends with a separator).
struct ReportFiles {
  std::string report;      // bugreport.txt: the reports not mailed yet
  std::string screenshot;  // the screenshot of the newest saved report
  std::string sentIds;     // the ids of the errors already mailed
};
ReportFiles ReportFilesIn(const std::string& folder);

// What became of a new report.
struct SavedReport {
  bool known = false;           // reported before: waiting in the file, or mailed already
  bool keptScreenshot = false;  // the screenshot went to disk beside the report
  std::string note;             // for the status line: where the report is, or why not saved
};

// Saves a report (`text`, error `id`) to the report file, and its screenshot (PNG bytes,
// empty when none was taken) beside it, unless the error is already in the file or was mailed
// in an earlier run. A file that cannot be written is told in the note, never thrown.
SavedReport SaveReport(const ReportFiles& files, const std::string& id, const std::string& text,
                       const std::string& screenshot);

// What a mail carries: every report waiting in the file and the screenshot kept beside them;
// `report` and `screenshot` (this run's, in memory) stand in for what could not be read.
struct MailContent {
  std::string reports;
  std::string screenshot;
};
MailContent MailContentFor(const ReportFiles& files, const std::string& report, const std::string& screenshot);

// After a mail of `mailed` went out: its error ids are remembered, so the same errors are not
// mailed again in later runs, and its reports leave the file (with the screenshot, when
// nothing is left); a report saved while the mail was on its way stays. A file that cannot be
// written leaves the reports to go out again with the next mail.
void ForgetMailedReports(const ReportFiles& files, const std::string& mailed);

enum class MailState { NotConfigured, Idle, Sending, Sent, Failed };

// What the status line is made from.
struct ReporterStatus {
  MailState mail = MailState::NotConfigured;
  std::string savedNote;  // SavedReport::note
  std::string recipient;  // where the mail goes, when configured
  std::string mailError;  // why the mail failed
  bool sendHint = false;  // "send bug report" was pressed with no mail set up
};

// The dialog's status line. When sending failed, where the report is comes first: it is what
// the user needs then.
std::string StatusLine(const ReporterStatus& status);

}  // namespace kestrin::crash
