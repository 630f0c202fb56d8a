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

TEST_F(ConnectionTest, ARunLongerThanTheBufferGoesOutInOrderInBufferSizedWrites) {
  fake_os::Play(SerialOpens());
  ASSERT_EQ(OpenNumberedPort(ComSettings(1)), kTransportOk);
  std::vector<uint8_t> run(20000);
  for (size_t i = 0; i < run.size(); ++i) run[i] = static_cast<uint8_t>(i * 7 + i / 256);
  fake_os::Play(Then({SerialWrites(), SerialWrites(), SerialWrites()}));
  EXPECT_EQ(SendBytes(run.data(), static_cast<int32_t>(run.size())), kTransportOk);
  EXPECT_EQ(Calls("serial.Write"), (std::vector<std::string>{"serial.Write 8192 bytes within 83420 ms",
                                                             "serial.Write 8192 bytes within 83420 ms",
                                                             "serial.Write 3616 bytes within 37660 ms"}));
  EXPECT_EQ(fake_os::Written(), run);
  EXPECT_EQ(EntriesStartingWith("LLO\n").size(), 3u);
}

TEST_F(ConnectionTest, AFailedPieceStopsTheLongRun) {
  fake_os::Play(Then({UsbFinds()}));
  ASSERT_EQ(OpenNumberedPort(ComSettings(0)), kTransportOk);
  std::vector<uint8_t> run(3 * kSendBufferSize, 0x55);
  fake_os::Play({UsbWrites()[0], {"usb.Write", Of(usb_os::WriteOutcome::Failed)}});
  EXPECT_EQ(SendBytes(run.data(), static_cast<int32_t>(run.size())), kWriteFailed);
  EXPECT_EQ(Calls("usb.Write").size(), 2u);
  EXPECT_EQ(fake_os::Written().size(), static_cast<size_t>(kSendBufferSize));
}

TEST_F(ConnectionTest, BadRunsAndTargetsAreRefusedWithoutTouchingAPort) {
  EXPECT_EQ(SendBytes(nullptr, 5), kWriteFailed);
  const uint8_t run[1] = {0};
  EXPECT_EQ(SendBytes(run, -1), kWriteFailed);
  EXPECT_EQ(SendBytes(run, INT32_MIN), kWriteFailed);
  EXPECT_EQ(ReceiveByte(nullptr), kShortTransfer);
  EXPECT_TRUE(fake_os::Journal().empty());
  EXPECT_TRUE(EntriesStartingWith("LLO").empty());
}

TEST_F(ConnectionTest, AnEmptyRunStillGoesToTheTransport) {
  fake_os::Play(Then({SerialOpens()}));
  ASSERT_EQ(OpenNumberedPort(ComSettings(1)), kTransportOk);
  fake_os::Play(SerialWrites());
  EXPECT_EQ(SendBytes(nullptr, 0), kTransportOk);
  EXPECT_EQ(Calls("serial.Write"), std::vector<std::string>{"serial.Write 0 bytes within 1500 ms"});
}

TEST_F(ConnectionTest, RightAfterLoadingTheClosedSerialPortIsUsed) {
  EXPECT_EQ(ActivePortKind(), PortKind::Serial);
  const uint8_t run[3] = {0x10, 0x04, 0x02};
  // The line check of the closed port fails, so nothing is written.
  EXPECT_EQ(SendBytes(run, 3), kLineDown);
  EXPECT_TRUE(Calls("serial.Write").empty());
  uint8_t target = 0;
  fake::SetCalendarSeconds(1'000'000, 1);
  EXPECT_EQ(ReceiveByte(&target), kShortTransfer);
  EXPECT_TRUE(Logged("ERROR_SERIAL_TIMEOUT_ERROR"));
  EXPECT_EQ(ClosePort(), kNotConnected);
  EXPECT_EQ(FechaPorta(), 0);
}

TEST_F(ConnectionTest, APrinterThatDoesNotAnswerLeavesThePortOpen) {
  fake_os::Play(Then({SerialOpens(), SerialWrites(), {{"serial.ReadOne", Of(serial_os::IoOutcome::TimedOut)},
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
  fake_os::Play(Then({SerialOpens(), {{"serial.ClearLineErrors", 0}, {"serial.ClearLineErrors", 0},
                                      {"serial.SetEventMask", 1}, {"serial.ReadModemLines", Of(serial_os::ModemOutcome::Read), 0}}}));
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
  EXPECT_EQ(ActivePortKind(), PortKind::Serial);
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
  EXPECT_EQ(ActivePortKind(), PortKind::Ethernet);
  EXPECT_EQ(IsConnected(gSerialPort), 1) << "COM1 stays open, idle";

  // Every COM name now finds its family connected: 0, and the connection stays active.
  fake_os::Play({});
  EXPECT_EQ(IniciaPorta("COM3"), 0);
  EXPECT_EQ(ActivePortKind(), PortKind::Ethernet);
  EXPECT_TRUE(fake_os::Journal().empty());

  // Closing closes only the active transport.
  EXPECT_EQ(FechaPorta(), 1);
  EXPECT_EQ(IsConnected(gEthernetPort), 0);
  EXPECT_EQ(IsConnected(gSerialPort), 1);
  EXPECT_EQ(FechaPorta(), 0);

  // And the other way round: an address finds its connection up and does not select it.
  fake_os::Play(NetConnects());
  ASSERT_EQ(OpenNetworkPort("10.0.0.5"), kTransportOk);
  MakeActive(PortKind::Serial);
  fake_os::Play({});
  EXPECT_EQ(IniciaPorta("10.0.0.5"), 0);
  EXPECT_EQ(ActivePortKind(), PortKind::Serial);
}

TEST_F(ConnectionTest, AFailedOpenLeavesTheClosedTransportActive) {
  fake_os::Play(UsbFindsNothing());
  EXPECT_EQ(IniciaPorta("USB"), 0);
  EXPECT_EQ(ActivePortKind(), PortKind::Usb);
  EXPECT_EQ(IsConnected(gUsbPort), 0);
  // Writes now go to the closed USB transport, which searches again.
  fake_os::Play(Then({{{"usb.Write", Of(usb_os::WriteOutcome::InvalidHandle)}}, UsbFindsNothing()}));
  const uint8_t run[1] = {0x0A};
  EXPECT_EQ(SendBytes(run, 1), kWaitEndedOddly);

  fake_os::Play({{"net.OpenStreamSocket", 1}, {"net.Connect", 0}});
  EXPECT_EQ(IniciaPorta("10.0.0.5"), 0);
  EXPECT_EQ(ActivePortKind(), PortKind::Ethernet);
  fake_os::Play({});
  EXPECT_EQ(SendBytes(run, 1), kShortTransfer);
  EXPECT_EQ(ClosePort(), kNotConnected);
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
