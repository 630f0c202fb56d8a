/*
 * Builds scripts of operating system calls that play the printer's side, and turns what was
 * recorded back into bytes and counts a test can compare. SetUp opens port 1 on the shared gDevice
 * under a script of its own, then plays an empty one, so a test begins with an open port and no
 * recorded calls. The test plays its script, calls the library and reads the journal and the
 * written bytes, which start afresh at each Play. TearDown fails the test if the last script was
 * not used up.
 */
#include "tests/commands/commands_fixture.h"

#include "tests/support/fake_clock.h"
#include "tests/support/library_state.h"
#include "velpra/device/connection.h"
#include "velpra/device/printer_device.h"
#include "velpra/transport/ethernet_port.h"
#include "velpra/transport/serial_os.h"
#include "velpra/transport/serial_port.h"
#include "velpra/transport/transport_codes.h"
#include "velpra/transport/usb_port.h"

namespace velpra::testing {

Script Then(std::initializer_list<Script> parts) {
  Script all;
  for (const Script& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

namespace {

// The serial transport checks the line before every write.
Script Write(serial_os::IoOutcome outcome) {
  // One write takes these five steps in this order, so Takes(2) makes ten; a change in the
  // transport's call sequence has to be mirrored here.
  return {{"serial.ClearLineErrors", 0},
          {"serial.ClearLineErrors", 0},
          {"serial.SetEventMask", 1},
          {"serial.ReadModemLines", fake_os::Of(serial_os::ModemOutcome::Read), 1},
          {"serial.Write", fake_os::Of(outcome), fake_os::kAll}};
}

}  // namespace

Script Takes(int count) {
  Script all;
  for (int i = 0; i < count; ++i) all = Then({all, Write(serial_os::IoOutcome::Completed)});
  return all;
}

Script Refuses() { return Write(serial_os::IoOutcome::Failed); }

Script Replies(uint8_t byte) { return {{"serial.ReadOne", fake_os::Of(serial_os::IoOutcome::Completed), byte}}; }

// The clock moves a second at every reading, so the window sees two empty reads.
Script Silent() {
  return {{"serial.ReadOne", fake_os::Of(serial_os::IoOutcome::TimedOut)},
          {"serial.ReadOne", fake_os::Of(serial_os::IoOutcome::TimedOut)}};
}

Script Ready() { return Then({Takes(), Replies(0x12)}); }

Bytes B(std::initializer_list<int> bytes) {
  Bytes out;
  for (int b : bytes) out.push_back(static_cast<uint8_t>(b));
  return out;
}

Bytes T(const std::string& text) { return Bytes(text.begin(), text.end()); }

Bytes Join(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

void ScriptedCommandsTest::SetUp() {
  fake_os::Play({});
  ClosePorts();
  ResetLogState();
  // The port logs stay silent: these tests look at the bytes, the transports' own tests at the logs.
  gSerialPort.portLogMode = 0;
  gUsbPort.portLogMode = 0;
  gEthernetPort.portLogMode = 0;
  fake::SetCalendarSeconds(1'000'000, 1);
  fake_os::Play({{"serial.Open", fake_os::Of(serial_os::OpenOutcome::Opened)},
                 {"serial.SetBufferSizes", 1},
                 {"serial.ApplyLineSettings", 1},
                 {"serial.ApplyReadIntervalTimeout", 1}});
  PortSettings com;
  com.portNumber = 1;
  com.baudRate = 9600;
  ASSERT_EQ(OpenNumberedPort(gDevice, com), kTransportOk);
  fake_os::Play({});
}

void ScriptedCommandsTest::TearDown() {
  EXPECT_TRUE(fake_os::Problems().empty()) << ::testing::PrintToString(fake_os::Problems());
  EXPECT_EQ(fake_os::StepsLeft(), 0u) << "script steps never reached";
  // gDevice outlives the test, so a 1 or 4 left here by a status call would carry over into the
  // next test's ready check.
  EXPECT_EQ(gDevice.statusRequest[2], 2) << "the status request is back at DLE EOT 2";
}

std::vector<int> ScriptedCommandsTest::TriedWrites() const {
  std::vector<int> sizes;
  for (const std::string& call : fake_os::Journal()) {
    // The prefix with its space is 13 characters, so "serial.Write 3" yields 3.
    if (call.rfind("serial.Write ", 0) == 0) sizes.push_back(std::stoi(call.substr(13)));
  }
  return sizes;
}

int ScriptedCommandsTest::Calls(const std::string& call) const {
  int count = 0;
  for (const std::string& c : fake_os::Journal()) {
    // The added space keeps a longer name that merely starts with `call` from being counted.
    if (c == call || c.rfind(call + " ", 0) == 0) ++count;
  }
  return count;
}

std::vector<Bytes> ScriptedCommandsTest::Runs() const {
  std::vector<Bytes> runs;
  const Bytes& written = fake_os::Written();
  size_t at = 0;
  for (int size : TriedWrites()) {
    const size_t n = static_cast<size_t>(size);
    // A refused write has a size in the journal but no bytes, so the slices run past the end:
    // sizes 3, 3, 2 with the second refused leave 5 bytes, and the second slice would need 6.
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
