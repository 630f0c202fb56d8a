// Every kind of port name IniciaPorta meets, with the transport it selects, what reaches
// the (scripted) devices and the result. No name is ever connected for real.
#include <cstring>

#include "tests/transport/transport_fixture.h"
#include "velpra.h"
#include "velpra/device/printer_device.h"
#include "velpra/transport/ethernet_port.h"
#include "velpra/transport/serial_port.h"
#include "velpra/transport/usb_port.h"

namespace velpra::testing {
namespace {

struct NameCase {
  const char* name;
  Script script;                   // what the devices answer
  int result;                      // of IniciaPorta
  PortKind kind;                   // active afterwards (starting from Serial)
  std::vector<std::string> opens;  // the open calls that reach the system; empty: none at all
};

std::vector<NameCase> Cases() {
  const std::string usbPath = "\\\\?\\usb#vid_0dd4&pid_0195#qz1\\QZ";
  const Script usbAnswers = Then({UsbFinds(usbPath), UsbWrites(), UsbReads(0x12)});
  const Script comAnswers = Then({SerialOpens(), SerialWrites(), SerialReads(0x12)});
  return {
      {"USB", usbAnswers, 1, PortKind::Usb, {"usb.OpenDevice " + usbPath}},
      {"usb", usbAnswers, 1, PortKind::Usb, {"usb.OpenDevice " + usbPath}},
      {"Usb", {}, 0, PortKind::Serial, {}},
      {"USB1", {}, 0, PortKind::Serial, {}},
      {"COM1", comAnswers, 1, PortKind::Serial, {"serial.Open \\\\.\\COM1"}},
      {"COM12", comAnswers, 1, PortKind::Serial, {"serial.Open \\\\.\\COM12"}},
      {"COM123", comAnswers, 1, PortKind::Serial, {"serial.Open \\\\.\\COM12"}},
      // Not refused as beyond 255: the third digit is never read.
      {"COM256", comAnswers, 1, PortKind::Serial, {"serial.Open \\\\.\\COM25"}},
      {"com3", comAnswers, 1, PortKind::Serial, {"serial.Open \\\\.\\COM3"}},
      {"COM 7", comAnswers, 1, PortKind::Serial, {"serial.Open \\\\.\\COM7"}},
      {"Com3", {}, 0, PortKind::Serial, {}},
      // A number that reads as 0 selects the USB transport.
      {"COM", UsbFindsNothing(), 0, PortKind::Usb, {"usb.OpenDeviceSet"}},
      {"COM0", UsbFindsNothing(), 0, PortKind::Usb, {"usb.OpenDeviceSet"}},
      {"COMx", UsbFindsNothing(), 0, PortKind::Usb, {"usb.OpenDeviceSet"}},
      // Refused with 4 before any device is touched.
      {"COM-1", {}, 0, PortKind::Serial, {}},
      {"LPT1", {}, 0, PortKind::Serial, {}},
      {"lpt1-long-name", {}, 0, PortKind::Serial, {}},
      {"1.2.3.4", {}, 0, PortKind::Serial, {}},
      {"10.0.0.1",
       Then({NetConnects(), NetSends(), NetReceives(0x12)}),
       1,
       PortKind::Ethernet,
       {"net.OpenStreamSocket", "net.Connect 10.0.0.1:9100"}},
      // Not looked up: the socket is made and closed again without a connection attempt.
      {"printer.local", {{"net.OpenStreamSocket", 1}}, 0, PortKind::Ethernet, {"net.OpenStreamSocket"}},
  };
}

void PrintTo(const NameCase& c, std::ostream* out) { *out << '"' << c.name << '"'; }

class PortNameTest : public TransportTest {};

// Each name on a freshly loaded library of its own.
class EachPortNameTest : public TransportTest, public ::testing::WithParamInterface<NameCase> {};

INSTANTIATE_TEST_SUITE_P(Names, EachPortNameTest, ::testing::ValuesIn(Cases()));

TEST_P(EachPortNameTest, SelectsItsTransport) {
  const NameCase& c = GetParam();
  std::snprintf(gDevice.baudText, sizeof gDevice.baudText, "%d", 9600);
  fake_os::Play(c.script);

  EXPECT_EQ(IniciaPorta(c.name), c.result);

  EXPECT_EQ(ActivePortKind(gDevice), c.kind);
  std::vector<std::string> opens;
  for (const std::string& call : fake_os::Journal()) {
    if (call.find(".Open") != std::string::npos && call.find(".OpenDeviceSet") == std::string::npos) {
      opens.push_back(call);
    }
    if (call.rfind("usb.OpenDeviceSet", 0) == 0 || call.rfind("net.Connect", 0) == 0) opens.push_back(call);
  }
  if (c.opens.empty()) {
    EXPECT_TRUE(fake_os::Journal().empty()) << ::testing::PrintToString(fake_os::Journal());
  } else {
    for (const std::string& expected : c.opens) {
      EXPECT_NE(std::find(opens.begin(), opens.end(), expected), opens.end()) << expected;
    }
  }
  // Whatever did not open left nothing open behind it.
  const int connected = IsConnected(gSerialPort) + IsConnected(gUsbPort) + IsConnected(gEthernetPort);
  EXPECT_EQ(connected, c.result);
  EXPECT_EQ(fake_os::OpenResources(), static_cast<size_t>(connected));
  EXPECT_EQ(fake_os::StepsLeft(), 0u);
}

TEST_F(PortNameTest, TheComLineShowsTheNumberReadAndTheStoredSpeed) {
  ConfiguraTaxaSerial(9600);
  EXPECT_EQ(IniciaPorta("COM-1"), 0);
  EXPECT_TRUE(Logged("Trying Connect COM-1 - BAUD:9600 bps"));
  fake_os::Play({{"serial.Open", Of(serial_os::OpenOutcome::NotFound)}});
  ConfiguraTaxaSerial(115200);
  EXPECT_EQ(IniciaPorta("COM3"), 0);
  EXPECT_TRUE(Logged("Trying Connect COM03 - BAUD:115200 bps"));
}

TEST_F(PortNameTest, ComBeforeAnySpeedIsStoredIsRefused) {
  // An empty speed text reads as 0, which the serial transport refuses with code 5 after
  // opening the device, and releases it again.
  fake_os::Play({{"serial.Open", Of(serial_os::OpenOutcome::Opened)}, {"serial.SetBufferSizes", 1}});
  EXPECT_EQ(IniciaPorta("COM1"), 0);
  EXPECT_TRUE(Logged("Trying Connect COM01 - BAUD:0 bps"));
  EXPECT_EQ(fake_os::OpenResources(), 0u);
  EXPECT_EQ(IsConnected(gSerialPort), 0);
}

TEST_F(PortNameTest, LptLeavesTheActiveTransportAlone) {
  MakeActive(gDevice, PortKind::Usb);
  EXPECT_EQ(IniciaPorta("LPT1"), 0);
  EXPECT_EQ(ActivePortKind(gDevice), PortKind::Usb);
  EXPECT_TRUE(fake_os::Journal().empty());
}

// Names of any bytes and length: a result and nothing left open.
TEST_F(PortNameTest, ArbitraryNamesNeverCrashOrLeaveAPortOpen) {
  uint32_t seed = 12345;
  auto next = [&] { return seed = seed * 1103515245u + 12345u; };
  std::vector<std::string> names = {"",
                                    "COM",
                                    "COM\xff\xfe",
                                    "USB\x01",
                                    std::string(100000, 'A'),
                                    std::string(300, '9') + ".1.1.1",
                                    "COM99999999999999999",
                                    "999.999.999.999"};
  for (int i = 0; i < 200; ++i) {
    std::string name;
    const size_t length = (next() >> 16) % 40;
    for (size_t k = 0; k < length; ++k) name += static_cast<char>(((next() >> 16) % 255) + 1);
    names.push_back(name);
  }
  std::snprintf(gDevice.baudText, sizeof gDevice.baudText, "%d", 9600);
  for (const std::string& name : names) {
    fake_os::Play({});
    EXPECT_EQ(IniciaPorta(name.c_str()), 0);
    EXPECT_EQ(fake_os::OpenResources(), 0u);
    EXPECT_TRUE(fake_os::Problems().empty());
  }
  EXPECT_EQ(IniciaPorta(nullptr), 0);
}

}  // namespace
}  // namespace velpra::testing
