// The ready check and the chunked write every printing routine is built on.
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

TEST_F(SendTest, RunsGoOutInOrderInWritesOfAtMost8192Bytes) {
  const std::vector<std::pair<size_t, std::vector<int>>> cases = {
      {0, {0}}, {1, {1}}, {8192, {8192}}, {8193, {8192, 1}}, {20000, {8192, 8192, 3616}}};
  for (const auto& [count, writes] : cases) {
    SCOPED_TRACE(count);
    Bytes run(count);
    for (size_t i = 0; i < count; ++i) run[i] = static_cast<uint8_t>(i * 31 + i / 251);
    fake_os::Play(Takes(static_cast<int>(writes.size())));
    EXPECT_EQ(SendInChunks(run.data(), run.size()), 1);
    EXPECT_EQ(TriedWrites(), writes);
    EXPECT_EQ(fake_os::Written(), run);
  }
}

TEST_F(SendTest, TheFirstFailedWriteEndsTheRunWith0) {
  struct Case {
    size_t count;
    Script printer;
    std::vector<int> tried;
    size_t taken;
  };
  const std::vector<Case> cases = {
      {100, Refuses(), {100}, 0},
      {8192, Refuses(), {8192}, 0},
      {20000, Refuses(), {8192}, 0},
      {20000, Then({Takes(), Refuses()}), {8192, 8192}, 8192},
      {20000, Then({Takes(2), Refuses()}), {8192, 8192, 3616}, 16384},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.tried));
    const Bytes run(c.count, 0x5A);
    fake_os::Play(c.printer);
    EXPECT_EQ(SendInChunks(run.data(), run.size()), 0);
    EXPECT_EQ(TriedWrites(), c.tried);
    EXPECT_EQ(fake_os::Written().size(), c.taken);
  }
}

}  // namespace
}  // namespace velpra::testing
