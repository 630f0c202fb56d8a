// The ready check every printing routine is built on (the device splits long runs: tests/device).
#include "tests/commands/commands_fixture.h"
#include "velpra/commands/commands.h"

namespace velpra::testing {
namespace {

using SendTest = ScriptedCommandsTest;

TEST_F(SendTest, OnlyTheReadyReplyToDleEot2IsReady) {
  struct Case {
    const char* what;
    Script printer;
    bool ready;
    uint8_t stored;
    bool requestTaken = true;
  };
  const std::vector<Case> cases = {
      {"ready", Then({Takes(), Replies(0x12)}), true, 0x12},
      {"cover open", Then({Takes(), Replies(0x16)}), false, 0x16},
      {"paper end stop", Then({Takes(), Replies(0x32)}), false, 0x32},
      {"a zero byte", Then({Takes(), Replies(0x00)}), false, 0x00},
      {"silent", Then({Takes(), Silent()}), false, 0x00},
      // The reply is still awaited after a failed request, as the check never looks at it.
      {"request not written", Then({Refuses(), Silent()}), false, 0x00, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    gDevice.statusByte[0] = 0x12;
    gDevice.statusByte[1] = 0x77;
    fake_os::Play(c.printer);
    EXPECT_EQ(CheckReady(gDevice), c.ready);
    EXPECT_EQ(TriedWrites(), std::vector<int>{3});
    EXPECT_EQ(fake_os::Written(), c.requestTaken ? B({0x10, 0x04, 0x02}) : Bytes{});
    EXPECT_EQ(gDevice.statusByte[0], c.stored);
    EXPECT_EQ(gDevice.statusByte[1], 0);
    EXPECT_EQ(fake_os::StepsLeft(), 0u);
  }
}

}  // namespace
}  // namespace velpra::testing
