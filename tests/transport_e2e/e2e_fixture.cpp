/*
 * Points the library's log at the test's own folder and reads the day file back as a list of
 * entries. SetUp has to succeed first; the lookups then read the file anew, so they see what was
 * logged up to that call.
 */
#include "tests/transport_e2e/e2e_fixture.h"

#include <algorithm>
#include <cstdio>

#include "tests/support/day_file_entries.h"
#include "tests/support/library_state.h"
#include "velpra.h"

namespace velpra::testing {

void EndToEndTest::SetUp() {
  ClosePorts();
  ASSERT_EQ(Habilita_Log(1, folder_.path().c_str()), 1);
}

void EndToEndTest::TearDown() {
  ClosePorts();
  // The channels keep the folder, which goes away with the test, but write nothing.
  Habilita_Log(0, folder_.path().c_str());
}

std::vector<std::string> EndToEndTest::Entries() const { return DayFileEntries(FindDayFile(folder_.path())); }

bool EndToEndTest::Logged(const std::string& text) const {
  const auto entries = Entries();
  return std::find(entries.begin(), entries.end(), text) != entries.end();
}

std::vector<std::string> EndToEndTest::EntriesFrom(const std::string& first) const {
  const auto entries = Entries();
  // With no match `at` is the end, and the result is empty.
  const auto at = std::find(entries.begin(), entries.end(), first);
  return std::vector<std::string>(at, entries.end());
}

std::string DumpRow(const std::vector<uint8_t>& bytes) {
  // Bytes past the sixteenth are ignored. {0x41, 0x12} gives "41 12 ", fourteen blank cells of
  // three spaces, then " A.".
  std::string row = "\t000: ";
  std::string shown = " ";
  for (size_t i = 0; i < 16; ++i) {
    if (i < bytes.size()) {
      char cell[4];
      std::snprintf(cell, sizeof cell, "%02X ", bytes[i]);
      row += cell;
      shown += bytes[i] >= 0x20 && bytes[i] <= 0x7E ? static_cast<char>(bytes[i]) : '.';
    } else {
      row += "   ";
    }
  }
  return row + shown;
}

}  // namespace velpra::testing
