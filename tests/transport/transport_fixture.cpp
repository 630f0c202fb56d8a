/*
 * Builds the scripts of system answers that the transport tests play, and brings the library to a
 * known state around each test. A test hands a script to fake_os::Play, calls a transport, and
 * then compares the code with two records: the journal of system calls and the entries of the day
 * file. The helpers that read those records look them up afresh at each call, so they show the
 * state at that moment. Scripts must list their steps in the order the transport makes the calls.
 */
#include "tests/transport/transport_fixture.h"

#include <cstdio>

#include "tests/support/day_file_entries.h"
#include "tests/support/fake_clock.h"
#include "tests/support/library_state.h"
#include "velpra/device/connection.h"
#include "velpra/transport/ethernet_port.h"
#include "velpra/transport/serial_os.h"
#include "velpra/transport/serial_port.h"
#include "velpra/transport/usb_os.h"
#include "velpra/transport/usb_port.h"

namespace velpra::testing {

// An empty part adds nothing, so callers can pass one for "no further steps".
Script Then(std::initializer_list<Script> parts) {
  Script all;
  for (const Script& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

Script SerialOpens() {
  return {{"serial.Open", Of(serial_os::OpenOutcome::Opened)},
          {"serial.SetBufferSizes", 1},
          {"serial.ApplyLineSettings", 1},
          {"serial.ApplyReadIntervalTimeout", 1}};
}

// The two ClearLineErrors answers of 0 mean no pending errors, and kAll lets the write take the
// whole run.
Script SerialWrites(int modemLines) {
  return {{"serial.ClearLineErrors", 0},
          {"serial.ClearLineErrors", 0},
          {"serial.SetEventMask", 1},
          {"serial.ReadModemLines", Of(serial_os::ModemOutcome::Read), modemLines},
          {"serial.Write", Of(serial_os::IoOutcome::Completed), fake_os::kAll}};
}

Script SerialReads(int byte) { return {{"serial.ReadOne", Of(serial_os::IoOutcome::Completed), byte}}; }

// Only calls with an answer to choose are scripted; opening and closing the device set appear in
// the journal without a step here.
Script UsbFinds(const std::string& path) {
  return {{"usb.DevicePath", Of(usb_os::PathOutcome::Found), 0, path}, {"usb.OpenDevice", 1}};
}

Script UsbFindsNothing() { return {{"usb.DevicePath", Of(usb_os::PathOutcome::End)}}; }

Script UsbWrites() { return {{"usb.Write", Of(usb_os::WriteOutcome::Written), fake_os::kAll}}; }

Script UsbReads(int byte) { return {{"usb.ReadOne", 0, byte}}; }

Script NetConnects() { return {{"net.OpenStreamSocket", 1}, {"net.Connect", 1}}; }

Script NetSends() { return {{"net.Send", 1, fake_os::kAll}}; }

Script NetReceives(int byte) { return {{"net.ReceiveOne", Of(net_os::ReceiveOutcome::Byte), byte}}; }

PortSettings ComSettings(int16_t port, int32_t speed) {
  PortSettings s;
  s.portNumber = port;
  s.baudRate = speed;
  return s;
}

// The first empty script keeps closing the ports from using up an earlier test's steps, and the
// last one clears what the set-up itself recorded.
void TransportTest::SetUp() {
  fake_os::Play({});
  ClosePorts();
  ResetLogState();
  SetPortLogs(folder_.path().c_str(), 1);
  fake::SetCalendarSeconds(1'000'000, 1);
  fake_os::Play({});
}

// Fails a test for calls that went off the script and also for scripted steps the transport never
// asked for.
void TransportTest::TearDown() {
  EXPECT_TRUE(fake_os::Problems().empty()) << ::testing::PrintToString(fake_os::Problems());
  EXPECT_EQ(fake_os::StepsLeft(), 0u) << "script steps never reached";
}

// The file name carries the fake clock's day in two digits, so day 5 reads tvlog_05.txt. A clock
// moved to another day makes this read another file.
std::vector<std::string> TransportTest::Entries() const {
  char name[32];
  std::snprintf(name, sizeof name, "tvlog_%02d.txt", fake::CurrentLocalTime().day);
  return DayFileEntries(folder_.file(name));
}

bool TransportTest::Logged(const std::string& text) const {
  for (const std::string& e : Entries()) {
    if (e == text) return true;
  }
  return false;
}

std::vector<std::string> TransportTest::EntriesStartingWith(const std::string& prefix) const {
  std::vector<std::string> found;
  for (const std::string& e : Entries()) {
    // Searching backwards from position 0 can match only at the start, so text further inside an
    // entry does not count.
    if (e.rfind(prefix, 0) == 0) found.push_back(e);
  }
  return found;
}

std::vector<std::string> TransportTest::Calls(const std::string& call) const {
  std::vector<std::string> found;
  for (const std::string& c : fake_os::Journal()) {
    // The journal puts arguments after a space, so "serial.Write" finds "serial.Write 10 bytes
    // within 1600 ms".
    if (c == call || c.rfind(call + " ", 0) == 0) found.push_back(c);
  }
  return found;
}

}  // namespace velpra::testing
