// A COM port under Wine that is a pseudo-terminal: wine_com_pty.sh links COM n and COM n+1
// of the test prefix to the two ends of a pair made by socat. The library opens COM n; the
// test plays the printer on COM n+1 with plain Win32 serial calls.
#include <windows.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "tests/transport_e2e/e2e_fixture.h"
#include "velpra.h"
#include "velpra/device/connection.h"
#include "velpra/transport/serial_port.h"
#include "velpra/transport/transport_codes.h"

namespace velpra::testing {
namespace {

// The printer's end: answers DLE EOT n with 0x12 and keeps what it reads.
class ComPrinter {
 public:
  explicit ComPrinter(int port) {
    const std::string name = "\\\\.\\COM" + std::to_string(port);
    handle_ = CreateFileA(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (handle_ == INVALID_HANDLE_VALUE) return;
    COMMTIMEOUTS t{};
    t.ReadIntervalTimeout = MAXDWORD;
    t.ReadTotalTimeoutMultiplier = MAXDWORD;
    t.ReadTotalTimeoutConstant = 50;
    SetCommTimeouts(handle_, &t);
    thread_ = std::thread([this] { Serve(); });
  }
  ~ComPrinter() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
  }
  bool ok() const { return handle_ != INVALID_HANDLE_VALUE; }
  std::vector<uint8_t> received() {
    std::lock_guard<std::mutex> lock(mutex_);
    return received_;
  }
  bool WaitFor(size_t count) {
    for (int i = 0; i < 250 && received().size() < count; ++i) Sleep(20);
    return received().size() >= count;
  }

 private:
  void Serve() {
    size_t seen = 0;
    while (!stop_) {
      uint8_t buffer[256];
      DWORD n = 0;
      if (!::ReadFile(handle_, buffer, sizeof buffer, &n, nullptr) || n == 0) {
        Sleep(10);
        continue;
      }
      std::lock_guard<std::mutex> lock(mutex_);
      received_.insert(received_.end(), buffer, buffer + n);
      for (; seen + 3 <= received_.size(); ++seen) {
        if (received_[seen] == 0x10 && received_[seen + 1] == 0x04) {
          const uint8_t reply = 0x12;
          DWORD written = 0;
          ::WriteFile(handle_, &reply, 1, &written, nullptr);
        }
      }
    }
  }

  HANDLE handle_ = INVALID_HANDLE_VALUE;
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::vector<uint8_t> received_;
  std::thread thread_;
};

int PortFromEnvironment(const char* name) {
  const char* text = std::getenv(name);
  return text != nullptr ? std::atoi(text) : 0;
}

class WineComTest : public EndToEndTest {};

TEST_F(WineComTest, AComPortOnAPseudoTerminalOpensAndPassesTheLineCheck) {
  const int port = PortFromEnvironment("VELPRA_TEST_COM");
  ASSERT_GT(port, 0) << "run through wine_com_pty.sh, which makes the COM links";
  ComPrinter printer(port + 1);
  ASSERT_TRUE(printer.ok());
  ConfiguraTaxaSerial(9600);
  const std::string name = "COM" + std::to_string(port);

  // GetCommModemStatus is not supported on a pseudo-terminal; the line check lets the
  // probe through, and the printer's answer makes the result 1.
  EXPECT_EQ(IniciaPorta(name.c_str()), 1);
  EXPECT_TRUE(Logged("Trying Connect COM" + std::to_string(port) + " - BAUD:9600 bps"));
  EXPECT_TRUE(Logged("LLI\n" + DumpRow({0x12})));

  const uint8_t run[6] = {0x1B, 0x40, 'o', 'k', 0x0A, 0x00};
  EXPECT_EQ(SendBytes(gDevice, run, 6), kTransportOk);
  ASSERT_TRUE(printer.WaitFor(9));
  EXPECT_EQ(printer.received(), (std::vector<uint8_t>{0x10, 0x04, 0x02, 0x1B, 0x40, 'o', 'k', 0x0A, 0x00}));

  // Closed and opened again (Wine does not enforce the exclusive opening of a COM device,
  // so a second opener is not tried here).
  EXPECT_EQ(FechaPorta(), 1);
  EXPECT_EQ(IniciaPorta(name.c_str()), 1);
  EXPECT_EQ(FechaPorta(), 1);
}

TEST_F(WineComTest, ASilentPortTimesOut) {
  const int port = PortFromEnvironment("VELPRA_TEST_COM");
  ASSERT_GT(port, 0);
  PortSettings s;
  s.portNumber = static_cast<int16_t>(port);
  s.baudRate = 9600;
  ASSERT_EQ(Connect(gSerialPort, s), kTransportOk);
  uint8_t reply = 0;
  EXPECT_EQ(Receive(gSerialPort, &reply), kShortTransfer);
  EXPECT_TRUE(Logged("ERROR_SERIAL_TIMEOUT_ERROR"));
  EXPECT_EQ(IsConnected(gSerialPort), 1);
}

// Wine ends a COM port write once the kernel has its bytes. A printer that reads only after
// the port is closed still gets every byte the writes reported as sent: neither the purge
// before the next write nor the one at closing drops them. The first run is larger than
// the 4 KiB a pseudo-terminal's reading side takes in; the rest waits in the kernel's
// queue, which an output flush empties.
TEST_F(WineComTest, WrittenBytesReachAPrinterThatReadsLate) {
  const int port = PortFromEnvironment("VELPRA_TEST_COM");
  const char* late = std::getenv("VELPRA_TEST_LATE_DIR");
  ASSERT_TRUE(port > 0 && late != nullptr) << "run through wine_com_pty.sh, which makes the late reader";
  const std::string folder = late;
  PortSettings s;
  s.portNumber = static_cast<int16_t>(port + 2);
  s.baudRate = 115200;
  ASSERT_EQ(Connect(gSerialPort, s), kTransportOk);
  std::vector<uint8_t> sent(8000);
  for (size_t i = 0; i < sent.size(); ++i) sent[i] = static_cast<uint8_t>(i * 7 + i / 256);
  const std::vector<uint8_t> second = {'e', 'n', 'd', 0x0A, 0x1D, 0x56, 0x01};
  EXPECT_EQ(Send(gSerialPort, sent.data(), static_cast<int32_t>(sent.size())), kTransportOk);
  EXPECT_EQ(Send(gSerialPort, second.data(), static_cast<int32_t>(second.size())), kTransportOk);
  Disconnect(gSerialPort);
  sent.insert(sent.end(), second.begin(), second.end());

  const HANDLE go = CreateFileA((folder + "/go").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
  ASSERT_NE(go, INVALID_HANDLE_VALUE);
  CloseHandle(go);
  const std::string received = folder + "/received";
  for (int i = 0; i < 500 && GetFileAttributesA(received.c_str()) == INVALID_FILE_ATTRIBUTES; ++i) Sleep(20);
  std::FILE* f = std::fopen(received.c_str(), "rb");
  ASSERT_NE(f, nullptr) << "the late reader wrote nothing";
  std::vector<uint8_t> bytes(2 * sent.size());
  bytes.resize(std::fread(bytes.data(), 1, bytes.size(), f));
  std::fclose(f);
  EXPECT_EQ(bytes.size(), sent.size());
  EXPECT_TRUE(bytes == sent);
}

TEST_F(WineComTest, AComPortThatDoesNotExistGives4) {
  PortSettings s;
  s.portNumber = 231;
  s.baudRate = 9600;
  EXPECT_EQ(Connect(gSerialPort, s), kNoSuchPort);
}

}  // namespace
}  // namespace velpra::testing
