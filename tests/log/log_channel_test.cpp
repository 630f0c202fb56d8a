/*
 * Drives a LogChannel against real files in a temporary folder, with a fake clock that decides the
 * timestamps and the day file's name. A test usually calls SetFolder, which checks that the folder
 * can be written, then WriteLine with a mode, and compares the file's bytes. The clock must be set
 * before the call it should affect. Two tests also hook the file operations, one to act in the
 * middle of the folder check and one to cut an append short.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/fake_clock.h"
#include "tests/support/log_files_journal.h"
#include "tests/support/temp_folder.h"
#include "velpra/log/log_channel.h"

namespace velpra {
namespace {

namespace fs = std::filesystem;
using testing::FileExists;
using testing::LogFilesJournal;
using testing::ListFolder;
using testing::ReadFile;
using testing::TempFolder;

class LogChannelTest : public ::testing::Test {
 protected:
  // The clock lives outside the fixture, so each test starts by putting it back to 5 March 2026,
  // 09:07:03, whatever the test before left.
  void SetUp() override { fake::SetLocalTime({2026, 3, 5, 9, 7, 3}); }
  TempFolder dir;
  LogChannel channel;
};

TEST_F(LogChannelTest, FirstEntryOfTheDayCreatesTheFileWithItsHeader) {
  SetFolder(channel, dir.path().c_str());
  EXPECT_TRUE(ListFolder(dir.path()).empty()) << "the probe removes the file it created";
  WriteLine(channel, "HLI one", 1);
  fake::SetLocalTime({2026, 3, 5, 23, 59, 58});
  // The time stands only before the first line of an entry, and the line feed inside the text
  // reaches the file as CR LF.
  WriteLine(channel, "two\nlines", 1);
  EXPECT_EQ(ReadFile(dir.file("tvlog_05.txt")),
            "Arquivo criado em 05/03/2026 \r\n"
            "09:07:03  HLI one\r\n"
            "23:59:58  two\r\nlines\r\n");
}

TEST_F(LogChannelTest, ModesChooseDayFileTempFileOrNothing) {
  SetFolder(channel, dir.path().c_str());
  WriteLine(channel, "nothing", 0);
  EXPECT_TRUE(ListFolder(dir.path()).empty());
  WriteLine(channel, "to temp", 2);
  WriteLine(channel, "also temp", 255);
  // The lock file appears with the first line really written, not with SetFolder or a line of mode
  // 0.
  EXPECT_EQ(ListFolder(dir.path()), (std::vector<std::string>{"temp.txt", "tvlog.lock"}));
  EXPECT_EQ(ReadFile(dir.file("temp.txt")), "09:07:03  to temp\r\n09:07:03  also temp\r\n")
      << "the temp file never gets a header";
}

TEST_F(LogChannelTest, AFolderThatCannotBeWrittenSilencesTheChannel) {
  const std::string missing = dir.file("does-not-exist");
  SetFolder(channel, missing.c_str());
  // An empty folder string is the channel's silent state, so the write below neither leaves a file
  // nor creates the missing folder.
  EXPECT_STREQ(channel.folder, "");
  WriteLine(channel, "lost", 1);
  EXPECT_TRUE(ListFolder(dir.path()).empty());
  EXPECT_FALSE(FileExists(missing));
}

TEST_F(LogChannelTest, FolderWhosePathHoldsTempGetsNoHeader) {
  const fs::path inner = fs::path(dir.path()) / "my-temp-logs";
  fs::create_directory(inner);
  SetFolder(channel, inner.string().c_str());
  WriteLine(channel, "entry", 1);
  EXPECT_EQ(ReadFile((inner / "tvlog_05.txt").string()), "09:07:03  entry\r\n");
}

// The folder is cut to its first 1030 characters: a caller's longer path logs into the
// folder those characters name.
TEST_F(LogChannelTest, LongFoldersAreCutTo1030Characters) {
  fs::path kept = dir.path();
  while (kept.string().size() < 1030) {
    // The 1 is for the separator that /= puts in. From a 30-character path, four parts of 200 give
    // 834, then room is 195 and 834 + 1 + 195 = 1030. At 1029 the path overshoots to 1031 and the
    // test is skipped.
    const size_t room = 1030 - kept.string().size() - 1;
    kept /= std::string(std::min<size_t>(room == 0 ? 1 : room, 200), 'k');
  }
  std::error_code error;
  fs::create_directories(kept, error);
  if (error || kept.string().size() != 1030) GTEST_SKIP() << "this file system has no 1030-character paths";
  // The suffix adds 13 + 457 = 470 characters, so the channel is given 1500.
  const std::string given = kept.string() + "-and-470-more" + std::string(457, 'x');
  SetFolder(channel, given.c_str());
  EXPECT_EQ(std::string(channel.folder), kept.string());
  WriteLine(channel, "kept", 1);
  EXPECT_TRUE(FileExists((kept / "tvlog_05.txt").string()));
}

TEST_F(LogChannelTest, ANewDaySwitchesToThatDaysFile) {
  SetFolder(channel, dir.path().c_str());
  WriteLine(channel, "on the fifth", 1);
  fake::SetLocalTime({2026, 3, 6, 0, 0, 1});
  WriteLine(channel, "on the sixth", 1);
  EXPECT_STREQ(channel.name, "tvlog_06");
  EXPECT_EQ(channel.day, 6u);
  EXPECT_EQ(ReadFile(dir.file("tvlog_06.txt")), "Arquivo criado em 06/03/2026 \r\n00:00:01  on the sixth\r\n");
  fake::SetLocalTime({2026, 3, 7, 0, 0, 1});
  WriteLine(channel, "silent", 0);
  EXPECT_EQ(channel.day, 6u) << "a line with mode 0 changes nothing, not even the day";
}

TEST_F(LogChannelTest, ExistingDayFileIsAppendedWithoutANewHeader) {
  testing::WriteFile(dir.file("tvlog_05.txt"), "earlier\r\n");
  SetFolder(channel, dir.path().c_str());
  WriteLine(channel, "later", 1);
  EXPECT_EQ(ReadFile(dir.file("tvlog_05.txt")), "earlier\r\n09:07:03  later\r\n");
}

// The 32-bit Windows runtime cannot tell the size of a file over 2 GiB; such a file is no
// new file and gets no header in its middle. (A sparse file: no disk space is used.)
TEST_F(LogChannelTest, ADayFileOver2GiBGetsTheEntryAtItsEndAndNoHeader) {
  const std::string path = dir.file("tvlog_05.txt");
  testing::WriteFile(path, "");
  // 2200 MiB is 2306867200 bytes, above the 2147483647 that a signed 32-bit size can hold.
  constexpr std::uintmax_t kBig = 2200ull * 1024 * 1024;
  std::error_code error;
  fs::resize_file(path, kBig, error);
  if (error) GTEST_SKIP() << "cannot make a 2.2 GB sparse file here: " << error.message();
  SetFolder(channel, dir.path().c_str());
  WriteLine(channel, "later", 1);

  const std::uintmax_t size = fs::file_size(path);
  ASSERT_GT(size, kBig);
  // The entry takes 17 bytes and a header would add 31, which still fits under 64, so the search
  // for the header text below is what rules it out.
  ASSERT_LT(size, kBig + 64);
  std::ifstream in(path, std::ios::binary);
  in.seekg(static_cast<std::streamoff>(kBig));
  std::string tail(static_cast<size_t>(size - kBig), '\0');
  in.read(&tail[0], static_cast<std::streamsize>(tail.size()));
  ASSERT_TRUE(in) << "the end of the file could not be read";
  EXPECT_EQ(tail.find("Arquivo criado"), std::string::npos) << tail;
  const std::string entry = "09:07:03  later\r\n";
  ASSERT_GE(tail.size(), entry.size());
  EXPECT_EQ(tail.substr(tail.size() - entry.size()), entry);
}

// The folder check on a folder without today's file: another program creating the day file
// and writing its first entry at that very moment keeps it. The check uses a scratch file of
// its own (created only if no file has its name) and removes it.
TEST_F(LogChannelTest, FolderCheckNeverTouchesTheDayFile) {
  const std::string other = "Arquivo criado em 05/03/2026 \r\n09:07:02  HLI from another program\r\n";
  LogFilesJournal journal;
  journal.before = [&](const std::string& step, const std::string&) {
    // Writes the other program's day file just before the scratch file is made; the FileExists
    // test keeps a repeated step from writing it again.
    if (step == "scratch" && !FileExists(dir.file("tvlog_05.txt"))) testing::WriteFile(dir.file("tvlog_05.txt"), other);
  };
  SetFolder(channel, dir.path().c_str());
  EXPECT_STREQ(channel.folder, dir.path().c_str());
  EXPECT_EQ(ReadFile(dir.file("tvlog_05.txt")), other);
  EXPECT_EQ(ListFolder(dir.path()), (std::vector<std::string>{"tvlog_05.txt"}));
  ASSERT_EQ(journal.steps().size(), 2u);
  // Skips the 8 characters of the word scratch and its blank to leave the file name.
  const std::string scratch = journal.steps()[0].substr(8);
  EXPECT_EQ(scratch.rfind("tvlog_probe_", 0), 0u) << journal.steps()[0];
  EXPECT_EQ(journal.steps()[1], "remove " + scratch);
}

// Entries cut short by a full disk: the next entry into that file, from any channel of the
// process, starts on a line of its own.
TEST_F(LogChannelTest, EntryAfterOneCutShortStartsOnALineOfItsOwn) {
  SetFolder(channel, dir.path().c_str());
  WriteLine(channel, "whole", 1);
  // UseLogFiles gets the table's address, so static storage keeps it valid beyond this test body.
  static LogFileOps cutting;
  cutting = LogFiles();
  cutting.append = [](LogFileHandle file, const char* bytes, size_t size) {
    // Half of the bytes really reach the file, through the system's own append.
    return SystemLogFiles().append(file, bytes, size / 2);
  };
  UseLogFiles(&cutting);
  WriteLine(channel, "cut by a full disk", 1);
  UseLogFiles(nullptr);
  LogChannel other;
  SetFolder(other, dir.path().c_str());
  WriteLine(other, "after", 1);
  WriteLine(channel, "and on", 1);
  // The entry is 30 bytes long, so the 15 that stay are the time, two blanks and "cut b"; the
  // expected text then has a line break before the next entry.
  const std::string cut = std::string("09:07:03  cut by a full disk\r\n").substr(0, 30 / 2);
  EXPECT_EQ(ReadFile(dir.file("tvlog_05.txt")), "Arquivo criado em 05/03/2026 \r\n09:07:03  whole\r\n" + cut +
                                                    "\r\n09:07:03  after\r\n09:07:03  and on\r\n");
}

}  // namespace
}  // namespace velpra
