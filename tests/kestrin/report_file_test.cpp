// Crash report text and the report file's rules: identity, size limit, removal after
// mailing.
#include <gtest/gtest.h>

#include "crash/report_file.h"

namespace kestrin::crash {
namespace {

// Builds crash reports from one fixed sample in which the message varies, and checks their text,
// their error ids and the rules for the saved file. The functions under test take the file's
// contents as a string and return the new contents, so these tests write no file. Appending,
// removal after mailing and the list of mailed ids are checked by comparing whole strings made of
// reports joined together.
CrashReport Sample(const std::string& message) {
  CrashReport r;
  r.time = "2024-12-16 22:30:01";
  r.program = "C:\\Apps\\Client\\Setup\\kestrin.exe";
  r.version = "1.1.0";
  r.system = "Windows 10.0 build 19045";
  r.exceptionClass = "kestrin::FileWriteError";
  r.message = message;
  r.address = "kestrin.exe+0x1a2b (kestrin::ReplaceFileContents)";
  r.stack = {"kestrin.exe+0x1a2b kestrin::ReplaceFileContents", "kestrin.exe+0x0c10 kestrin::SaveSettings"};
  return r;
}

// Time and stack are fixed, so the same message gives the same text on every call, and a different
// message gives a report with another id. One-letter messages give reports of equal length, which
// the limit tests rely on.
std::string Report(const std::string& message) {
  const CrashReport r = Sample(message);
  return FormatReport(r, ErrorId(r));
}

TEST(CrashReportText, HoldsWhatFailedWhereAndTheVersion) {
  // The CR and the LF each become a blank, hence the two blanks before \"Access\" in the expected
  // line.
  const CrashReport r = Sample("Cannot create file \"C:\\x\\Config.cfg\".\r\nAccess is denied");
  const std::string text = FormatReport(r, ErrorId(r));
  for (
      const char* expected :
      {"==== bug report ====\r\n", "date/time         : 2024-12-16 22:30:01\r\n",
       "program           : C:\\Apps\\Client\\Setup\\kestrin.exe\r\n", "version           : 1.1.0\r\n",
       "exception class   : kestrin::FileWriteError\r\n",
       // a line break inside the message must not break the report's layout
       "exception message : Cannot create file \"C:\\x\\Config.cfg\".  Access is denied\r\n",
       "exception address : kestrin.exe+0x1a2b (kestrin::ReplaceFileContents)\r\n",
       "stack trace:\r\n  kestrin.exe+0x1a2b kestrin::ReplaceFileContents\r\n  kestrin.exe+0x0c10 kestrin::SaveSettings\r\n",
       "==== end of report ====\r\n"}) {
    EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n--- in ---\n" << text;
  }
  EXPECT_TRUE(HoldsErrorId(text, ErrorId(r)));
}

TEST(CrashReportText, ErrorIdNamesKindMessagePlaceAndStackButNotTime) {
  const CrashReport base = Sample("m");
  CrashReport later = base;
  // The same failure at a later time must keep its id, or it could not be recognized as a repeat.
  later.time = "2025-01-01 00:00:00";
  EXPECT_EQ(ErrorId(base), ErrorId(later));
  EXPECT_EQ(ErrorId(base).size(), 8u);

  CrashReport other = base;
  other.message = "n";
  EXPECT_NE(ErrorId(base), ErrorId(other));
  // Starting again from the base leaves a single field different in each comparison.
  other = base;
  other.address = "kestrin.exe+0x1a2c";
  EXPECT_NE(ErrorId(base), ErrorId(other));
  other = base;
  other.stack.pop_back();
  EXPECT_NE(ErrorId(base), ErrorId(other));
  other = base;
  other.exceptionClass = "std::bad_alloc";
  EXPECT_NE(ErrorId(base), ErrorId(other));

  const std::string saved = FormatReport(base, ErrorId(base));
  // At this point the other report differs in its exception class alone.
  EXPECT_FALSE(HoldsErrorId(saved, ErrorId(other)));
}

TEST(ReportFile, AppendsAfterEarlierReports) {
  const std::string a = Report("a");
  const std::string b = Report("b");
  EXPECT_EQ(AppendReport("", a), a);
  EXPECT_EQ(AppendReport(a, b), a + b);
}

TEST(ReportFile, DropsWholeOldestReportsToStayUnderTheLimit) {
  const std::string a = Report("a");
  const std::string b = Report("b");
  const std::string c = Report("c");
  // Room for two reports but not three.
  const std::size_t limit = a.size() + b.size() + 1;
  // All three would pass the limit. Without the oldest, the size is one byte below it.
  EXPECT_EQ(AppendReport(a + b, c, limit), b + c);
  // Exactly at the limit is too much: the file stays strictly below it.
  EXPECT_EQ(AppendReport(a, b, a.size() + b.size()), b);
  // Text in front of the first report (not ours) goes first.
  EXPECT_EQ(AppendReport("junk\r\n" + a, b, a.size() + b.size() + 1), a + b);
}

TEST(ReportFile, StaysUnderTheLimitWhateverIsAppended) {
  std::string saved;
  for (int i = 0; i < 300; ++i) {
    // The lengths jump about (0, 97, up to 2910, then 7), so the limit is met at many different
    // offsets within a report.
    const std::string report = Report(std::string(static_cast<std::size_t>(i * 97 % 3000), 'x'));
    saved = AppendReport(saved, report);
    ASSERT_LT(saved.size(), kReportFileLimit) << "after report " << i;
    ASSERT_EQ(saved.substr(saved.size() - report.size()), report) << "the newest report is kept whole";
    // A file that begins with the header line has no tail of a half-dropped report in front.
    ASSERT_EQ(saved.rfind("==== bug report ====\r\n", 0), 0u) << "reports are dropped whole";
  }
}

TEST(ReportFile, ReportLargerThanTheFileIsCut) {
  // This report is over the limit by itself, so dropping earlier ones cannot make room and it has
  // to be cut.
  const std::string huge = Report(std::string(kReportFileLimit * 2, 'x'));
  const std::string saved = AppendReport(Report("earlier"), huge);
  // One below the limit is the largest size allowed, so the cut wastes no room.
  EXPECT_EQ(saved.size(), kReportFileLimit - 1);
  EXPECT_EQ(saved.rfind("==== bug report ====\r\n", 0), 0u);
  EXPECT_NE(saved.find("[report cut to fit the file]"), std::string::npos);
}

TEST(ReportFile, MailedReportsAreRemovedAndNewerOnesKept) {
  const std::string a = Report("a");
  const std::string b = Report("b");
  const std::string c = Report("c");
  // The first argument is the file as it is now, the second the text that was mailed.
  EXPECT_EQ(RemoveSentReports(a + b, a + b), "");
  EXPECT_EQ(RemoveSentReports(a + b + c, a + b), c);  // c came while the mail was on its way
  // The mailed text is no longer the start of the file, so reports have to be matched one by one
  // and not as a prefix.
  EXPECT_EQ(RemoveSentReports(b + c, a + b), c);      // a was dropped for room meanwhile
  EXPECT_EQ(RemoveSentReports(c, a), c);
}

}  // namespace
}  // namespace kestrin::crash

