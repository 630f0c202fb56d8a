// The connection: which transport becomes active, the two families (serial and USB against
// Ethernet), the probe, closing, and runs longer than the send buffer.
#include "tests/support/fake_clock.h"
#include "tests/transport/transport_fixture.h"
#include "velpra.h"
#include "velpra/device/connection.h"
#include "velpra/device/printer_device.h"
#include "velpra/transport/ethernet_port.h"
#include "velpra/transport/serial_port.h"
#include "velpra/transport/transport_codes.h"
#include "velpra/transport/usb_port.h"

namespace velpra::testing {
namespace {

class ConnectionTest : public TransportTest {
 protected:
  void SetUp() override {
    TransportTest::SetUp();
    ConfiguraTaxaSerial(9600);
  }
};

// The one place a long run is split: every command and the tags send through it.
TEST_F(ConnectionTest, RunsGoOutInOrderInWritesOfAtMost8192Bytes) {
  const std::vector<std::pair<size_t, std::vector<int>>> cases = {
      {0, {0}}, {1, {1}}, {8192, {8192}}, {8193, {8192, 1}}, {20000, {8192, 8192, 3616}}};
  fake_os::Play(SerialOpens());
  ASSERT_EQ(OpenNumberedPort(gDevice, ComSettings(1)), kTransportOk);
  size_t dumps = 0;
  for (const auto& [count, writes] : cases) {
    SCOPED_TRACE(count);
    std::vector<uint8_t> run(count);
    for (size_t i = 0; i < count; ++i) run[i] = static_cast<uint8_t>(i * 7 + i / 251);
    Script printer;
    for (size_t i = 0; i < writes.size(); ++i) printer = Then({printer, SerialWrites()});
    fake_os::Play(printer);
    EXPECT_EQ(SendBytes(gDevice, run.data(), run.size()), kTransportOk);
    std::vector<std::string> expected;
    for (int size : writes) {
      // Each write has the allowance of its own size at 9600 bps: 10 ms a byte + 1500 ms.
      expected.push_back("serial.Write " + std::to_string(size) + " bytes within " + std::to_string(size * 10 + 1500) +
                         " ms");
    }
    EXPECT_EQ(Calls("serial.Write"), expected);
    EXPECT_EQ(fake_os::Written(), run);
    dumps += writes.size();
    EXPECT_EQ(EntriesStartingWith("LLO\n").size(), dumps) << "one dump per write";
  }
}

TEST_F(ConnectionTest, TheFirstFailedWriteEndsTheRun) {
  struct Case {
    size_t count;
    int takenBeforeTheFailure;  // writes of 8,192 bytes the printer took
    size_t tried;               // writes made in all
  };
  const std::vector<Case> cases = {{100, 0, 1}, {8192, 0, 1}, {20000, 0, 1}, {20000, 1, 2}, {20000, 2, 3}};
  fake_os::Play(UsbFinds());
  ASSERT_EQ(OpenNumberedPort(gDevice, ComSettings(0)), kTransportOk);
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(std::make_pair(c.count, c.takenBeforeTheFailure)));
    const std::vector<uint8_t> run(c.count, 0x55);
    Script printer;
    for (int i = 0; i < c.takenBeforeTheFailure; ++i) printer = Then({printer, UsbWrites()});
    printer.push_back({"usb.Write", Of(usb_os::WriteOutcome::Failed)});
    fake_os::Play(printer);
    EXPECT_EQ(SendBytes(gDevice, run.data(), run.size()), kWriteFailed);
    EXPECT_EQ(Calls("usb.Write").size(), c.tried);
    EXPECT_EQ(fake_os::Written().size(), static_cast<size_t>(c.takenBeforeTheFailure) * kSendBufferSize);
  }
}

