// Replays of damaged and windowed logs: what survives the damage is exactly what an intact
// log gives, and the report says where the damage is.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "log_builder.h"
#include "replay/replay.h"
#include "test_support.h"
#include "tests/support/temp_folder.h"

namespace {

using replaytest::Bytes;
using replaytest::DayLogText;
using velpra::replay::ReplayedJob;
using velpra::replay::ReplayOptions;
using velpra::replay::ReplayReport;
using velpra::testing::FileExists;
using velpra::testing::TempFolder;
using velpra::testing::WriteFile;
using vptest::Stream;

std::vector<std::uint8_t> Receipt(const std::string& title, int lines) {
  Stream s;
  s.raw({0x1B, 'a', 1, 0x1B, 'E', 1}).text(title + "\n").raw({0x1B, 'E', 0, 0x1B, 'a', 0});
  for (int i = 0; i < lines; ++i) s.text("line " + std::to_string(i) + " of " + title + "\n");
  s.raw({0x1D, 'V', 65, 0});
  return s.bytes();
}

// Three receipts on one connection; the second goes out in two writes.
DayLogText ThreeReceipts() {
  const std::vector<std::uint8_t> second = Receipt("SECOND", 6);
  DayLogText log;
  log.header()
      .entry("10:00:00", "HLI IniciaPorta")
      .entry("10:00:00", "Trying Connect ETHERNET")
      .entry("10:00:00", "127.0.0.1")
      .dump("10:00:01", Receipt("FIRST", 4))
      .dump("10:05:00", std::vector<std::uint8_t>(second.begin(), second.begin() + 70))
      .dump("10:05:01", std::vector<std::uint8_t>(second.begin() + 70, second.end()))
      .dump("10:10:00", Receipt("THIRD", 3))
      .entry("10:10:01", "HLI FechaPorta");
  return log;
}

ReplayReport Replay(const std::string& text, const std::string& folder, ReplayOptions options = {}) {
  const std::string path = folder + "/tvlog_17.txt";
  WriteFile(path, text);
  options.keepJobs = true;
  ReplayReport report;
  std::string error;
  EXPECT_TRUE(velpra::replay::ReplayLog(path, options, report, {}, &error)) << error;
  return report;
}

const ReplayedJob* Named(const ReplayReport& report, const std::string& name) {
  for (const ReplayedJob& job : report.jobs)
    if (job.name == name) return &job;
  return nullptr;
}

void ExpectSameJob(const ReplayedJob* got, const ReplayedJob& want) {
  ASSERT_NE(got, nullptr) << want.name << " is missing";
  EXPECT_EQ(got->job.bytes, want.job.bytes) << want.name;
  EXPECT_EQ(got->job.paper.height, want.job.paper.height) << want.name;
  EXPECT_EQ(got->job.paper.dots, want.job.paper.dots) << want.name;
  EXPECT_TRUE(got->job.notes.empty()) << want.name << ": " << got->job.notes.front();
}

TEST(ReplayDamage, JobsBeforeAndAfterTheDamageComeOutAsFromAnIntactLog) {
  TempFolder dir;
  const ReplayReport intact = Replay(ThreeReceipts().text(), dir.path());
  ASSERT_TRUE(intact.problems.empty()) << intact.problems.front();
  ASSERT_EQ(intact.jobs.size(), 3u);
  EXPECT_EQ(intact.jobs[0].name, "10-00-01");
  EXPECT_EQ(intact.jobs[1].name, "10-05-00");
  EXPECT_EQ(intact.jobs[2].name, "10-10-00");

  struct Case {
    const char* what;
    void (*damage)(DayLogText& log, std::size_t row);  // row: the second row of the second receipt
    bool secondIntact;
  };
  const Case cases[] = {
      {"a dump cut in the middle of a row", [](DayLogText& log, std::size_t row) { log.lines()[row - 1].resize(25); },
       false},
      {"a line of garbage between two rows",
       [](DayLogText& log, std::size_t row) {
         log.lines().insert(log.lines().begin() + static_cast<std::ptrdiff_t>(row - 1), "~~ garbage \x7F\x01 ~~");
       },
       true},
      {"a row with a wrong offset", [](DayLogText& log, std::size_t row) { log.lines()[row - 1].replace(1, 3, "160"); },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DayLogText log = ThreeReceipts();
    const std::size_t row = log.lineOf("\t016: ", log.lineOf("10:05:00  LLO"));
    ASSERT_GT(row, 0u);
    c.damage(log, row);
    const ReplayReport damaged = Replay(log.text(), dir.path());
    ExpectSameJob(Named(damaged, "10-00-01"), intact.jobs[0]);
    ExpectSameJob(Named(damaged, "10-10-00"), intact.jobs[2]);
    ASSERT_FALSE(damaged.problems.empty());
    EXPECT_EQ(damaged.problems[0].rfind("line " + std::to_string(row) + ": ", 0), 0u) << damaged.problems[0];
    if (c.secondIntact) {
      ExpectSameJob(Named(damaged, "10-05-00"), intact.jobs[1]);
      EXPECT_EQ(damaged.jobs.size(), 3u);
    } else {
      // The second receipt's first row survives in a job that says it is damaged; its
      // second write becomes a job of its own.
      const ReplayedJob* cut = Named(damaged, "10-05-00");
      ASSERT_NE(cut, nullptr);
      EXPECT_EQ(cut->job.bytes,
                std::vector<std::uint8_t>(intact.jobs[1].job.bytes.begin(), intact.jobs[1].job.bytes.begin() + 16));
      ASSERT_FALSE(cut->job.notes.empty());
      EXPECT_NE(cut->job.notes[0].find("damaged at line"), std::string::npos) << cut->job.notes[0];
      const ReplayedJob* rest = Named(damaged, "10-05-01");
      ASSERT_NE(rest, nullptr);
      EXPECT_EQ(rest->job.bytes,
                std::vector<std::uint8_t>(intact.jobs[1].job.bytes.begin() + 70, intact.jobs[1].job.bytes.end()));
    }
  }
}

TEST(ReplayDamage, ATruncatedFileStillGivesTheJobsBeforeTheDamage) {
  TempFolder dir;
  const ReplayReport intact = Replay(ThreeReceipts().text(), dir.path());
  const std::string text = ThreeReceipts().text();
  const std::size_t third = text.find("10:10:00  LLO");
  const ReplayReport cut = Replay(text.substr(0, text.find("\t032: ", third) + 17), dir.path());
  ASSERT_EQ(intact.jobs.size(), 3u);
  ExpectSameJob(Named(cut, "10-00-01"), intact.jobs[0]);
  ExpectSameJob(Named(cut, "10-05-00"), intact.jobs[1]);
  ASSERT_FALSE(cut.problems.empty());
  EXPECT_NE(cut.problems[0].find("cut short"), std::string::npos) << cut.problems[0];
  const ReplayedJob* last = Named(cut, "10-10-00");
  ASSERT_NE(last, nullptr);  // what was left of the third, with the reason it ends early
  EXPECT_EQ(last->job.bytes.size(), 32u);
  EXPECT_FALSE(last->job.endedByCut);
}

TEST(ReplayDamage, AWindowWritesOnlyItsJobsYetKeepsThePrinterStateOfEarlierOnes) {
  // The first job centres and sets double size without resetting them; the second prints
  // in that state. Replayed alone in a window, it must look as it did in the full replay.
  DayLogText log;
  log.header().entry("09:59:59", "Trying Connect ETHERNET");
  log.dump("10:00:00", Stream().raw({0x1B, 'a', 1, 0x1D, '!', 0x11}).text("SET\n").raw({0x1D, 'V', 1}));
  log.dump("10:32:30", Stream().text("IN STATE\n").raw({0x1D, 'V', 1}));
  log.dump("11:00:00", Stream().text("LATER\n").raw({0x1D, 'V', 1}));
  TempFolder dir;
  const ReplayReport all = Replay(log.text(), dir.path());
  ReplayOptions window;
  window.fromMinute = 10 * 60 + 30;
  window.toMinute = 10 * 60 + 32;
  window.outDir = dir.file("out");
  ASSERT_EQ(::mkdir(window.outDir.c_str(), 0777), 0);
  const ReplayReport part = Replay(log.text(), dir.path(), window);
  ASSERT_EQ(all.jobs.size(), 3u);
  ASSERT_EQ(part.jobs.size(), 1u);
  EXPECT_EQ(part.jobsOutside, 2);
  ExpectSameJob(&part.jobs[0], all.jobs[1]);
  EXPECT_EQ(part.jobs[0].name, "10-32-30");
  EXPECT_EQ(part.jobs[0].folder, "10/10-30");
  EXPECT_TRUE(FileExists(dir.file("out/10/10-30/10-32-30.png")));
  EXPECT_TRUE(FileExists(dir.file("out/10/10-30/10-32-30.json")));
  // Only the hours and ten minutes of jobs written get a folder.
  EXPECT_EQ(velpra::testing::ListFolder(dir.file("out/10")), std::vector<std::string>{"10-30"});
  EXPECT_FALSE(FileExists(dir.file("out/11")));
  // Centred and double size: the text does not start at the left edge.
  EXPECT_EQ(part.jobs[0].job.paper.at(0, 10), false);
}

TEST(ReplayDamage, AJobPastTheByteBoundIsDrawnButKeepsOnlyItsFirstBytes) {
  velpra::replay::ReplayOptions options;
  options.keepJobs = true;
  velpra::replay::Replayer replayer(options);
  velpra::replay::DayLogSink sink = replayer.sink();
  sink.connect({1, 36000}, "Trying Connect ETHERNET");
  const std::vector<std::uint8_t> chunk(8192, 0x00);  // control bytes: cheap to decode
  const std::size_t bound = vprinter::JobSplitter::kMaxJobBytes;
  for (std::size_t sent = 0; sent + chunk.size() < bound; sent += chunk.size()) sink.sent({2, 36001}, chunk);
  // The dump that crosses the bound also holds the cut and the whole next job, which
  // keeps every byte of its own.
  Stream crossing;
  crossing.raw(chunk).text("END\n").raw({0x1D, 'V', 1}).text("NEXT\n").raw({0x1D, 'V', 1});
  sink.sent({3, 36002}, crossing);
  replayer.finish();
  const ReplayReport& report = replayer.report();
  ASSERT_EQ(report.jobs.size(), 2u);
  EXPECT_EQ(report.jobs[0].job.bytes.size(), bound);
  ASSERT_FALSE(report.jobs[0].job.notes.empty());
  EXPECT_NE(report.jobs[0].job.notes[0].find("only the first ones are kept"), std::string::npos);
  EXPECT_GT(report.jobs[0].job.paper.height, 0);
  EXPECT_EQ(report.jobs[1].job.bytes, Bytes("NEXT\n\x1dV\x01"));
  EXPECT_TRUE(report.jobs[1].job.notes.empty());
}

}  // namespace
