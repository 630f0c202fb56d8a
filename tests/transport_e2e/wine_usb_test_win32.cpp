// Under Wine there is no printer of the maker's driver: the USB search finds nothing.
#include "tests/transport_e2e/e2e_fixture.h"
#include "velpra.h"
#include "velpra/device/connection.h"

namespace velpra::testing {
namespace {

class WineUsbTest : public EndToEndTest {};

TEST_F(WineUsbTest, WithNoPrinterUsbGives0AfterTheAttemptLine) {
  EXPECT_EQ(IniciaPorta("USB"), 0);
  EXPECT_EQ(EntriesFrom("HLI IniciaPorta"),
            (std::vector<std::string>{"HLI IniciaPorta", "HLI {\"USB\"}", "Trying Connect USB", "HLO {\"0\"}"}));
  EXPECT_EQ(IsConnected(gUsbPort), 0);
  EXPECT_EQ(gUsbPort.handle, kNoHandle);
  EXPECT_EQ(FechaPorta(), 0);
}

}  // namespace
}  // namespace velpra::testing