TEST_F(ConnectionTest, BadRunsAndTargetsAreRefusedWithoutTouchingAPort) {
  // A count cannot be negative here: ComandoTX's own count is checked before the device.
  EXPECT_EQ(SendBytes(gDevice, nullptr, 5), kWriteFailed);
  EXPECT_EQ(ReceiveByte(gDevice, nullptr), kShortTransfer);
  EXPECT_TRUE(fake_os::Journal().empty());
  EXPECT_TRUE(EntriesStartingWith("LLO").empty());
}

TEST_F(ConnectionTest, AnEmptyRunStillGoesToTheTransport) {
  fake_os::Play(Then({SerialOpens()}));
  ASSERT_EQ(OpenNumberedPort(gDevice, ComSettings(1)), kTransportOk);
  fake_os::Play(SerialWrites());
  EXPECT_EQ(SendBytes(gDevice, nullptr, 0), kTransportOk);
  EXPECT_EQ(Calls("serial.Write"), std::vector<std::string>{"serial.Write 0 bytes within 1500 ms"});
}

TEST_F(ConnectionTest, RightAfterLoadingTheClosedSerialPortIsUsed) {
  EXPECT_EQ(ActivePortKind(gDevice), PortKind::Serial);
  const uint8_t run[3] = {0x10, 0x04, 0x02};
  // The line check of the closed port fails, so nothing is written.
  EXPECT_EQ(SendBytes(gDevice, run, 3), kLineDown);
  EXPECT_TRUE(Calls("serial.Write").empty());
  uint8_t target = 0;
  fake::SetCalendarSeconds(1'000'000, 1);
  EXPECT_EQ(ReceiveByte(gDevice, &target), kShortTransfer);
  EXPECT_TRUE(Logged("ERROR_SERIAL_TIMEOUT_ERROR"));
  EXPECT_EQ(ClosePort(gDevice), kNotConnected);
  EXPECT_EQ(FechaPorta(), 0);
}

TEST_F(ConnectionTest, APrinterThatDoesNotAnswerLeavesThePortOpen) {
  fake_os::Play(Then({SerialOpens(),
                      SerialWrites(),
                      {{"serial.ReadOne", Of(serial_os::IoOutcome::TimedOut)},
                       {"serial.ReadOne", Of(serial_os::IoOutcome::TimedOut)}}}));
  EXPECT_EQ(IniciaPorta("COM1"), 0);
  EXPECT_EQ(IsConnected(gSerialPort), 1);
  EXPECT_EQ(gDevice.statusByte[0], 0);
  // The same family finds it open and gives 0 without touching it, until it is closed.
  fake_os::Play({});
  EXPECT_EQ(IniciaPorta("COM1"), 0);
  EXPECT_EQ(IniciaPorta("USB"), 0);
  EXPECT_TRUE(fake_os::Journal().empty());
  EXPECT_EQ(FechaPorta(), 1);
  EXPECT_EQ(IsConnected(gSerialPort), 0);
}

TEST_F(ConnectionTest, AProbeThatCannotBeWrittenGives0) {
  fake_os::Play(Then({SerialOpens(),
                      {{"serial.ClearLineErrors", 0},
                       {"serial.ClearLineErrors", 0},
                       {"serial.SetEventMask", 1},
                       {"serial.ReadModemLines", Of(serial_os::ModemOutcome::Read), 0}}}));
  EXPECT_EQ(IniciaPorta("COM1"), 0);
  EXPECT_TRUE(Calls("serial.ReadOne").empty());
  EXPECT_EQ(IsConnected(gSerialPort), 1);
}

TEST_F(ConnectionTest, ASecondComPortWaitsForTheFirstToClose) {
  fake_os::Play(Then({SerialOpens(), SerialWrites(), SerialReads(0x12)}));
  EXPECT_EQ(IniciaPorta("COM1"), 1);
  fake_os::Play({});
  EXPECT_EQ(IniciaPorta("COM2"), 0);
  EXPECT_TRUE(fake_os::Journal().empty());
  EXPECT_EQ(ActivePortKind(gDevice), PortKind::Serial);
  EXPECT_EQ(FechaPorta(), 1);
  fake_os::Play(Then({SerialOpens(), SerialWrites(), SerialReads(0x12)}));
  EXPECT_EQ(IniciaPorta("COM2"), 1);
  EXPECT_EQ(Calls("serial.Open"), std::vector<std::string>{"serial.Open \\\\.\\COM2"});
}

