// The serial and USB transports end to end on Linux, over pseudo-terminals that stand in for
// a COM port and for a USB printer node, reached through the documented overrides
// VELPRA_SERIAL_DIR and VELPRA_USB_DIR.
#include <sys/file.h>
#include <sys/resource.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>

#include "tests/support/shared_library.h"
#include "tests/transport_e2e/e2e_fixture.h"
#include "tests/transport_e2e/pty_printer.h"
#include "velpra.h"
#include "velpra/device/connection.h"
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
  EXPECT_EQ(SendBytes(gDevice, run.data(), run.size()), kTransportOk);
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

// A run whose byte values show any loss, reordering or repetition. Status requests
// (DLE) are left out, so the printer answers nothing.
std::vector<uint8_t> Pattern(size_t length, size_t seed) {
  std::vector<uint8_t> run(length);
  for (size_t i = 0; i < length; ++i) run[i] = static_cast<uint8_t>(0x20 + (i * 7 + seed) % 0xD0);
  return run;
}

std::vector<uint8_t> Joined(const std::vector<std::vector<uint8_t>>& runs) {
  std::vector<uint8_t> all;
  for (const auto& r : runs) all.insert(all.end(), r.begin(), r.end());
  return all;
}

PortSettings ComPort(int16_t number) {
  PortSettings s;
  s.portNumber = number;
  s.baudRate = 9600;
  return s;
}

// Bytes reported as written are the printer's even while it is not reading: neither the
// next write nor the closing of the port throws them away.
TEST_F(DeviceTest, APrinterThatReadsLateGetsEveryByteInOrder) {
  struct Case {
    const char* what;
    std::vector<std::vector<uint8_t>> runs;
    bool closeBeforeReading;
  };
  const std::vector<Case> cases = {
      {"reads after the second write", {Pattern(8000, 1), Pattern(10, 2)}, false},
      {"reads after FechaPorta", {Pattern(8000, 3)}, true},
      {"reads after two writes and FechaPorta", {Pattern(8192, 4), Pattern(3000, 5)}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PtyPrinter printer;
    ASSERT_TRUE(printer.ok());
    printer.HoldReading();
    std::remove(devices_.file("com9").c_str());
    Link("com9", printer.slavePath());
    ASSERT_EQ(OpenNumberedPort(gDevice, ComPort(9)), kTransportOk);
    for (const auto& run : c.runs) {
      EXPECT_EQ(SendBytes(gDevice, run.data(), run.size()), kTransportOk);
    }
    if (c.closeBeforeReading) {
      EXPECT_EQ(FechaPorta(), 1);
    }

    printer.StartReading();
    const std::vector<uint8_t> sent = Joined(c.runs);
    EXPECT_TRUE(printer.WaitFor(sent.size(), 10)) << printer.received().size() << " of " << sent.size();
    EXPECT_TRUE(printer.received() == sent) << "bytes lost, repeated or out of order";
    if (!c.closeBeforeReading) {
      EXPECT_EQ(FechaPorta(), 1);
    }
  }
}

// The tear-down at unload, run on a record of the test's own, lets the output go too.
TEST_F(DeviceTest, WhatWasWrittenBeforeUnloadReachesAPrinterThatReadsAfterwards) {
  PtyPrinter printer;
  ASSERT_TRUE(printer.ok());
  printer.HoldReading();
  Link("com11", printer.slavePath());
  auto port = std::make_unique<SerialPort>();
  ASSERT_EQ(Connect(*port, ComPort(11)), kTransportOk);
  const std::vector<uint8_t> run = Pattern(8000, 7);
  EXPECT_EQ(Send(*port, run.data(), 8000), kTransportOk);
  port.reset();

  EXPECT_TRUE(FreeToLock(printer.slavePath()));
  printer.StartReading();
  EXPECT_TRUE(printer.WaitFor(run.size(), 10)) << printer.received().size() << " of " << run.size();
  EXPECT_TRUE(printer.received() == run) << "bytes lost, repeated or out of order";
}

// A printer that stops reading fills the pseudo-terminal's buffers; the write that finds no
// room runs out after its allowance and reports 22. It is not left half-sent behind the next
// run: that run follows what the device had taken, and the port closes without waiting.
TEST_F(DeviceTest, AWriteToAPrinterThatDoesNotReadRunsOutAndTheNextCallWorks) {
  PtyPrinter printer;
  ASSERT_TRUE(printer.ok());
  printer.HoldReading();
  Link("com10", printer.slavePath());
  ASSERT_EQ(OpenNumberedPort(gDevice, ComPort(10)), kTransportOk);

  // Runs of 100 bytes until one finds the device full; its allowance at 9,600 bit/s is
  // 10 ms a byte plus 1,500 ms.
  std::vector<std::vector<uint8_t>> taken;
  std::vector<uint8_t> refused;
  double refusedAfter = 0;
  for (int i = 0; i < 5000 && refused.empty(); ++i) {
    std::vector<uint8_t> run = Pattern(100, static_cast<size_t>(i));
    const auto start = Clock::now();
    const int32_t code = SendBytes(gDevice, run.data(), 100);
    if (code == kTransportOk) {
      taken.push_back(run);
    } else {
      refusedAfter = std::chrono::duration<double>(Clock::now() - start).count();
      EXPECT_EQ(code, kEventFailed);
      refused = run;
    }
  }
  ASSERT_FALSE(refused.empty()) << "the device never filled up";
  std::printf("the device took %zu bytes; the write that found it full gave up after %.2f s\n", Joined(taken).size(),
              refusedAfter);
  EXPECT_GE(refusedAfter, 2.45);
  EXPECT_LT(refusedAfter, 3.5);

  // Closing does not wait on output the printer will not take.
  auto start = Clock::now();
  EXPECT_EQ(FechaPorta(), 1);
  EXPECT_LT(std::chrono::duration<double>(Clock::now() - start).count(), 1.5);

  printer.StartReading();
  ASSERT_EQ(OpenNumberedPort(gDevice, ComPort(10)), kTransportOk);
  const std::vector<uint8_t> next = Pattern(50, 99);
  EXPECT_EQ(SendBytes(gDevice, next.data(), 50), kTransportOk);

  // Every run reported as written, then at most the part of the refused run the device had
  // already taken, then the next run.
  const std::vector<uint8_t> before = Joined(taken);
  EXPECT_TRUE(printer.WaitFor(before.size() + next.size(), 10));
  const std::vector<uint8_t> got = printer.received();
  ASSERT_GE(got.size(), before.size() + next.size());
  EXPECT_TRUE(std::equal(before.begin(), before.end(), got.begin())) << "a run reported as written was lost";
  EXPECT_TRUE(std::equal(next.begin(), next.end(), got.end() - static_cast<ptrdiff_t>(next.size())));
  const size_t partial = got.size() - before.size() - next.size();
  EXPECT_LT(partial, refused.size());
  EXPECT_TRUE(std::equal(refused.begin(), refused.begin() + static_cast<ptrdiff_t>(partial),
                         got.begin() + static_cast<ptrdiff_t>(before.size())));
  EXPECT_EQ(FechaPorta(), 1);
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
  EXPECT_EQ(SendBytes(gDevice, run, 4), kTransportOk);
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
  ASSERT_EQ(OpenNumberedPort(gDevice, PortSettings{}), kTransportOk);

  const double cpuBefore = ProcessorSeconds();
  const auto start = Clock::now();
  uint8_t reply = 0;
  EXPECT_EQ(ReceiveByte(gDevice, &reply), kShortTransfer);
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
