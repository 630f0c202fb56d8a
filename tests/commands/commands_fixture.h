// The command routines over a printer on COM1 of the scripted operating system: each test plays
// the printer's side (writes taken or refused, status replies or silence) and reads back the
// runs the library wrote, one per write.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/transport/fake_os.h"

namespace velpra::testing {

using fake_os::Step;
using Script = std::vector<Step>;
using Bytes = std::vector<uint8_t>;

Script Then(std::initializer_list<Script> parts);
// `count` writes that the printer takes whole.
Script Takes(int count = 1);
// One write that fails.
Script Refuses();
// One status reply.
Script Replies(uint8_t byte);
// A receive window that closes without a byte.
Script Silent();
// The ready check answered with 0x12.
Script Ready();

Bytes B(std::initializer_list<int> bytes);
Bytes Join(std::initializer_list<Bytes> parts);
// The bytes of a text, as written.
Bytes T(const std::string& text);

// DLE EOT 2, the request of the ready check.
inline const Bytes kStatusRequest = {0x10, 0x04, 0x02};

class ScriptedCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The runs written, one per write the printer took, in order (the sizes come from the
  // journal, the bytes from what the device took).
  std::vector<Bytes> Runs() const;
  // The sizes of every write the library tried, taken or not.
  std::vector<int> TriedWrites() const;
  // How many times the seam call was made ("serial.ReadOne").
  int Calls(const std::string& call) const;
};

}  // namespace velpra::testing
