// A freshly loaded library with logging into a temporary folder, and the call-log lines
// read back without their time stamps.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/day_file_entries.h"
#include "tests/support/fake_clock.h"
#include "tests/support/library_state.h"
#include "tests/support/temp_folder.h"
#include "velpra.h"

namespace velpra::testing {

class FrameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetLogState();
    fake::SetLocalTime({2026, 12, 16, 10, 30, 5});
    // The print and status functions wait for replies that never come here; a clock that
    // moves lets each receive window close.
    fake::SetCalendarSeconds(1'000'000, 1);
  }
  void TearDown() override { ResetLogState(); }

  // Switches logging on into the temporary folder and forgets the lines that wrote.
  void EnableLog(int mode = 1) {
    Habilita_Log(mode, dir.path().c_str());
    skipped = Lines().size();
  }

  // The day file's entries, each without its time stamp.
  std::vector<std::string> Lines() const { return DayFileEntries(dir.file("tvlog_16.txt")); }

  // Only the call log's entries: the print functions also put their port traffic (LLO dumps,
  // time-outs) into the same day file.
  static std::vector<std::string> CallLogOnly(const std::vector<std::string>& entries) {
    std::vector<std::string> calls;
    for (const std::string& e : entries) {
      if (e.rfind("HLI ", 0) == 0 || e.rfind("HLO ", 0) == 0) calls.push_back(e);
    }
    return calls;
  }

  // The lines written since EnableLog.
  std::vector<std::string> NewLines() const {
    std::vector<std::string> all = Lines();
    return std::vector<std::string>(all.begin() + static_cast<long>(std::min(skipped, all.size())), all.end());
  }

  TempFolder dir;
  size_t skipped = 0;
};

}  // namespace velpra::testing
