// The day log reader: entries, dumps and their checks, line ends, text split anywhere.
#include <gtest/gtest.h>

#include "log_builder.h"
#include "replay/day_log.h"

namespace {

using replaytest::Bytes;
using replaytest::DayLogText;
using velpra::replay::DayLogReader;
using velpra::replay::DayLogSink;
using velpra::replay::LogPlace;

// What one run of the reader reported, flattened so that a whole run can be compared at once. sent
// and sentAt grow together: index i in both belongs to the same dump.
struct Seen {
  std::vector<std::string> order;  // "connect@line", "sent@line", "gap@line", "close@line"
  std::vector<std::vector<std::uint8_t>> sent;
  std::vector<LogPlace> sentAt;
  std::vector<std::string> problems;  // "line: why"
};

// Feeds the text to a reader in chunks of `piece` bytes, or in one go when `piece` is 0, and
// records the callbacks. The chunk size must not change the result, which is what the callers
// check.
Seen Read(const std::string& text, std::size_t piece = 0) {
  Seen seen;
  DayLogSink sink;
  sink.connect = [&](const LogPlace& p, const std::string&) {
    seen.order.push_back("connect@" + std::to_string(p.line));
  };
  sink.close = [&](const LogPlace& p) { seen.order.push_back("close@" + std::to_string(p.line)); };
  sink.sent = [&](const LogPlace& p, const std::vector<std::uint8_t>& b) {
    seen.order.push_back("sent@" + std::to_string(p.line));
    seen.sent.push_back(b);
    seen.sentAt.push_back(p);
  };
  sink.received = [&](const LogPlace& p, const std::vector<std::uint8_t>& b) {
    seen.order.push_back("received@" + std::to_string(p.line) + "=" + std::to_string(b.at(0)));
  };
  sink.gap = [&](std::uint64_t line, const std::string&) { seen.order.push_back("gap@" + std::to_string(line)); };
  sink.problem = [&](std::uint64_t line, const std::string& why) {
    seen.problems.push_back(std::to_string(line) + ": " + why);
  };
  DayLogReader reader(sink);
  // One more than the size keeps the step above zero for an empty text too, and makes the loop
  // below run at most once.
  if (piece == 0) piece = text.size() + 1;
  for (std::size_t i = 0; i < text.size(); i += piece) reader.feed(text.data() + i, std::min(piece, text.size() - i));
  // The end of the input is only known here: a dump or row still open when the text stops is
  // settled by this call, so the results are complete only after it.
  reader.finish();
  return seen;
}

// 256 bytes fill sixteen rows of sixteen, so the tests can pick a row by its offset: "\t032: " is
// the third, "\t112: " the eighth.
std::vector<std::uint8_t> AllBytes() {
  std::vector<std::uint8_t> b;
  for (int i = 0; i < 256; ++i) b.push_back(static_cast<std::uint8_t>(i));
  return b;
}

DayLogText Session() {
  DayLogText log;
  log.header()
      .entry("10:31:59", "HLI IniciaPorta")
      .entry("10:31:59", "HLI {\"127.0.0.1\"}")
      .entry("10:31:59", "Trying Connect ETHERNET")
      .entry("10:31:59", "127.0.0.1")
      .dump("10:32:05", AllBytes())
      .dump("10:32:05", {0x12}, "LLI")
      .entry("10:32:06", "HLI ImprimeTexto")
      .entry("10:32:06", "HLI {\"two\nlines\n\tand a tab line\"}")
      .dump("10:32:06", Bytes("0123456789ABCDEF"))
      .dump("10:32:07", {})
      .entry("10:32:08", "HLI FechaPorta");
  return log;
}

TEST(DayLog, EntriesAndDumpsComeBackInFileOrderWhateverTheLineEndsAndPieces) {
  const DayLogText log = Session();
  for (const std::string end : {"\n", "\r\n"}) {
    // Pieces of one byte split everything, CR from LF included; seven puts the breaks at shifting
    // places within the rows.
    for (std::size_t piece : {std::size_t(0), std::size_t(1), std::size_t(7), std::size_t(4096)}) {
      SCOPED_TRACE("pieces of " + std::to_string(piece) + (end.size() == 2 ? ", CR LF" : ", LF"));
      const Seen seen = Read(log.text(end), piece);
      EXPECT_TRUE(seen.problems.empty()) << seen.problems.front();
      const std::vector<std::string> order = {
          "connect@4", "sent@6", "received@" + std::to_string(log.lineOf("LLI")) + "=18",
          "sent@" + std::to_string(log.lineOf("LLO", 7)), "close@" + std::to_string(log.lineOf("FechaPorta"))};
      EXPECT_EQ(seen.order, order);
      ASSERT_EQ(seen.sent.size(), 2u);
      EXPECT_EQ(seen.sent[0], AllBytes());
      EXPECT_EQ(seen.sent[1], Bytes("0123456789ABCDEF"));
      // The time is that of the dump's own line, 10:32:05, not of the connect at 10:31:59.
      EXPECT_EQ(seen.sentAt[0].seconds, 10 * 3600 + 32 * 60 + 5);
    }
  }
}

TEST(DayLog, DamagedRowsAreReportedWithTheirLineAndEndTheDump) {
  struct Case {
    const char* what;
    std::string (*damage)(const std::string& row);
    const char* reason;
  };
  // Each damage is applied to a row of the form tab, three-digit offset, colon, space, cells. So
  // substr(4) keeps what follows the offset, and positions 6 and 7 are the first cell, here 20 for
  // byte 32. The last character stands for byte 0x2F, a slash, so "#" contradicts its cell.
  const Case cases[] = {
      {"cut in the middle", [](const std::string& r) { return r.substr(0, 20); }, "cut short"},
      {"wrong offset", [](const std::string& r) { return "\t048" + r.substr(4); }, "offset 48 where 32 was due"},
      {"a cell that is no byte", [](const std::string& r) { return r.substr(0, 6) + "G1" + r.substr(8); },
       "is not a byte"},
      {"characters not matching the cells", [](const std::string& r) { return r.substr(0, r.size() - 1) + "#"; },
       "does not match"},
      {"bytes left out of the log", [](const std::string&) { return std::string("\t... 300 more bytes not shown"); },
       "not shown"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DayLogText log = Session();
    const std::size_t row = log.lineOf("\t032: ");  // the third row of the 256-byte dump
    ASSERT_GT(row, 0u);
    // lineOf counts from 1 and lines() from 0, hence the minus one.
    log.lines()[row - 1] = c.damage(log.lines()[row - 1]);
    const Seen seen = Read(log.text());
    // One report only: the thirteen intact rows after the damaged one must be passed over without
    // a complaint for each.
    ASSERT_EQ(seen.problems.size(), 1u);
    EXPECT_EQ(seen.problems[0].rfind(std::to_string(row) + ": ", 0), 0u) << seen.problems[0];
    EXPECT_NE(seen.problems[0].find(c.reason), std::string::npos) << seen.problems[0];
    // The two rows before the damage are handed over, then the gap, then the rest.
    ASSERT_EQ(seen.sent.size(), 2u);
    const std::vector<std::uint8_t> all = AllBytes();
    EXPECT_EQ(seen.sent[0], std::vector<std::uint8_t>(all.begin(), all.begin() + 32));
    // The gap carries the line of the dump's LLO entry, 6, while the problem names the damaged
    // row, 9.
    EXPECT_EQ(seen.order[2], "gap@6");
    EXPECT_EQ(seen.sent[1], Bytes("0123456789ABCDEF"));
  }
}

TEST(DayLog, StrayLinesAreReportedButTheTextOfCallsIsNot) {
  DayLogText log = Session();
  // Taken before anything is inserted. The garbage goes in right after this row, as line row + 1,
  // and the insertion at the front then pushes it to row + 2: row 11 gives 13.
  const std::size_t row = log.lineOf("\t064: ");
  log.lines().insert(log.lines().begin() + static_cast<std::ptrdiff_t>(row), "#$%&garbage\x01\x02");
  log.lines().insert(log.lines().begin(), "\tstray row before any entry");
  const Seen seen = Read(log.text());
  ASSERT_EQ(seen.problems.size(), 2u);
  EXPECT_EQ(seen.problems[0], "1: a dump row without its LLO or LLI line; skipped");
  EXPECT_EQ(seen.problems[1], std::to_string(row + 2) + ": not a line of the log; skipped");
  // The garbage between two rows loses nothing.
  ASSERT_EQ(seen.sent.size(), 2u);
  EXPECT_EQ(seen.sent[0], AllBytes());
}

TEST(DayLog, AFileEndingInsideARowKeepsTheRowsBefore) {
  const std::string text = Session().text();
  // Keeps thirty characters of the eighth row: six of tab and offset, then 24 of its cells. The
  // seven whole rows before it hold 7 * 16 = 112 bytes.
  const std::size_t cut = text.find("\t112: ") + 30;
  const Seen seen = Read(text.substr(0, cut));
  ASSERT_EQ(seen.sent.size(), 1u);
  EXPECT_EQ(seen.sent[0].size(), 112u);
  EXPECT_EQ(seen.order.back(), "gap@6");
  ASSERT_EQ(seen.problems.size(), 1u);
  EXPECT_NE(seen.problems[0].find("cut short"), std::string::npos);
}

TEST(DayLog, AnEndlessLineIsSkippedWithoutBeingHeld) {
  // 17 MiB is 17,825,792 bytes, past the limit of 16,777,216. Fed in pieces of 1 MiB, the line
  // crosses the limit in its seventeenth piece, before its line end has been seen.
  const std::string text = std::string(17u << 20, 'x') + "\n" + Session().text();
  const Seen seen = Read(text, 1u << 20);
  ASSERT_EQ(seen.problems.size(), 1u);
  EXPECT_EQ(seen.problems[0], "1: a line longer than 16777216 bytes; skipped");
  ASSERT_EQ(seen.sent.size(), 2u);
  EXPECT_EQ(seen.sent[0], AllBytes());
  EXPECT_EQ(seen.sentAt[0].line, 7u);  // line numbers still count the skipped line
}

// The call lines the report reads, with what the replay reads between them.
TEST(DayLog, CallsTheirArgumentsAndResultsComeBackWhateverTheLineEndsAndPieces) {
  // Covers the uneven cases too: ConfiguraTaxaSerial has no HLO line, FechaPorta has no argument
  // line, and the last result lacks the usual braces and quotes.
  DayLogText log;
  log.header()
      .entry("09:00:00", "LIB VERSION: 01 01 00")
      .entry("09:00:00", "HLO {\"1\"}")
      .entry("09:00:01", "HLI ImprimeTexto")
      .entry("09:00:01", "HLI {\"two\nlines\n\tand a tab line\"}")
      .dump("09:00:01", {0x10, 0x04, 0x02})
      .entry("09:00:03", "ERROR_ETHERNET_TIMEOUT_ERROR")
      .entry("09:00:03", "HLO {\"0\"}")
      .entry("09:00:04", "HLI ConfiguraTaxaSerial")
      .entry("09:00:04", "HLI {\"9600\"}")
      .entry("09:00:05", "HLI FechaPorta")
      .entry("09:00:05", "HLO odd");
  for (const std::string end : {"\n", "\r\n"}) {
    for (std::size_t piece : {std::size_t(0), std::size_t(1), std::size_t(5)}) {
      SCOPED_TRACE("pieces of " + std::to_string(piece) + (end.size() == 2 ? ", CR LF" : ", LF"));
      std::vector<std::string> seen, problems;
      DayLogSink sink;
      auto at = [](const LogPlace& p) { return "@" + std::to_string(p.line) + "/" + std::to_string(p.seconds); };
      sink.call = [&](const LogPlace& p, const std::string& name) { seen.push_back("call " + name + at(p)); };
      sink.arguments = [&](const LogPlace& p, const std::string& t) { seen.push_back("args " + t + at(p)); };
      sink.result = [&](const LogPlace& p, const std::string& value) { seen.push_back("result " + value + at(p)); };
      sink.logSwitched = [&](const LogPlace& p) { seen.push_back("log on" + at(p)); };
      sink.timeout = [&](const LogPlace& p) { seen.push_back("timeout" + at(p)); };
      sink.sent = [&](const LogPlace& p, const std::vector<std::uint8_t>& b) {
        seen.push_back("sent " + std::to_string(b.size()) + at(p));
      };
      sink.close = [&](const LogPlace& p) { seen.push_back("close" + at(p)); };
      sink.problem = [&](std::uint64_t line, const std::string& why) {
        problems.push_back(std::to_string(line) + ": " + why);
      };
      DayLogReader reader(sink);
      const std::string text = log.text(end);
      const std::size_t n = piece == 0 ? text.size() : piece;
      for (std::size_t i = 0; i < text.size(); i += n) reader.feed(text.data() + i, std::min(n, text.size() - i));
      reader.finish();
      EXPECT_TRUE(problems.empty()) << problems.front();
      const std::vector<std::string> want = {
          "log on@2/32400",
          "result 1@3/32400",
          "call ImprimeTexto@4/32401",
          "args {\"two\nlines\n\tand a tab line\"}@5/32401",
          "sent 3@8/32401",
          "timeout@10/32403",
          "result 0@11/32403",
          "call ConfiguraTaxaSerial@12/32404",
          "args {\"9600\"}@13/32404",
          "call FechaPorta@14/32405",
          "close@14/32405",
          "result odd@15/32405",
      };
      EXPECT_EQ(seen, want);
    }
  }
}

TEST(DayLog, AnArgumentLineIsKeptUpToTheLibrarysLineBuffer) {
  DayLogText log;
  log.header()
      .entry("09:00:00", "HLI ImprimeTextoTag")
      .entry("09:00:00", "HLI {\"" + std::string(9000, 'a') + "\n" + std::string(100, 'b') + "\"}");
  log.entry("09:00:01", "HLO {\"1\"}");
  std::vector<std::string> arguments;
  // The call and result handlers stay unset although the log has both kinds of line, so this
  // relies on the reader skipping handlers that are not there.
  DayLogSink sink;
  sink.arguments = [&](const LogPlace&, const std::string& t) { arguments.push_back(t); };
  sink.problem = [](std::uint64_t, const std::string&) {};
  DayLogReader reader(sink);
  const std::string text = log.text();
  reader.feed(text.data(), text.size());
  reader.finish();
  // The part beyond the limit must be dropped, not handed over as a second argument text.
  ASSERT_EQ(arguments.size(), 1u);
  EXPECT_EQ(arguments[0].size(), velpra::replay::kMaxArgumentText);
  EXPECT_EQ(arguments[0].substr(0, 3), "{\"a");
}

TEST(DayLog, ClockTimes) {
  // Results are minutes since midnight: 10 * 60 + 32 = 632. Midnight is a valid 0, which is why a
  // malformed time gives -1.
  EXPECT_EQ(velpra::replay::ParseClock("00:00"), 0);
  EXPECT_EQ(velpra::replay::ParseClock("10:32"), 632);
  EXPECT_EQ(velpra::replay::ParseClock("23:59"), 1439);
  // In turn: hour too large, minute too large, one-digit hour, wrong separator, empty text, and a
  // digit too many.
  for (const char* bad : {"24:00", "10:60", "1:30", "10.30", "", "10:300"})
    EXPECT_EQ(velpra::replay::ParseClock(bad), -1) << bad;
}

}  // namespace
