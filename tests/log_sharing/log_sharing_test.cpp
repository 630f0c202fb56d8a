// Two programs logging into one folder at once, each a log_writer with the library's code
// and a clock of its own: every call's entry reaches the files once and whole, across
// midnight with one program held between reading its clock and opening the day file, when
// both take the folder together, and when one is ended while it packs.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tests/log_sharing/child_process.h"
#include "tests/support/native_tool/native_tool.h"
#include "tests/support/temp_folder.h"

namespace velpra::testing {
namespace {

class Writer {
 public:
  Writer() : process_("log_writer", {}) {}
  bool started() const { return process_.started(); }
  void Send(const std::string& line) { ASSERT_TRUE(process_.Send(line)) << line; }
  std::string Read() { return process_.ReadLine(); }
  // Sends a command and waits for its answer.
  void Do(const std::string& line) {
    Send(line);
    ASSERT_EQ(Read(), "ok") << line;
  }
  void Kill() { process_.Kill(); }

 private:
  ChildProcess process_;
};

// What a log text holds: how often each "TAG nnnnnn" call was logged, and the lines that
// are no whole entry line (a piece of an entry, two entries run together, an empty line).
struct LogCount {
  std::map<std::string, int> calls;
  std::vector<std::string> broken;
  size_t lines = 0;
};

bool IsWholeLine(const std::string& line) {
  if (line.rfind("Arquivo criado em ", 0) == 0) return line.size() == 29;
  if (line.size() < 14 || line[2] != ':' || line[5] != ':' || line.compare(8, 2, "  ") != 0) return false;
  const std::string text = line.substr(10);
  return text == "HLI Define1NVBitmap" || text == "HLI Log" || text == "HLO {\"1\"}" ||
         text == "LIB VERSION: 01 01 00" || (text.rfind("HLI {\"", 0) == 0 && text.back() == '}');
}

void Count(const std::string& text, LogCount& count) {
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find("\r\n", at);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(at, end - at);
    at = end + 2;
    ++count.lines;
    if (!IsWholeLine(line) || line.find_first_of("\r\n") != std::string::npos) {
      count.broken.push_back(line);
      continue;
    }
    const size_t call = line.find("HLI {\"");
    if (call != std::string::npos && line.find("\", \"") == std::string::npos) {
      ++count.calls[line.substr(call + 6, line.size() - call - 8)];
    }
  }
}

std::string CallName(const std::string& tag, int number) {
  char text[48];
  std::snprintf(text, sizeof text, "%s %06d", tag.c_str(), number);
  return text;
}

// Every call from `first` to `last` of each tag logged exactly once, and nothing else.
::testing::AssertionResult HoldsEachCallOnce(const LogCount& count,
                                             const std::map<std::string, std::pair<int, int>>& tags) {
  std::map<std::string, int> expected;
  for (const auto& [tag, range] : tags) {
    for (int i = range.first; i <= range.second; ++i) expected[CallName(tag, i)] = 1;
  }
  int missing = 0, doubled = 0, foreign = 0;
  for (const auto& [name, n] : expected) {
    const auto found = count.calls.find(name);
    if (found == count.calls.end())
      ++missing;
    else if (found->second > 1)
      ++doubled;
  }
  for (const auto& [name, n] : count.calls) {
    if (expected.count(name) == 0) ++foreign;
  }
  if (missing == 0 && doubled == 0 && foreign == 0 && count.broken.empty()) return ::testing::AssertionSuccess();
  auto failure = ::testing::AssertionFailure();
  failure << missing << " calls missing, " << doubled << " logged more than once, " << foreign
          << " that belong elsewhere, " << count.broken.size() << " broken lines";
  for (size_t i = 0; i < count.broken.size() && i < 5; ++i) failure << "\n  broken: [" << count.broken[i] << "]";
  return failure;
}

// The one entry of a day archive, read by Python's zipfile; fails when the archive holds any
// other entry.
std::string ArchiveEntry(const std::string& archive, const std::string& entry) {
  TempFolder work;
  const std::string out = work.file("entry");
  const NativeRun run = RunNativeScript(
      "python3 -c 'import sys, zipfile\n"
      "z = zipfile.ZipFile(sys.argv[1])\n"
      "assert z.namelist() == [sys.argv[2]], z.namelist()\n"
      "open(sys.argv[3], \"wb\").write(z.read(sys.argv[2]))' " +
      ShellQuote(NativePath(archive)) + " " + ShellQuote(entry) + " " + ShellQuote(NativePath(out)));
  EXPECT_EQ(run.status, 0) << run.output;
  return ReadFile(out);
}

TEST(LogSharingTest, TwoProgramsLogEveryCallOnceAndWhole) {
  constexpr int calls = 3000;
  TempFolder log;
  Writer a, b;
  ASSERT_TRUE(a.started() && b.started());
  for (Writer* w : {&a, &b}) w->Do("time 2026 5 5 10 0 0");
  for (Writer* w : {&a, &b}) w->Do("folder " + log.path());
  a.Send("calls A 0 " + std::to_string(calls));
  b.Send("calls B 0 " + std::to_string(calls));
  EXPECT_EQ(a.Read(), "ok");
  EXPECT_EQ(b.Read(), "ok");

  LogCount count;
  Count(ReadFile(log.file("tvlog_05.txt")), count);
  std::printf("two programs: %d calls each, %zu lines, %zu broken\n", calls, count.lines, count.broken.size());
  EXPECT_TRUE(HoldsEachCallOnce(count, {{"A", {0, calls - 1}}, {"B", {0, calls - 1}}}));
  EXPECT_EQ(ListFolder(log.path()), (std::vector<std::string>{"tvlog.lock", "tvlog_05.txt"}));
}

// B reads 23:59:59 on the 31st and is held before it takes the folder's lock to open the day
// file; meanwhile A, on the 1st already, packs and deletes the 31st's file. B's entry makes
// that file again; B's first line of the 1st packs it into the same day's archive, after
// what the archive held. Nothing of the 31st is lost.
TEST(LogSharingTest, MidnightWithOneProgramHeldBetweenItsClockAndTheDayFile) {
  TempFolder log;
  Writer a, b;
  ASSERT_TRUE(a.started() && b.started());
  for (Writer* w : {&a, &b}) w->Do("time 2026 12 31 23 59 50");
  for (Writer* w : {&a, &b}) w->Do("folder " + log.path());
  a.Do("calls A 0 5");
  b.Do("calls B 0 5");

  b.Do("time 2026 12 31 23 59 59");
  b.Do("hold lock");
  b.Send("calls B 5 1");
  ASSERT_EQ(b.Read(), "held tvlog.lock");
  a.Do("time 2027 1 1 0 0 0");
  a.Do("calls A 5 3");
  EXPECT_FALSE(FileExists(log.file("tvlog_31.txt"))) << "A did not pack the 31st";
  b.Send("go");
  ASSERT_EQ(b.Read(), "ok");
  ASSERT_TRUE(FileExists(log.file("tvlog_31.txt"))) << "B's held entry did not make the 31st's file again";

  b.Do("time 2027 1 1 0 0 1");
  b.Do("calls B 6 2");
  a.Do("calls A 8 2");

  EXPECT_EQ(ListFolder(log.path()), (std::vector<std::string>{"tvlog.lock", "tvlog_01.txt", "tvlog_31.zip"}));
  LogCount yesterday, today;
  Count(ArchiveEntry(log.file("tvlog_31.zip"), "tvlog_31.txt"), yesterday);
  Count(ReadFile(log.file("tvlog_01.txt")), today);
  EXPECT_TRUE(HoldsEachCallOnce(yesterday, {{"A", {0, 4}}, {"B", {0, 5}}})) << "the 31st";
  EXPECT_TRUE(HoldsEachCallOnce(today, {{"A", {5, 9}}, {"B", {6, 7}}})) << "the 1st";
}

// Both programs take a folder without today's file at the same moment, then log three calls
// each: the folder check of one never removes what the other wrote.
TEST(LogSharingTest, TwoProgramsTakingAFolderTogetherLoseNothing) {
  constexpr int rounds = 200;
  TempFolder top;
  Writer a, b;
  ASSERT_TRUE(a.started() && b.started());
  for (Writer* w : {&a, &b}) w->Do("time 2026 5 5 10 0 0");
  int lossy = 0;
  for (int round = 0; round < rounds; ++round) {
    const std::string folder = top.file("r" + std::to_string(round));
    ASSERT_TRUE(std::filesystem::create_directory(folder));
    for (Writer* w : {&a, &b}) w->Send("folder " + folder);
    a.Send("calls A " + std::to_string(round * 3) + " 3");
    b.Send("calls B " + std::to_string(round * 3) + " 3");
    for (Writer* w : {&a, &b}) {
      EXPECT_EQ(w->Read(), "ok");
      EXPECT_EQ(w->Read(), "ok");
    }
    LogCount count;
    Count(ReadFile((std::filesystem::path(folder) / "tvlog_05.txt").string()), count);
    const auto held = HoldsEachCallOnce(count, {{"A", {round * 3, round * 3 + 2}}, {"B", {round * 3, round * 3 + 2}}});
    if (!held) ++lossy;
    EXPECT_TRUE(held) << "round " << round;
  }
  std::printf("folder taken together: %d rounds, %d with a loss\n", rounds, lossy);
}

// B is ended while it packs the 4th's file (its temporary archive written, not yet put in
// place, the folder's lock held): the lock goes with it, and A's next rotation removes the
// temporary archive and packs the day file whole.
TEST(LogSharingTest, ProgramEndedWhilePackingLeavesNoTemporaryArchive) {
  TempFolder log;
  Writer a, b;
  ASSERT_TRUE(a.started() && b.started());
  for (Writer* w : {&a, &b}) w->Do("time 2026 5 4 10 0 0");
  for (Writer* w : {&a, &b}) w->Do("folder " + log.path());
  a.Do("calls A 0 3");
  b.Do("calls B 0 3");

  b.Do("time 2026 5 5 10 0 0");
  b.Do("hold commit");
  b.Send("calls B 3 1");
  ASSERT_EQ(b.Read(), "held tvlog_04.zip.tmp tvlog_04.zip");
  EXPECT_TRUE(FileExists(log.file("tvlog_04.zip.tmp")));
  b.Kill();

  a.Do("time 2026 5 5 10 0 1");
  a.Do("calls A 3 1");
  EXPECT_EQ(ListFolder(log.path()), (std::vector<std::string>{"tvlog.lock", "tvlog_04.zip", "tvlog_05.txt"}));
  LogCount fourth;
  Count(ArchiveEntry(log.file("tvlog_04.zip"), "tvlog_04.txt"), fourth);
  EXPECT_TRUE(HoldsEachCallOnce(fourth, {{"A", {0, 2}}, {"B", {0, 2}}}));
}

}  // namespace
}  // namespace velpra::testing
