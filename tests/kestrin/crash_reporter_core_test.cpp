// The crash reporter's files and status line, as a run of Kestrin meets them: a new error
// saved with its screenshot, an error seen before (still waiting, or mailed in an earlier
// run), a folder that cannot be written, and what a mail takes and leaves behind.
#include <gtest/gtest.h>

#include "crash/crash_reporter_core.h"
#include "crash/report_file.h"
#include "tests/support/temp_folder.h"

namespace kestrin::crash {
namespace {

using velpra::testing::FileExists;
using velpra::testing::ListFolder;
using velpra::testing::ReadFile;
using velpra::testing::TempFolder;
using velpra::testing::WriteFile;

// A report as the reporter formats it, with its error id.
struct Made {
  std::string id;
  std::string text;
};

Made MakeReport(const std::string& message) {
  CrashReport r;
  r.time = "2024-12-16 22:30:01";
  r.program = "C:\\Apps\\Client\\Setup\\kestrin.exe";
  r.exceptionClass = "kestrin::FileWriteError";
  r.message = message;
  const std::string id = ErrorId(r);
  return {id, FormatReport(r, id)};
}

class CrashReporterFiles : public ::testing::Test {
 protected:
  TempFolder dir_;
  ReportFiles files_ = ReportFilesIn(dir_.pathWithSeparator());
};

TEST_F(CrashReporterFiles, ANewErrorIsSavedWithItsScreenshotAndAgainIsKnown) {
  const Made first = MakeReport("disk full");
  const SavedReport saved = SaveReport(files_, first.id, first.text, "PNG bytes");
  EXPECT_FALSE(saved.known);
  EXPECT_TRUE(saved.keptScreenshot);
  EXPECT_EQ(saved.note, "The bug report was saved to " + files_.report + ".");
  EXPECT_TRUE(HoldsErrorId(ReadFile(files_.report), first.id));
  EXPECT_EQ(ReadFile(files_.screenshot), "PNG bytes");

  const std::string file = ReadFile(files_.report);
  const SavedReport again = SaveReport(files_, first.id, first.text, "another screen");
  EXPECT_TRUE(again.known);
  EXPECT_FALSE(again.keptScreenshot);
  EXPECT_EQ(again.note, "This error was reported before; its report is in " + files_.report + ".");
  EXPECT_EQ(ReadFile(files_.report), file) << "a known error was saved a second time";
  EXPECT_EQ(ReadFile(files_.screenshot), "PNG bytes") << "a known error's screenshot replaced the kept one";
}

TEST_F(CrashReporterFiles, AnErrorMailedInAnEarlierRunIsKnownAndNotSaved) {
  const Made mailed = MakeReport("mailed yesterday");
  WriteFile(files_.sentIds, RememberSentIds("", {mailed.id}));
  const SavedReport saved = SaveReport(files_, mailed.id, mailed.text, "PNG bytes");
  EXPECT_TRUE(saved.known);
  EXPECT_EQ(saved.note, "This error was reported before and its report was sent.");
  EXPECT_FALSE(FileExists(files_.report));
  EXPECT_FALSE(FileExists(files_.screenshot));
}

TEST_F(CrashReporterFiles, AFolderThatCannotBeWrittenIsToldNotThrown) {
  const ReportFiles missing = ReportFilesIn(dir_.file("no such folder") + dir_.pathWithSeparator().back());
  const Made report = MakeReport("anything");
  const SavedReport saved = SaveReport(missing, report.id, report.text, "PNG bytes");
  EXPECT_FALSE(saved.known);
  EXPECT_FALSE(saved.keptScreenshot);
  EXPECT_EQ(saved.note.rfind("The bug report could not be saved: ", 0), 0u) << saved.note;
  // What the mail then carries is the report and screenshot held in memory.
  const MailContent content = MailContentFor(missing, report.text, "PNG bytes");
  EXPECT_EQ(content.reports, report.text);
  EXPECT_EQ(content.screenshot, "PNG bytes");
}

TEST_F(CrashReporterFiles, AMailTakesWhatWaitsOnDiskAndLeavesOnlyWhatCameAfter) {
  const Made earlier = MakeReport("from an earlier run");
  const Made now = MakeReport("from this run");
  SaveReport(files_, earlier.id, earlier.text, "earlier screen");
  SaveReport(files_, now.id, now.text, "");
  // Reports waiting from an earlier run go with this run's, with the screenshot kept on disk.
  const MailContent content = MailContentFor(files_, now.text, "this run's screen");
  EXPECT_TRUE(HoldsErrorId(content.reports, earlier.id));
  EXPECT_TRUE(HoldsErrorId(content.reports, now.id));
  EXPECT_EQ(content.screenshot, "earlier screen");

  // A report saved while the mail was on its way stays, and so does the screenshot.
  const Made during = MakeReport("while mailing");
  SaveReport(files_, during.id, during.text, "");
  ForgetMailedReports(files_, content.reports);
  EXPECT_FALSE(HoldsErrorId(ReadFile(files_.report), earlier.id));
  EXPECT_TRUE(HoldsErrorId(ReadFile(files_.report), during.id));
  EXPECT_TRUE(FileExists(files_.screenshot));
  for (const Made* m : {&earlier, &now}) EXPECT_TRUE(WasSent(ReadFile(files_.sentIds), m->id)) << m->text;
  EXPECT_FALSE(WasSent(ReadFile(files_.sentIds), during.id));

  // Once everything went, only the list of mailed ids is left.
  ForgetMailedReports(files_, ReadFile(files_.report));
  EXPECT_EQ(ListFolder(dir_.path()), std::vector<std::string>{kSentIdsFileName});
}

TEST(CrashReporterStatus, EachStateHasItsLineAndAFailureSaysWhereTheReportIs) {
  const std::string saved = "The bug report was saved to C:\\k\\bugreport.txt.";
  const struct {
    ReporterStatus status;
    std::string line;
  } cases[] = {
      {{MailState::NotConfigured, saved, "", "", false}, saved},
      {{MailState::NotConfigured, saved, "", "", true},
       saved + " Sending is not set up on this workstation (kestrin-crashmail.ini)."},
      {{MailState::Idle, saved, "it@city.example", "", false}, saved},
      {{MailState::Sending, saved, "it@city.example", "", false}, "Sending the bug report to it@city.example..."},
      {{MailState::Sent, saved, "it@city.example", "", false}, "The bug report was sent to it@city.example."},
      {{MailState::Failed, saved, "it@city.example", "the server refused it", false},
       saved + " Sending the bug report failed: the server refused it."},
  };
  for (const auto& c : cases) EXPECT_EQ(StatusLine(c.status), c.line);
}

}  // namespace
}  // namespace kestrin::crash
