/*
 * Turns a new report and a finished mail into changes to the files beside the program, and the
 * reporter's state into one line of text. A report is saved first, a mail's content is then read
 * back from disk, and once that mail has gone the same text decides what leaves the file. Nothing
 * here locks: the callers hold the reporter's file lock around each call that touches the files.
 */
#include "crash/crash_reporter_core.h"

#include "core/settings.h"
#include "core/settings_store.h"
#include "crash/mail_settings.h"
#include "crash/report_file.h"

namespace kestrin::crash {
namespace {

// The content of a file, or nothing when it is missing or cannot be read.
std::string ContentOf(const std::string& path) {
  std::string bytes;
  if (!ReadWholeFile(path, bytes)) bytes.clear();
  return bytes;
}

}  // namespace

ReportFiles ReportFilesIn(const std::string& folder) {
  return {folder + kReportFileName, folder + kScreenshotFileName, folder + kSentIdsFileName};
}

SavedReport SaveReport(const ReportFiles& files, const std::string& id, const std::string& text,
                       const std::string& screenshot) {
  SavedReport saved;
  const std::string waiting = ContentOf(files.report);
  // The waiting file is checked before the sent ids, so an error found in both is described as
  // still waiting.
  if (HoldsErrorId(waiting, id)) {
    saved.known = true;
    saved.note = "This error was reported before; its report is in " + files.report + ".";
    return saved;
  }
  if (WasSent(ContentOf(files.sentIds), id)) {
    saved.known = true;
    saved.note = "This error was reported before and its report was sent.";
    return saved;
  }
  try {
    ReplaceFileContents(files.report, AppendReport(waiting, text));
  } catch (const FileWriteError& e) {
    saved.note = std::string("The bug report could not be saved: ") + e.what() + ".";
    return saved;
  }
  saved.note = "The bug report was saved to " + files.report + ".";
  if (!screenshot.empty()) {
    try {
      ReplaceFileContents(files.screenshot, screenshot);
      // Set only after the write succeeded; otherwise the caller keeps the screenshot in memory
      // for this run's mail.
      saved.keptScreenshot = true;
    } catch (const FileWriteError&) {
      // The mail of this run still carries it; a later one goes without.
    }
  }
  return saved;
}

MailContent MailContentFor(const ReportFiles& files, const std::string& report, const std::string& screenshot) {
  MailContent content{ContentOf(files.report), ContentOf(files.screenshot)};
  // Each part falls back on its own: a readable report file with no screenshot still gets this
  // run's picture.
  if (content.reports.empty()) content.reports = report;
  if (content.screenshot.empty()) content.screenshot = screenshot;
  return content;
}

void ForgetMailedReports(const ReportFiles& files, const std::string& mailed) {
  try {
    // Ids are stored before the reports are removed, so an interruption between the two steps
    // leaves the errors known.
    ReplaceFileContents(files.sentIds, RememberSentIds(ContentOf(files.sentIds), ErrorIds(mailed)));
  } catch (const FileWriteError&) {
    // Without the list a later run may mail the same error once more; nothing is lost.
  }
  // Read afresh, since the file may have grown during sending: if A was mailed and the file now
  // holds A and B, B remains.
  std::string current;
  if (!ReadWholeFile(files.report, current)) return;
  const std::string rest = RemoveSentReports(current, mailed);
  if (rest.empty()) {
    RemoveFile(files.report);
    RemoveFile(files.screenshot);
    return;
  }
  try {
    ReplaceFileContents(files.report, rest);
  } catch (const FileWriteError&) {
    // The reports stay in the file and go out again with the next mail.
  }
}

std::string StatusLine(const ReporterStatus& status) {
  switch (status.mail) {
    case MailState::NotConfigured:
      if (!status.sendHint) return status.savedNote;
      return status.savedNote + " Sending is not set up on this workstation (" + kMailSettingsFileName + ").";
    case MailState::Idle:
      return status.savedNote;
    case MailState::Sending:
      return "Sending the bug report to " + status.recipient + "...";
    case MailState::Sent:
      return "The bug report was sent to " + status.recipient + ".";
    case MailState::Failed:
      return status.savedNote + " Sending the bug report failed: " + status.mailError + ".";
  }
  // Reached only by a value outside the enumerators, as each case returns.
  return status.savedNote;
}

}  // namespace kestrin::crash