TEST_F(ConnectionTest, TheTwoFamiliesAreCheckedApart) {
  fake_os::Play(Then({SerialOpens(), SerialWrites(), SerialReads(0x12)}));
  EXPECT_EQ(IniciaPorta("COM1"), 1);
  fake_os::Play(Then({NetConnects(), NetSends(), NetReceives(0x12)}));
  EXPECT_EQ(IniciaPorta("10.0.0.5"), 1);
  EXPECT_EQ(ActivePortKind(gDevice), PortKind::Ethernet);
  EXPECT_EQ(IsConnected(gSerialPort), 1) << "COM1 stays open, idle";

  // Every COM name now finds its family connected: 0, and the connection stays active.
  fake_os::Play({});
  EXPECT_EQ(IniciaPorta("COM3"), 0);
  EXPECT_EQ(ActivePortKind(gDevice), PortKind::Ethernet);
  EXPECT_TRUE(fake_os::Journal().empty());

  // Closing closes only the active transport.
  EXPECT_EQ(FechaPorta(), 1);
  EXPECT_EQ(IsConnected(gEthernetPort), 0);
  EXPECT_EQ(IsConnected(gSerialPort), 1);
  EXPECT_EQ(FechaPorta(), 0);

  // And the other way round: an address finds its connection up and does not select it.
  fake_os::Play(NetConnects());
  ASSERT_EQ(OpenNetworkPort(gDevice, "10.0.0.5"), kTransportOk);
  MakeActive(gDevice, PortKind::Serial);
  fake_os::Play({});
  EXPECT_EQ(IniciaPorta("10.0.0.5"), 0);
  EXPECT_EQ(ActivePortKind(gDevice), PortKind::Serial);
}

TEST_F(ConnectionTest, AFailedOpenLeavesTheClosedTransportActive) {
  fake_os::Play(UsbFindsNothing());
  EXPECT_EQ(IniciaPorta("USB"), 0);
  EXPECT_EQ(ActivePortKind(gDevice), PortKind::Usb);
  EXPECT_EQ(IsConnected(gUsbPort), 0);
  // Writes now go to the closed USB transport, which searches again.
  fake_os::Play(Then({{{"usb.Write", Of(usb_os::WriteOutcome::InvalidHandle)}}, UsbFindsNothing()}));
  const uint8_t run[1] = {0x0A};
  EXPECT_EQ(SendBytes(gDevice, run, 1), kWaitEndedOddly);

  fake_os::Play({{"net.OpenStreamSocket", 1}, {"net.Connect", 0}});
  EXPECT_EQ(IniciaPorta("10.0.0.5"), 0);
  EXPECT_EQ(ActivePortKind(gDevice), PortKind::Ethernet);
  fake_os::Play({});
  EXPECT_EQ(SendBytes(gDevice, run, 1), kShortTransfer);
  EXPECT_EQ(ClosePort(gDevice), kNotConnected);
}

TEST_F(ConnectionTest, TheProbeClearsTheStatusBytesAndReadsTheReply) {
  gDevice.statusByte[0] = 0x55;
  gDevice.statusByte[1] = 0x66;
  fake_os::Play(Then({UsbFinds(), UsbWrites(), UsbReads(0x12)}));
  EXPECT_EQ(IniciaPorta("usb"), 1);
  EXPECT_EQ(fake_os::Written(), (std::vector<uint8_t>{0x10, 0x04, 0x02}));
  EXPECT_EQ(gDevice.statusByte[0], 0x12);
  EXPECT_EQ(gDevice.statusByte[1], 0);
}

}  // namespace
}  // namespace velpra::testing
