// End-to-end tests run the library's real seams and clock, linked into the test binary:
// logging into a fresh folder, every transport closed before and after each test.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/temp_folder.h"

namespace velpra::testing {

class EndToEndTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  std::vector<std::string> Entries() const;
  bool Logged(const std::string& text) const;
  // The entries from the first that equals `first` on.
  std::vector<std::string> EntriesFrom(const std::string& first) const;

  TempFolder folder_;
};

// The row of a hex dump of up to 16 bytes, as the day file shows it.
std::string DumpRow(const std::vector<uint8_t>& bytes);

}  // namespace velpra::testing
