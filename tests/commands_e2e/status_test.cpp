// The three status functions against the printer in each state it can be in, with the
// requests it saw: two for Le_Status on a printer in order, four when a condition shows.
#include "tests/commands_e2e/commands_fixture.h"
#include "velpra.h"

namespace velpra::testing {
namespace {

struct StatusCase {
  const char* name;
  PeerSettings settings;
  int opened;   // IniciaPorta: 1 for any reply
  int status;   // Le_Status
  int drawer;   // Le_Status_Gaveta
  Bytes block;  // LeituraStatusEstendido
  std::vector<int> leStatusRequests;
};

PeerSettings With(void (*change)(PeerSettings&)) {
  PeerSettings s;
  change(s);
  return s;
}

const Bytes kNoReply{0x80, 0x91, 0x90, 0x91, 0x40};

class StatusTest : public VirtualPrinterCommandsTest {};

TEST_F(StatusTest, EachPrinterStateGivesItsResultsAndItsRequests) {
  const std::vector<StatusCase> cases = {
      {"ready", {}, 1, 24, 1, {0x88, 0x95, 0x90, 0x91, 0x40}, {2, 4}},
      {"cover open",
       With([](PeerSettings& s) { s.coverOpen = true; }),
       1,
       9,
       1,
       {0x88, 0x95, 0x90, 0x91, 0x40},
       {2, 4, 2, 4}},
      {"paper near end",
       With([](PeerSettings& s) { s.paperNearEnd = true; }),
       1,
       5,
       1,
       {0x88, 0xD5, 0x90, 0x91, 0x40},
       {2, 4, 2, 4}},
      {"paper end",
       With([](PeerSettings& s) { s.paperEnd = true; }),
       1,
       32,
       1,
       {0x88, 0x9D, 0x90, 0x91, 0x40},
       {2, 4, 2, 4}},
      {"near end and paper end",
       With([](PeerSettings& s) { s.paperNearEnd = s.paperEnd = true; }),
       1,
       32,
       1,
       {0x88, 0xDD, 0x90, 0x91, 0x40},
       {2, 4, 2, 4}},
      {"drawer sensor high",
       With([](PeerSettings& s) { s.drawerHigh = true; }),
       1,
       24,
       2,
       {0x88, 0x95, 0x90, 0x91, 0x40},
       {2, 4}},
      // A request without a reply is no reply: not an open cover, not a drawer, not a block.
      {"silent", With([](PeerSettings& s) { s.silent = true; }), 0, 0, 1, kNoReply, {2, 4}},
      {"answering late",
       With([](PeerSettings& s) { s.answerDelayMs = 400; }),
       1,
       24,
       1,
       {0x88, 0x95, 0x90, 0x91, 0x40},
       {2, 4}},
  };

  VprinterPeer printer(TestAddress(20));
  ASSERT_TRUE(printer.listening()) << printer.error();
  int connections = 0;
  for (const StatusCase& c : cases) {
    SCOPED_TRACE(c.name);
    printer.set(c.settings);
    const size_t before = printer.exchanges().size();
    EXPECT_EQ(Open(printer), c.opened);
    EXPECT_EQ(Le_Status(), c.status);
    EXPECT_EQ(Le_Status_Gaveta(), c.drawer);
    char block[6] = {0, 0, 0, 0, 0, 0x5A};
    EXPECT_EQ(LeituraStatusEstendido(block), 0);
    EXPECT_TRUE(SameBytes(Bytes(block, block + 5), c.block));
    EXPECT_EQ(block[5], 0x5A) << "a sixth byte was touched";
    CloseAndWait(printer, ++connections);

    std::vector<int> expected{2};  // the probe
    expected.insert(expected.end(), c.leStatusRequests.begin(), c.leStatusRequests.end());
    expected.push_back(1);
    expected.push_back(4);
    const std::vector<int> all = printer.requests();
    EXPECT_EQ(std::vector<int>(all.begin() + static_cast<long>(std::min(before, all.size())), all.end()), expected);
  }
  // Every request went out as DLE EOT n and nothing else was sent.
  Bytes requests;
  for (int n : printer.requests()) requests.insert(requests.end(), {0x10, 0x04, static_cast<uint8_t>(n)});
  EXPECT_TRUE(SameBytes(printer.received(), requests));
}

}  // namespace
}  // namespace velpra::testing
