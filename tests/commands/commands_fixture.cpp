#include "tests/commands/commands_fixture.h"

#include "tests/support/fake_clock.h"
#include "tests/support/library_state.h"
#include "velpra/device/printer_device.h"
#include "velpra/transport/dispatch.h"
#include "velpra/transport/ethernet_port.h"
#include "velpra/transport/port_kind.h"
#include "velpra/transport/serial_port.h"
#include "velpra/transport/transport_codes.h"
#include "velpra/transport/usb_os.h"
#include "velpra/transport/usb_port.h"

namespace velpra::testing {

Script Then(std::initializer_list<Script> parts) {
  Script all;
  for (const Script& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

Script Takes(int count) {
  return Script(static_cast<size_t>(count),
                Step{"usb.Write", fake_os::Of(usb_os::WriteOutcome::Written), fake_os::kAll});
}

Script Refuses() { return {{"usb.Write", fake_os::Of(usb_os::WriteOutcome::Failed)}}; }

Script Replies(uint8_t byte) { return {{"usb.ReadOne", 0, byte}}; }

// The clock moves a second at every reading, so the window sees two empty reads.
Script Silent() { return {{"usb.ReadOne", 0, fake_os::kNothing}, {"usb.ReadOne", 0, fake_os::kNothing}}; }

Script Ready() { return Then({Takes(), Replies(0x12)}); }

Bytes B(std::initializer_list<int> bytes) {
  Bytes out;
  for (int b : bytes) out.push_back(static_cast<uint8_t>(b));
  return out;
}

Bytes Join(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

void CommandsTest::SetUp() {
  fake_os::Play({});
  Disconnect(gSerialPort);
  Disconnect(gUsbPort);
  Disconnect(gEthernetPort);
  usbActive = 0;
  ethernetActive = 0;
  ResetLogState();
  // The port logs stay silent: these tests look at the bytes, the transports' own tests at the logs.
  gSerialPort.portLogMode = 0;
  gUsbPort.portLogMode = 0;
  gEthernetPort.portLogMode = 0;
  fake::SetCalendarSeconds(1'000'000, 1);
  fake_os::Play({{"usb.DevicePath", fake_os::Of(usb_os::PathOutcome::Found), 0, "usb-printer"}, {"usb.OpenDevice", 1}});
  PortSettings usb;
  usb.portNumber = 0;
  ASSERT_EQ(OpenNumberedPort(usb), kTransportOk);
  fake_os::Play({});
}

void CommandsTest::TearDown() {
  EXPECT_TRUE(fake_os::Problems().empty()) << ::testing::PrintToString(fake_os::Problems());
  EXPECT_EQ(fake_os::StepsLeft(), 0u) << "script steps never reached";
  EXPECT_EQ(gDevice.statusRequest[2], 2) << "the status request is back at DLE EOT 2";
}

std::vector<int> CommandsTest::TriedWrites() const {
  std::vector<int> sizes;
  for (const std::string& call : fake_os::Journal()) {
    if (call.rfind("usb.Write ", 0) == 0) sizes.push_back(std::stoi(call.substr(10)));
  }
  return sizes;
}

std::vector<Bytes> CommandsTest::Runs() const {
  std::vector<Bytes> runs;
  const Bytes& written = fake_os::Written();
  size_t at = 0;
  for (int size : TriedWrites()) {
    const size_t n = static_cast<size_t>(size);
    if (at + n > written.size()) {
      ADD_FAILURE() << "a write was not taken whole; use TriedWrites";
      break;
    }
    runs.emplace_back(written.begin() + static_cast<std::ptrdiff_t>(at),
                      written.begin() + static_cast<std::ptrdiff_t>(at + n));
    at += n;
  }
  return runs;
}

}  // namespace velpra::testing
