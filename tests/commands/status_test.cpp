// The status functions: the requests they make, in order, and what each printer state,
// a silent printer and an unwritten request give.
#include "tests/commands/commands_fixture.h"
#include "velpra.h"
#include "velpra/commands/commands.h"

namespace velpra::testing {
namespace {

// A request taken and answered; silent when the reply is absent.
Script Ask(int reply) {
  return reply < 0 ? Then({Takes(), Silent()}) : Then({Takes(), Replies(static_cast<uint8_t>(reply))});
}
// Lies outside 0 to 255, because every byte value, 0x00 included, can be scripted as a real reply.
constexpr int kSilent = -1;

// Reads the requests back through Runs, so Requests suits only scripts whose writes are all taken;
// tests with a refused request compare TriedWrites instead.
class StatusTest : public ScriptedCommandsTest {
 protected:
  // The n of every DLE EOT n written.
  std::vector<int> Requests() const {
    std::vector<int> numbers;
    for (const Bytes& run : Runs()) {
      EXPECT_EQ(run.size(), 3u);
      if (run.size() == 3 && run[0] == 0x10 && run[1] == 0x04) numbers.push_back(run[2]);
    }
    return numbers;
  }
};

// One pass asks DLE EOT 2 and then 4, and asks 4 even when 2 got no answer. A condition seen in
// the first pass counts only if the second pass confirms it, while a missing reply in either pass
// gives 0.
TEST_F(StatusTest, LeStatusAsksTwiceForAPrinterInOrderAndFourTimesForACondition) {
  struct Case {
    const char* what;
    std::vector<int> replies;  // to DLE EOT 2, 4, then 2, 4 of the second pass
    int result;
  };
  // Against the idle byte 0x12, 0x16 adds bit 2 (cover), 0x72 adds 0x60 (paper end) and 0x1E adds
  // 0x0C (near end). The cover's 9 wins over 32, and 32 wins over 5. The 0x20 in 0x7A counts for
  // nothing here, since the paper state is taken from the reply to DLE EOT 4.
  const std::vector<Case> cases = {
      {"in order", {0x12, 0x12}, 24},
      {"cover open", {0x16, 0x12, 0x16, 0x12}, 9},
      {"cover open and paper end: the cover first", {0x16, 0x72, 0x16, 0x72}, 9},
      {"paper end", {0x12, 0x72, 0x12, 0x72}, 32},
      {"paper near end", {0x12, 0x1E, 0x12, 0x1E}, 5},
      {"near end and end", {0x12, 0x7E, 0x12, 0x7E}, 32},
      {"out of paper, stopped", {0x32, 0x7E, 0x32, 0x7E}, 32},
      {"feed button and error bits are not conditions", {0x7A, 0x12}, 24},
      {"cover closed between the passes", {0x16, 0x12, 0x12, 0x12}, 24},
      {"paper loaded between the passes", {0x12, 0x72, 0x12, 0x12}, 24},
      {"silent", {kSilent, kSilent}, 0},
      {"no reply to DLE EOT 2 only", {kSilent, 0x12}, 0},
      {"no reply to DLE EOT 4 only", {0x16, kSilent}, 0},
      {"silent in the second pass", {0x16, 0x12, kSilent, kSilent}, 0},
      {"a zero byte", {0x00, 0x12}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Script printer;
    for (int reply : c.replies) printer = Then({printer, Ask(reply)});
    fake_os::Play(printer);
    EXPECT_EQ(Le_Status(), c.result);
    const std::vector<int> onePass = {2, 4}, twoPasses = {2, 4, 2, 4};
    // Two scripted replies mean that the first pass settled the result, four that a second pass
    // was needed.
    EXPECT_EQ(Requests(), c.replies.size() == 2 ? onePass : twoPasses);
  }
}

// Unlike CheckReady, which still waits for a reply after a failed request, these functions skip
// the read. Le_Status nevertheless tries its second request.
TEST_F(StatusTest, ARequestThatCannotBeWrittenIsNoReply) {
  fake_os::Play(Then({Refuses(), Refuses()}));
  EXPECT_EQ(Le_Status(), 0);
  EXPECT_EQ(TriedWrites(), (std::vector<int>{3, 3}));
  EXPECT_EQ(Calls("serial.ReadOne"), 0) << "no reply is awaited";
  fake_os::Play(Refuses());
  EXPECT_EQ(Le_Status_Gaveta(), 1);
  fake_os::Play(Refuses());
  // The sixth byte is a guard: it must keep 0xEE, as the function fills five bytes. The block is
  // the same one a silent printer gives.
  Bytes block(6, 0xEE);
  EXPECT_EQ(LeituraStatusEstendido(reinterpret_cast<char*>(block.data())), 0);
  EXPECT_EQ(block, B({0x80, 0x91, 0x90, 0x91, 0x40, 0xEE}));
}

TEST_F(StatusTest, TheDrawerSensorIsBit2OfDleEot1) {
  // 0x1A sets bit 3 alone and stays at 1, while 0x1E sets bits 2 and 3 and gives 2. Silence gives
  // 1, the same as a clear bit.
  const std::vector<std::pair<int, int>> cases = {{0x16, 2}, {0x12, 1}, {0x1A, 1}, {0x1E, 2}, {kSilent, 1}};
  for (const auto& [reply, result] : cases) {
    SCOPED_TRACE(reply);
    fake_os::Play(Ask(reply));
    EXPECT_EQ(Le_Status_Gaveta(), result);
    EXPECT_EQ(Requests(), std::vector<int>{1});
  }
}

TEST_F(StatusTest, TheExtendedBlockIsFiveBytesFromDleEot4) {
  // An answer adds 0x08 to the first byte and 0x04 to the second, turning 0x80, 0x91 into 0x88,
  // 0x95. Paper end then adds 0x08 to the second byte and near end 0x40, so 0x7E gives 0x95 + 0x08
  // + 0x40 = 0xDD. Reply 0x32 shows that bit 5 alone is enough for paper end. The last three bytes
  // do not change.
  const std::vector<std::pair<int, Bytes>> cases = {
      {0x12, B({0x88, 0x95, 0x90, 0x91, 0x40})}, {0x72, B({0x88, 0x9D, 0x90, 0x91, 0x40})},
      {0x1E, B({0x88, 0xD5, 0x90, 0x91, 0x40})}, {0x7E, B({0x88, 0xDD, 0x90, 0x91, 0x40})},
      {0x32, B({0x88, 0x9D, 0x90, 0x91, 0x40})}, {kSilent, B({0x80, 0x91, 0x90, 0x91, 0x40})},
  };
  for (const auto& [reply, block] : cases) {
    SCOPED_TRACE(reply);
    fake_os::Play(Ask(reply));
    Bytes buffer(8, 0xEE);
    EXPECT_EQ(LeituraStatusEstendido(reinterpret_cast<char*>(buffer.data())), 0);
    EXPECT_EQ(buffer, Join({block, B({0xEE, 0xEE, 0xEE})}));
    EXPECT_EQ(Requests(), std::vector<int>{4});
  }
}

TEST_F(StatusTest, TheNextReadyCheckAsksDleEot2Again) {
  // One script serves all four calls, because a Play between them would clear the journal that
  // Requests reads.
  fake_os::Play(Then({Ask(0x12), Ask(0x12), Ask(0x16), Ask(0x72), Ready()}));
  Bytes block(5);
  EXPECT_EQ(Le_Status(), 24);
  EXPECT_EQ(Le_Status_Gaveta(), 2);
  EXPECT_EQ(LeituraStatusEstendido(reinterpret_cast<char*>(block.data())), 0);
  EXPECT_TRUE(CheckReady(gDevice));
  EXPECT_EQ(Requests(), (std::vector<int>{2, 4, 1, 4, 2}));
}

TEST_F(StatusTest, QueryStatusGivesTheReplyByteOr0) {
  // The accepted and rejected replies fit the test (reply & 0x93) == 0x12: bits 1 and 4 set, bits
  // 0 and 7 clear. 0x7E passes; 0x13 fails on bit 0, 0x92 on bit 7 and 0x02 on bit 4.
  const std::vector<std::pair<Script, int>> cases = {
      {Ask(0x12), 0x12},
      {Ask(0x7E), 0x7E},
      {Ask(0x00), 0},
      {Ask(kSilent), 0},
      {Refuses(), 0},
      // Bytes without the fixed bits of a status reply are noise, not a status.
      {Ask(0xFF), 0},
      {Ask(0x13), 0},
      {Ask(0x92), 0},
      {Ask(0x02), 0}};
  for (const auto& [printer, result] : cases) {
    SCOPED_TRACE(result);
    // A stale value is planted so that a call returning the leftover byte instead of 0 after
    // silence or a refusal would be caught.
    gDevice.statusByte[0] = 0x55;
    fake_os::Play(printer);
    EXPECT_EQ(QueryStatus(gDevice, 4), result);
    EXPECT_EQ(TriedWrites(), std::vector<int>{3});
  }
}

}  // namespace
}  // namespace velpra::testing
