// The USB transport over the scripted system: the device search, every code of writing and
// reading, the search anew after a refused write, and the bounded polling read.
#include "tests/support/fake_clock.h"
#include "tests/transport/transport_fixture.h"
#include "velpra/transport/transport_codes.h"
#include "velpra/transport/usb_port.h"

namespace velpra::testing {
namespace {

using usb_os::PathOutcome;
using usb_os::WriteOutcome;

// Two paths that differ only in their instance part, so the journal shows which device was opened.
const std::string kFirst = "\\\\?\\usb#vid_0dd4&pid_0195#first\\QZ";
const std::string kSecond = "\\\\?\\usb#vid_0dd4&pid_0195#second\\QZ";

class UsbTest : public TransportTest {
 protected:
  // Connects to the first device and clears the journal, so a test sees only the calls it causes
  // itself.
  void Open() {
    fake_os::Play(UsbFinds(kFirst));
    ASSERT_EQ(Connect(gUsbPort), kTransportOk);
    fake_os::Play({});
  }
  void TearDown() override {
    // Tests that take the events away give them back.
    if (gUsbPort.readEvent == usb_os::kNoEvent || gUsbPort.writeEvent == usb_os::kNoEvent) {
      // gUsbPort outlives the test, so a missing event would make later tests fail. Closing first
      // releases the one that may still exist before both are created again.
      CloseUsbEvents(gUsbPort);
      CreateUsbEvents(gUsbPort);
    }
    TransportTest::TearDown();
  }
};

// The device set is closed even when the search ends at its first index with nothing found.
TEST_F(UsbTest, WithNoPrinterConnectLogsTheAttemptAndReturns3) {
  fake_os::Play(UsbFindsNothing());
  EXPECT_EQ(Connect(gUsbPort), kNotConnected);
  EXPECT_TRUE(Logged("Trying Connect USB"));
  EXPECT_EQ(fake_os::Journal(),
            (std::vector<std::string>{"usb.OpenDeviceSet", "usb.DevicePath 0", "usb.CloseDeviceSet"}));
  EXPECT_EQ(IsConnected(gUsbPort), 0);
}

// A device that refuses to open does not end the search. Index 0 is found but refused, index 1 is
// skipped without an attempt to open it, and index 2 opens, giving three lookups but two opens.
TEST_F(UsbTest, TheFirstDeviceThatOpensIsUsed) {
  // The first is held by another program; an unreadable or too long member is passed over.
  fake_os::Play({{"usb.DevicePath", Of(PathOutcome::Found), 0, kFirst},
                 {"usb.OpenDevice", 0},
                 {"usb.DevicePath", Of(PathOutcome::Skipped)},
                 {"usb.DevicePath", Of(PathOutcome::Found), 0, kSecond},
                 {"usb.OpenDevice", 1}});
  EXPECT_EQ(Connect(gUsbPort), kTransportOk);
  EXPECT_EQ(Calls("usb.OpenDevice"),
            (std::vector<std::string>{"usb.OpenDevice " + kFirst, "usb.OpenDevice " + kSecond}));
  EXPECT_EQ(Calls("usb.DevicePath"),
            (std::vector<std::string>{"usb.DevicePath 0", "usb.DevicePath 1", "usb.DevicePath 2"}));
  EXPECT_EQ(IsConnected(gUsbPort), 1);
  // The device set is released; the device stays.
  EXPECT_EQ(fake_os::OpenResources(), 1u);
}

// As on the serial port, the second attempt is logged and then refused without touching the
// system.
TEST_F(UsbTest, ConnectWhileConnectedReturns1) {
  Open();
  EXPECT_EQ(Connect(gUsbPort), kAlreadyConnected);
  EXPECT_EQ(EntriesStartingWith("Trying Connect USB").size(), 2u);
  EXPECT_TRUE(fake_os::Journal().empty());
}

// These outcomes leave the handle in place: taking 2 of 3 bytes is a short transfer, and an
// ordinary failure is only reported. One Open() serves all the rows.
TEST_F(UsbTest, SendReportsEveryCode) {
  const std::vector<std::tuple<const char*, Script, int32_t>> cases = {
      {"written", UsbWrites(), kTransportOk},
      {"short", {{"usb.Write", Of(WriteOutcome::Written), 2}}, kShortTransfer},
      {"other failure", {{"usb.Write", Of(WriteOutcome::Failed)}}, kWriteFailed},
  };
  Open();
  for (const auto& [what, script, code] : cases) {
    SCOPED_TRACE(what);
    fake_os::Play(script);
    const uint8_t run[3] = {0x1B, 0x40, 0x0A};
    EXPECT_EQ(Send(gUsbPort, run, 3), code);
    EXPECT_EQ(IsConnected(gUsbPort), 1);
    EXPECT_TRUE(Calls("usb.Close").empty()) << "no search anew";
  }
  EXPECT_EQ(EntriesStartingWith("LLO\n").size(), cases.size());
}

// AccessDenied and InvalidHandle are treated as a device that has gone. Send closes the old
// handle, searches again and reports kWaitEndedOddly even when the search succeeds, so the caller
// has to send the run again.
TEST_F(UsbTest, ARefusedWriteSearchesAnewAndTheNextRunReachesTheNewDevice) {
  for (WriteOutcome refusal : {WriteOutcome::AccessDenied, WriteOutcome::InvalidHandle}) {
    SCOPED_TRACE(static_cast<int>(refusal));
    // The first refusal leaves the port connected to the second device, and Open() needs it
    // closed.
    Disconnect(gUsbPort);
    Open();
    // Copied now because Send replaces the handle in the record.
    const OsHandle stale = gUsbPort.handle;
    fake_os::Play(Then({{{"usb.Write", Of(refusal)}}, UsbFinds(kSecond)}));
    const uint8_t run[2] = {0x1B, 0x40};
    EXPECT_EQ(Send(gUsbPort, run, 2), kWaitEndedOddly);
    EXPECT_EQ(fake_os::Journal(),
              (std::vector<std::string>{"usb.Write 2 bytes", "usb.Close", "usb.OpenDeviceSet", "usb.DevicePath 0",
                                        "usb.OpenDevice " + kSecond, "usb.CloseDeviceSet"}));
    EXPECT_TRUE(fake_os::Written().empty()) << "the refused run is not written again";
    EXPECT_NE(gUsbPort.handle, stale);

    fake_os::Play(UsbWrites());
    EXPECT_EQ(Send(gUsbPort, run, 2), kTransportOk);
    EXPECT_EQ(fake_os::Written(), (std::vector<uint8_t>{0x1B, 0x40}));
  }
}

// Send does not turn a closed port away: it tries the write, and the InvalidHandle answer starts
// the same search. The run itself is not delivered, but the port ends up connected.
TEST_F(UsbTest, AWriteAfterClosingOpensAPrinterThatIsPresent) {
  Open();
  Disconnect(gUsbPort);
  fake_os::Play(Then({{{"usb.Write", Of(WriteOutcome::InvalidHandle)}}, UsbFinds(kFirst)}));
  const uint8_t run[1] = {0x0A};
  EXPECT_EQ(Send(gUsbPort, run, 1), kWaitEndedOddly);
  EXPECT_EQ(IsConnected(gUsbPort), 1);
  EXPECT_TRUE(Calls("usb.Close").empty()) << "there was no handle to close";
}

// Creation asks for the read event first and the write event second, so answers of 1 and 0 take
// away only the write event. Sending then fails before any system call, although the run is still
// logged.
TEST_F(UsbTest, MissingEventsFailWith22) {
  CloseUsbEvents(gUsbPort);
  fake_os::Play({{"usb.CreateIoEvent", 1}, {"usb.CreateIoEvent", 0}});
  CreateUsbEvents(gUsbPort);
  EXPECT_NE(gUsbPort.readEvent, usb_os::kNoEvent);
  EXPECT_EQ(gUsbPort.writeEvent, usb_os::kNoEvent);
  // Connecting does not depend on the events, so the fault shows only at the transfer.
  Open();
  const uint8_t run[1] = {0x0A};
  EXPECT_EQ(Send(gUsbPort, run, 1), kEventFailed);
  EXPECT_TRUE(fake_os::Journal().empty());
  EXPECT_EQ(EntriesStartingWith("LLO\n").size(), 1u);

  // The mirror case: now only the read event is missing. The port is still open from the first
  // half, so the failure comes from the event and not from a closed device.
  CloseUsbEvents(gUsbPort);
  fake_os::Play({{"usb.CreateIoEvent", 0}, {"usb.CreateIoEvent", 1}});
  CreateUsbEvents(gUsbPort);
  fake_os::Play({});
  uint8_t target = 0;
  EXPECT_EQ(ReadOne(gUsbPort, &target), kEventFailed);
  EXPECT_TRUE(fake_os::Journal().empty());
}

// Each system read waits 100 ms, and the calendar clock decides whether another one follows.
TEST_F(UsbTest, ReadOnePollsUntilAByteComesOrTwoSecondsPass) {
  Open();
  // Readings: start, then one after each read. A byte on the second read.
  fake_os::Play({{"usb.ReadOne", 0, fake_os::kNothing}, {"usb.ReadOne", 0, 0x12}});
  uint8_t target = 0;
  EXPECT_EQ(ReadOne(gUsbPort, &target), kTransportOk);
  EXPECT_EQ(target, 0x12);
  EXPECT_EQ(Calls("usb.ReadOne"), (std::vector<std::string>{"usb.ReadOne 100 ms", "usb.ReadOne 100 ms"}));

  // With the clock moving one second a reading, a start at t is followed by t+1 after the first
  // read, which allows another, and t+2 after the second, which ends the polling with kReadFailed.
  fake::SetCalendarSeconds(1'000'000, 1);
  fake_os::Play({{"usb.ReadOne", 0, fake_os::kNothing}, {"usb.ReadOne", 0, fake_os::kNothing}});
  target = 0;
  EXPECT_EQ(ReadOne(gUsbPort, &target), kReadFailed);
  EXPECT_EQ(target, 0);
}

// The events belong to the record rather than to the connection: both remain for the next Connect,
// and only the device is released.
TEST_F(UsbTest, DisconnectClosesTheDeviceButKeepsTheEvents) {
  Open();
  Disconnect(gUsbPort);
  EXPECT_EQ(fake_os::Journal(), std::vector<std::string>{"usb.Close"});
  EXPECT_EQ(fake_os::OpenResources(), 0u);
  EXPECT_EQ(fake_os::OpenEvents(), 2u);
}

}  // namespace
}  // namespace velpra::testing
