// The tear-downs the library runs at unload, on transport records of the test's own: each
// releases whatever its record holds, without looking at the active transport.
#include <memory>

#include "tests/transport/transport_fixture.h"
#include "velpra/transport/ethernet_port.h"
#include "velpra/transport/serial_port.h"
#include "velpra/transport/transport_codes.h"
#include "velpra/transport/usb_port.h"

namespace velpra::testing {
namespace {

// The base fixture closes the global ports, so the resources counted here belong to the test's own
// record.
class TeardownTest : public TransportTest {};

// Holding the record in a unique_ptr lets reset() run the destructor at a chosen moment, between
// clearing the journal and reading it. Opening at 4800 shows that the allowance, 14 ms a byte,
// comes from the record's own speed.
TEST_F(TeardownTest, AnOpenSerialPortFinishesItsOutputAndIsPurgedAndClosed) {
  auto port = std::make_unique<SerialPort>();
  fake_os::Play(SerialOpens());
  ASSERT_EQ(Connect(*port, ComSettings(4, 4800)), kTransportOk);
  fake_os::Play({});
  port.reset();
  EXPECT_EQ(fake_os::Journal(),
            (std::vector<std::string>{"serial.FinishOutput 14 ms a byte + 1500 ms", "serial.Purge", "serial.Close"}));
  EXPECT_EQ(fake_os::OpenResources(), 0u);
}

TEST_F(TeardownTest, TheUsbDeviceAndBothEventsAreReleased) {
  // Taken as a baseline because gUsbPort holds events too. The constructor adds two and the
  // destructor must return to this count.
  const size_t eventsBefore = fake_os::OpenEvents();
  auto port = std::make_unique<UsbPort>();
  EXPECT_EQ(fake_os::OpenEvents(), eventsBefore + 2);
  fake_os::Play(UsbFinds());
  ASSERT_EQ(Connect(*port), kTransportOk);
  fake_os::Play({});
  port.reset();
  // The device is closed before the events its transfers use.
  EXPECT_EQ(fake_os::Journal(), (std::vector<std::string>{"usb.Close", "usb.CloseIoEvent", "usb.CloseIoEvent"}));
  EXPECT_EQ(fake_os::OpenResources(), 0u);
  EXPECT_EQ(fake_os::OpenEvents(), eventsBefore);
}

// An open socket needs a single close and, unlike the serial port, no wait for output.
TEST_F(TeardownTest, TheSocketIsClosed) {
  auto port = std::make_unique<EthernetPort>();
  fake_os::Play(NetConnects());
  ASSERT_EQ(Connect(*port, "127.0.0.1"), kTransportOk);
  fake_os::Play({});
  port.reset();
  EXPECT_EQ(fake_os::Journal(), std::vector<std::string>{"net.Close"});
  EXPECT_EQ(fake_os::OpenResources(), 0u);
}

TEST_F(TeardownTest, ClosedTransportsReleaseNothing) {
  const size_t eventsBefore = fake_os::OpenEvents();
  { SerialPort serial; }
  { EthernetPort ethernet; }
  fake_os::Play({});
  {
    UsbPort usb;
    // Clears the journal once the constructor is done, so what remains comes from the destructor.
    // With no device open, the two events are all it has to release.
    fake_os::Play({});
  }
  EXPECT_EQ(fake_os::Journal(), (std::vector<std::string>{"usb.CloseIoEvent", "usb.CloseIoEvent"}));
  EXPECT_EQ(fake_os::OpenEvents(), eventsBefore);
}

}  // namespace
}  // namespace velpra::testing
