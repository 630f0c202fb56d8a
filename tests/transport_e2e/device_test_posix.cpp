// The serial and USB transports end to end on Linux, over pseudo-terminals that stand in for
// a COM port and for a USB printer node, reached through the documented overrides
// VELPRA_SERIAL_DIR and VELPRA_USB_DIR.
#include <sys/file.h>
#include <sys/resource.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <ctime>

#include "tests/support/shared_library.h"
#include "tests/transport_e2e/e2e_fixture.h"
#include "tests/transport_e2e/pty_printer.h"
#include "velpra.h"
#include "velpra/transport/dispatch.h"
#include "velpra/transport/serial_port.h"
#include "velpra/transport/transport_codes.h"
#include "velpra/transport/usb_port.h"

namespace velpra::testing {
namespace {

using Clock = std::chrono::steady_clock;

class DeviceTest : public EndToEndTest {
 protected:
  void SetUp() override {
    EndToEndTest::SetUp();
    setenv("VELPRA_SERIAL_DIR", devices_.path().c_str(), 1);
    setenv("VELPRA_USB_DIR", devices_.path().c_str(), 1);
  }
  void TearDown() override {
    EndToEndTest::TearDown();
    unsetenv("VELPRA_SERIAL_DIR");
    unsetenv("VELPRA_USB_DIR");
  }
  void Link(const std::string& name, const std::string& target) {
    ASSERT_EQ(symlink(target.c_str(), devices_.file(name).c_str()), 0) << name;
  }
  TempFolder devices_;
};

// True when another program could take the device for itself now.
bool FreeToLock(const std::string& path) {
  const int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  const bool free = flock(fd, LOCK_EX | LOCK_NB) == 0;
  close(fd);
  return free;
}

TEST_F(DeviceTest, ASerialRoundTripOverAPseudoTerminal) {
  PtyPrinter printer;
  ASSERT_TRUE(printer.ok());
  Link("com5", printer.slavePath());
  ConfiguraTaxaSerial(9600);

  // A pseudo-terminal has no modem-control lines: the line check lets the probe through.
  EXPECT_EQ(IniciaPorta("COM5"), 1);
  EXPECT_EQ(LastSerialDeviceName(), devices_.file("com5"));
  EXPECT_TRUE(Logged("Trying Connect COM05 - BAUD:9600 bps"));
  EXPECT_TRUE(Logged("LLI\n" + DumpRow({0x12})));

  // Raw line: a line feed and every byte value arrive as they were sent.
  std::vector<uint8_t> run;
  for (int b = 0; b < 256; ++b) run.push_back(static_cast<uint8_t>(b == 0x10 ? 0x11 : b));
  EXPECT_EQ(SendBytes(run.data(), static_cast<int32_t>(run.size())), kTransportOk);
  ASSERT_TRUE(printer.WaitFor(3 + run.size(), 5));
  const auto got = printer.received();
  EXPECT_EQ(std::vector<uint8_t>(got.begin() + 3, got.end()), run);

  // Nobody else may take the port while it is open.
  EXPECT_FALSE(FreeToLock(printer.slavePath()));
  EXPECT_EQ(FechaPorta(), 1);
  EXPECT_TRUE(FreeToLock(printer.slavePath()));
}

TEST_F(DeviceTest, SerialCodesOnARealDevice) {
  PtyPrinter printer(false);
  ASSERT_TRUE(printer.ok());
  Link("com6", printer.slavePath());
  PortSettings s;
  s.portNumber = 7;
  s.baudRate = 9600;
  EXPECT_EQ(Connect(gSerialPort, s), kNoSuchPort) << "no com7 in the folder";
  s.portNumber = 6;
  s.baudRate = 14400;
  EXPECT_EQ(Connect(gSerialPort, s), kBadSpeed);
  EXPECT_TRUE(FreeToLock(printer.slavePath())) << "released after the refusal";

  // Held by another program.
  const int holder = open(printer.slavePath().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  ASSERT_GE(holder, 0);
  ASSERT_EQ(flock(holder, LOCK_EX | LOCK_NB), 0);
  s.baudRate = 9600;
  EXPECT_EQ(Connect(gSerialPort, s), kOpenFailedOrReadTimedOut);
  close(holder);

  ASSERT_EQ(Connect(gSerialPort, s), kTransportOk);
  // A silent printer: one read attempt of 2.5 s, then the window is closed.
  const auto start = Clock::now();
  uint8_t reply = 0;
  EXPECT_EQ(Receive(gSerialPort, &reply), kShortTransfer);
  std::printf("silent serial printer: gave up after %.2f s\n",
              std::chrono::duration<double>(Clock::now() - start).count());
  EXPECT_TRUE(Logged("ERROR_SERIAL_TIMEOUT_ERROR"));
}

TEST_F(DeviceTest, AUsbRoundTripOverAnOverriddenPrinterNode) {
  PtyPrinter printer;
  ASSERT_TRUE(printer.ok());
  printer.MakeRaw();
  // lp0 cannot be opened (a dangling link); lp1 is the printer.
  Link("lp0", devices_.file("missing"));
  Link("lp1", printer.slavePath());

  EXPECT_EQ(IniciaPorta("USB"), 1);
  EXPECT_TRUE(Logged("Trying Connect USB"));
  const uint8_t run[4] = {0x1B, 0x40, 0x0A, 0x00};
  EXPECT_EQ(SendBytes(run, 4), kTransportOk);
  ASSERT_TRUE(printer.WaitFor(7, 5));
  EXPECT_EQ(printer.received(), (std::vector<uint8_t>{0x10, 0x04, 0x02, 0x1B, 0x40, 0x0A, 0x00}));
  EXPECT_EQ(FechaPorta(), 1);
}

TEST_F(DeviceTest, WithNoPrinterNodeUsbGives0) {
  EXPECT_EQ(IniciaPorta("USB"), 0);
  EXPECT_TRUE(Logged("Trying Connect USB"));
  EXPECT_EQ(IsConnected(gUsbPort), 0);
  EXPECT_EQ(FechaPorta(), 0);
}

double ProcessorSeconds() {
  rusage use{};
  getrusage(RUSAGE_SELF, &use);
  return static_cast<double>(use.ru_utime.tv_sec + use.ru_stime.tv_sec) +
         static_cast<double>(use.ru_utime.tv_usec + use.ru_stime.tv_usec) / 1e6;
}

TEST_F(DeviceTest, WaitingForAUsbReplyCostsNoProcessorTime) {
  PtyPrinter printer(false);
  ASSERT_TRUE(printer.ok());
  printer.MakeRaw();
  Link("lp0", printer.slavePath());
  ASSERT_EQ(OpenNumberedPort(PortSettings{}), kTransportOk);

  const double cpuBefore = ProcessorSeconds();
  const auto start = Clock::now();
  uint8_t reply = 0;
  EXPECT_EQ(ReceiveByte(&reply), kShortTransfer);
  const double wall = std::chrono::duration<double>(Clock::now() - start).count();
  const double cpu = ProcessorSeconds() - cpuBefore;
  std::printf("silent USB printer: %.2f s waited, %.3f s of processor time\n", wall, cpu);
  EXPECT_TRUE(Logged("ERROR_SERIAL_TIMEOUT_ERROR"));
  // A polling loop would burn the whole wait.
  EXPECT_LT(cpu, wall / 4);
  // The read is bounded: the caller is not held much past the window.
  EXPECT_LT(wall, 3.5);
}

using Fn1 = int (*)(const char*);
using Fn2 = int (*)(int, const char*);
using FnInt = int (*)(int);

TEST_F(DeviceTest, UnloadingTheLibraryClosesAnOpenComPort) {
  PtyPrinter printer;
  ASSERT_TRUE(printer.ok());
  Link("com8", printer.slavePath());
  SharedLibrary library(BuiltLibraryPath());
  ASSERT_TRUE(library.loaded());
  auto configuraTaxaSerial = reinterpret_cast<FnInt>(library.find("ConfiguraTaxaSerial"));
  auto iniciaPorta = reinterpret_cast<Fn1>(library.find("IniciaPorta"));
  ASSERT_NE(configuraTaxaSerial, nullptr);
  ASSERT_NE(iniciaPorta, nullptr);
  configuraTaxaSerial(9600);
  ASSERT_EQ(iniciaPorta("COM8"), 1);
  EXPECT_FALSE(FreeToLock(printer.slavePath()));
  EXPECT_TRUE(library.unload());
  EXPECT_TRUE(FreeToLock(printer.slavePath()));
}

}  // namespace
}  // namespace velpra::testing
