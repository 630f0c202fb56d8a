// The test peer itself: what a test reads back is what the printer saw and answered, and
// settings changed while it runs reach the next status request.
#include "tests/commands_e2e/commands_fixture.h"
#include "velpra.h"

namespace velpra::testing {
namespace {

class PeerTest : public VirtualPrinterCommandsTest {};

TEST_F(PeerTest, TheProbeOfIniciaPortaIsRecordedWithTheReplyOfTheCurrentSettings) {
  VprinterPeer printer(TestAddress(1));
  ASSERT_TRUE(printer.listening()) << printer.error();

  EXPECT_EQ(Open(printer), 1);
  CloseAndWait(printer);
  PeerSettings coverOpen;
  coverOpen.coverOpen = true;
  printer.set(coverOpen);
  EXPECT_EQ(Open(printer), 1);  // any reply opens the port
  CloseAndWait(printer, 2);
  PeerSettings silent;
  silent.silent = true;
  printer.set(silent);
  EXPECT_EQ(Open(printer), 0);
  CloseAndWait(printer, 3);

  EXPECT_EQ(printer.received(), (Bytes{0x10, 0x04, 0x02, 0x10, 0x04, 0x02, 0x10, 0x04, 0x02}));
  EXPECT_EQ(printer.exchanges(), (std::vector<StatusExchange>{{2, 0x12}, {2, 0x16}, {2, -1}}));
  EXPECT_EQ(printer.jobCount(), 0) << "status requests alone make no job";
}

TEST_F(PeerTest, AnAddressInUseIsReportedNotHidden) {
  VprinterPeer first(TestAddress(2));
  ASSERT_TRUE(first.listening()) << first.error();
  VprinterPeer second(TestAddress(2));
  EXPECT_FALSE(second.listening());
  EXPECT_NE(second.error().find("127.21."), std::string::npos) << second.error();
}

}  // namespace
}  // namespace velpra::testing