namespace kestrin::crash {
namespace {

TEST(SentIds, ListsEveryMailedIdOnceNewestKept) {
  const std::string saved = Report("a") + Report("b");
  // Ids come back in file order, oldest first, and the list of mailed ids keeps that order.
  const std::vector<std::string> ids = ErrorIds(saved);
  ASSERT_EQ(ids.size(), 2u);
  EXPECT_EQ(ids[0], ErrorId(Sample("a")));
  EXPECT_EQ(ids[1], ErrorId(Sample("b")));

  std::string list = RememberSentIds("", ids);
  EXPECT_EQ(list, ids[0] + "\r\n" + ids[1] + "\r\n");
  EXPECT_TRUE(WasSent(list, ids[1]));
  EXPECT_FALSE(WasSent(list, ErrorId(Sample("c"))));
  // An id mailed again moves to the end instead of being listed twice.
  EXPECT_EQ(RememberSentIds(list, {ids[0]}), ids[1] + "\r\n" + ids[0] + "\r\n");
  // Only the newest ids are kept.
  EXPECT_EQ(RememberSentIds(list, {"CCCCCCCC", "DDDDDDDD"}, 3), ids[1] + "\r\nCCCCCCCC\r\nDDDDDDDD\r\n");
  EXPECT_FALSE(WasSent("", ids[0]));
}

}  // namespace
}  // namespace kestrin::crash
