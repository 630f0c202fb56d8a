// A log folder in a temporary folder, a channel and the fake clock: each test lays out day
// files, moves the clock and lets the channel rotate. The temp file sits in every folder
// and must come out of every test untouched.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/log_rotation/archive_check.h"
#include "tests/log_rotation/switch_setting.h"
#include "tests/support/fake_clock.h"
#include "tests/support/temp_folder.h"
#include "velpra/log/log_channel.h"

namespace velpra::testing {

class RotationTest : public ::testing::Test {
 protected:
  static constexpr const char* kTempBytes = "10:00:00  kept in the temp file\r\n";

  void SetUp() override {
    ClearSwitch();
    WriteFile(folder_.file("temp.txt"), kTempBytes);
  }
  void TearDown() override {
    ClearSwitch();
    EXPECT_EQ(ReadFile(folder_.file("temp.txt")), kTempBytes) << "the temp file was touched";
  }

  static void Today(int day, int month = 5) { fake::SetLocalTime(LocalTime{2026, month, day, 10, 30, 5}); }

  static std::string BaseName(int day) {
    char name[16];
    std::snprintf(name, sizeof name, "tvlog_%02d", day);
    return name;
  }
  std::string DayFile(int day) const { return folder_.file(BaseName(day) + ".txt"); }
  std::string Archive(int day) const { return folder_.file(BaseName(day) + ".zip"); }

  // A day file as the channel writes it, long enough for deflate to matter, with some
  // bytes above 0x7F as client text in the ANSI code page brings.
  static std::string DayLog(int day, int month = 4) {
    char line[128];
    std::snprintf(line, sizeof line, "Arquivo criado em %02d/%02d/2026 \r\n", day, month);
    std::string bytes = line;
    for (int i = 0; i < 400; ++i) {
      std::snprintf(line, sizeof line, "10:%02d:%02d  HLI {\"S\xE3o Jos\xE9 %d\", %d}\r\n", i / 60 % 60, i % 60, day,
                    i * day);
      bytes += line;
    }
    return bytes;
  }
  std::string PutDayFile(int day, int month = 4) {
    std::string bytes = DayLog(day, month);
    WriteFile(DayFile(day), bytes);
    return bytes;
  }

  // Takes the folder, as Habilita_Log does for each channel: this runs a rotation.
  void TakeFolder() { SetFolder(channel_, folder_.path().c_str()); }

  std::vector<std::string> Files() const { return ListFolder(folder_.path()); }
  static bool CreateFolder(const std::string& path) { return std::filesystem::create_directory(path); }
  static bool RemoveFolder(const std::string& path) { return std::filesystem::remove(path); }

  TempFolder folder_;
  LogChannel channel_;
};

}  // namespace velpra::testing
