// The receive window, written once (receive_window.h) and run by all three transports: one
// table of each transport's ways to miss a byte against what the window does with them.
#include "tests/support/fake_clock.h"
#include "tests/support/library_state.h"
#include "tests/transport/transport_fixture.h"
#include "velpra/transport/ethernet_port.h"
#include "velpra/transport/serial_port.h"
#include "velpra/transport/transport_codes.h"
#include "velpra/transport/usb_port.h"

namespace velpra::testing {
namespace {

struct WindowRow {
  const char* what;
  Transport* transport;
  PortRequest request;
  Script opens;
  Step hit;   // an attempt that delivers 0x12
  Step miss;  // an attempt that brings no byte
  const char* timeoutText;
};

std::vector<WindowRow> Rows() {
  PortRequest serial{ComSettings(3), nullptr};
  PortRequest usb{};
  PortRequest network{PortSettings{}, "10.0.0.5"};  // only the scripted sockets answer
  const Step serialHit = SerialReads(0x12)[0];
  const Step usbHit = UsbReads(0x12)[0];
  const Step netHit = NetReceives(0x12)[0];
  return {
      {"serial, read timed out",
       &gSerialPort,
       serial,
       SerialOpens(),
       serialHit,
       {"serial.ReadOne", Of(serial_os::IoOutcome::TimedOut)},
       "ERROR_SERIAL_TIMEOUT_ERROR"},
      {"serial, read failed",
       &gSerialPort,
       serial,
       SerialOpens(),
       serialHit,
       {"serial.ReadOne", Of(serial_os::IoOutcome::Failed)},
       "ERROR_SERIAL_TIMEOUT_ERROR"},
      // USB keeps the serial transport's text.
      {"usb, nothing read",
       &gUsbPort,
       usb,
       UsbFinds(),
       usbHit,
       {"usb.ReadOne", 0, fake_os::kNothing},
       "ERROR_SERIAL_TIMEOUT_ERROR"},
      {"ethernet, connection closed",
       &gEthernetPort,
       network,
       NetConnects(),
       netHit,
       {"net.ReceiveOne", Of(net_os::ReceiveOutcome::Closed)},
       "ERROR_ETHERNET_TIMEOUT_ERROR"},
      {"ethernet, receive timed out",
       &gEthernetPort,
       network,
       NetConnects(),
       netHit,
       {"net.ReceiveOne", Of(net_os::ReceiveOutcome::TimedOut)},
       "ERROR_ETHERNET_TIMEOUT_ERROR"},
      {"ethernet, receive failed",
       &gEthernetPort,
       network,
       NetConnects(),
       netHit,
       {"net.ReceiveOne", Of(net_os::ReceiveOutcome::Failed)},
       "ERROR_ETHERNET_TIMEOUT_ERROR"},
  };
}

struct WindowCase {
  const char* what;
  int64_t clockStep;  // seconds the calendar clock moves at each reading
  int misses;         // attempts without a byte before the one that delivers, if any
  bool delivers;
  int32_t code;
};

// The window opens at the first reading and closes once the clock has moved two seconds.
const WindowCase kCases[] = {
    {"a byte at once", 0, 0, true, kTransportOk},
    {"attempts without a byte are repeated while the window is open", 0, 3, true, kTransportOk},
    {"a silent printer: two attempts, then the window closes", 1, 2, false, kShortTransfer},
    {"a byte after the window closed counts as a time-out", 2, 0, true, kShortTransfer},
};

class ReceiveWindowTest : public TransportTest {};

TEST_F(ReceiveWindowTest, EveryTransportRunsTheOneWindow) {
  for (const WindowRow& row : Rows()) {
    for (const WindowCase& c : kCases) {
      SCOPED_TRACE(std::string(row.what) + ": " + c.what);
      ClosePorts();
      fake_os::Play(row.opens);
      ASSERT_EQ(row.transport->Open(row.request), kTransportOk);
      const size_t entriesBefore = Entries().size();

      Script printer(static_cast<size_t>(c.misses), row.miss);
      if (c.delivers) printer.push_back(row.hit);
      fake_os::Play(printer);
      fake::SetCalendarSeconds(1'000'000, c.clockStep);
      uint8_t target = 0;
      EXPECT_EQ(row.transport->ReadByte(&target), c.code);

      // Exactly the scripted attempts: one more would be a call off the script.
      EXPECT_EQ(fake_os::StepsLeft(), 0u);
      EXPECT_TRUE(fake_os::Problems().empty()) << ::testing::PrintToString(fake_os::Problems());
      EXPECT_EQ(target, c.delivers ? 0x12 : 0);
      const std::vector<std::string> all = Entries();
      ASSERT_EQ(all.size(), entriesBefore + 1) << "one entry: the byte's dump or the time-out";
      const std::string expected = c.code == kTransportOk ? "LLI\n\t000: 12 " : row.timeoutText;
      EXPECT_EQ(all.back().substr(0, expected.size()), expected);
    }
  }
  ClosePorts();
}

}  // namespace
}  // namespace velpra::testing
