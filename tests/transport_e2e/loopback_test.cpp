// The Ethernet transport end to end over real loopback TCP: a stand-in printer inside this
// binary listens on 127.3.<net>.<host>:9100, and the library's own sockets reach it.
#include <chrono>

#include "tests/support/shared_library.h"
#include "tests/transport_e2e/e2e_fixture.h"
#include "tests/transport_e2e/loopback_printer.h"
#include "velpra.h"
#include "velpra/device/connection.h"
#include "velpra/transport/ethernet_port.h"
#include "velpra/transport/transport_codes.h"

namespace velpra::testing {
namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

class LoopbackTest : public EndToEndTest {};

TEST_F(LoopbackTest, APrinterThatAnswersOpensThePortAndTheDayFileShowsCallsAndTraffic) {
  LoopbackPrinter printer(1, PrinterMode::Answers);
  ASSERT_TRUE(printer.listening()) << printer.address();

  EXPECT_EQ(IniciaPorta(printer.address().c_str()), 1);
  EXPECT_EQ(FechaPorta(), 1);

  // The printer stores a request before it answers, so these bytes are in place once IniciaPorta
  // has its reply. The exact match also shows that FechaPorta sends nothing.
  EXPECT_EQ(printer.received(), (std::vector<uint8_t>{0x10, 0x04, 0x02}));
  // The list runs to the end of the day file, so an extra, missing or reordered entry fails the
  // test. LLO holds the bytes sent to the printer and LLI those that came back.
  EXPECT_EQ(EntriesFrom("HLI IniciaPorta"), (std::vector<std::string>{
                                                "HLI IniciaPorta",
                                                "HLI {\"" + printer.address() + "\"}",
                                                "Trying Connect ETHERNET",
                                                printer.address(),
                                                "LLO\n" + DumpRow({0x10, 0x04, 0x02}),
                                                "LLI\n" + DumpRow({0x12}),
                                                "HLO {\"1\"}",
                                                "HLI FechaPorta",
                                                "HLO {\"1\"}",
                                            }));
}

TEST_F(LoopbackTest, APrinterThatNeverAnswersGives0AfterTheWindowAndStaysOpen) {
  LoopbackPrinter printer(2, PrinterMode::Silent);
  ASSERT_TRUE(printer.listening()) << printer.address();

  // The time is taken around the whole call, connecting included. The lower bound shows that the
  // library really waited for an answer, and the upper one fails a call that takes far too long.
  const auto start = Clock::now();
  EXPECT_EQ(IniciaPorta(printer.address().c_str()), 0);
  const double waited = SecondsSince(start);
  std::printf("silent printer: IniciaPorta gave up after %.2f s\n", waited);

  EXPECT_GE(waited, 0.9) << "the window lasts at least one second";
  EXPECT_LT(waited, 10.0);
  EXPECT_TRUE(Logged("ERROR_ETHERNET_TIMEOUT_ERROR"));
  // The 0 tells of the missing answer, not of a failed connection: the port is still open, which
  // is why FechaPorta gives 1 below.
  EXPECT_EQ(IsConnected(gEthernetPort), 1);
  // The same family finds the connection up.
  EXPECT_EQ(IniciaPorta(printer.address().c_str()), 0);
  EXPECT_EQ(FechaPorta(), 1);
}

TEST_F(LoopbackTest, APrinterThatClosesTheConnectionTimesTheNextReadOut) {
  LoopbackPrinter printer(3, PrinterMode::AnswersThenCloses);
  ASSERT_TRUE(printer.listening()) << printer.address();
  // This probe uses up the one answer the printer gives, so the next read finds no byte, just the
  // closed connection.
  ASSERT_EQ(IniciaPorta(printer.address().c_str()), 1);

  uint8_t reply = 0;
  // The closed connection is reported like a silent printer: a short transfer, the timeout entry
  // in the day file and `reply` left at 0.
  EXPECT_EQ(ReceiveByte(gDevice, &reply), kShortTransfer);
  EXPECT_EQ(reply, 0);
  EXPECT_TRUE(Logged("ERROR_ETHERNET_TIMEOUT_ERROR"));
  // Writing into the dropped connection fails sooner or later, and never ends the process.
  const uint8_t request[3] = {0x10, 0x04, 0x02};
  // The first write after the peer has closed can still succeed, because the kernel takes the
  // bytes before the peer's reset comes back. These three results are therefore ignored, and the
  // fourth write is the one that must fail.
  for (int i = 0; i < 3; ++i) SendBytes(gDevice, request, 3);
  EXPECT_EQ(SendBytes(gDevice, request, 3), kShortTransfer);
  EXPECT_EQ(IsConnected(gEthernetPort), 1) << "connected until FechaPorta";
  EXPECT_EQ(FechaPorta(), 1);
}

TEST_F(LoopbackTest, NobodyListeningGives0AndLeavesTheConnectionClosed) {
  // No printer in these tests takes host 9, so the connection is refused or times out.
  EXPECT_EQ(IniciaPorta(LoopbackAddress(9).c_str()), 0);
  EXPECT_EQ(IsConnected(gEthernetPort), 0);
  EXPECT_EQ(gEthernetPort.tcpSocket, net_os::kNoSocket);
  // With no connection to close, FechaPorta gives 0, not the 1 of the other tests.
  EXPECT_EQ(FechaPorta(), 0);
  EXPECT_TRUE(Logged(LoopbackAddress(9)));
}

TEST_F(LoopbackTest, ALongRunArrivesWholeAndInOrder) {
  LoopbackPrinter printer(4, PrinterMode::Silent);
  ASSERT_TRUE(printer.listening()) << printer.address();
  // Opened below IniciaPorta, whose probe would put 0x10 0x04 0x02 in front of the run and break
  // the exact comparison at the end.
  ASSERT_EQ(OpenNetworkPort(gDevice, printer.address().c_str()), kTransportOk);
  std::vector<uint8_t> run(20000);
  // The letters repeat every 26 bytes: index 25 is 'Z' and 26 is 'A' again. A block of 512 bytes
  // is no multiple of 26, so two neighbouring blocks that changed places would show.
  for (size_t i = 0; i < run.size(); ++i) run[i] = static_cast<uint8_t>('A' + i % 26);
  EXPECT_EQ(SendBytes(gDevice, run.data(), run.size()), kTransportOk);
  // SendBytes returns once the socket has taken the bytes, which may be before the printer's
  // thread has read them, hence the wait of up to five seconds.
  const auto until = Clock::now() + std::chrono::seconds(5);
  while (printer.received().size() < run.size() && Clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(printer.received(), run);
}

TEST_F(LoopbackTest, ClosingWithAnUnreadAnswerHangsUpWithoutAReset) {
  // A close with bytes still unread makes the socket send a reset, and a printer that gets
  // one may throw away what it took but has not printed yet.
  LoopbackPrinter printer(6, PrinterMode::AnswersTwice);
  ASSERT_TRUE(printer.listening()) << printer.address();
  // The printer sends both answers in one write, so the second is in, unread, as soon as
  // the probe has read the first.
  ASSERT_EQ(IniciaPorta(printer.address().c_str()), 1);
  EXPECT_EQ(FechaPorta(), 1);
  // The hang-up has to be seen first, since until then WasReset tells nothing about this
  // connection.
  ASSERT_TRUE(printer.WaitForHangUp(5));
  EXPECT_FALSE(printer.WasReset());
}

using IniciaPortaFn = int(VELPRA_CALL*)(const char*);
using HabilitaLogFn = int(VELPRA_CALL*)(int, const char*);

TEST_F(LoopbackTest, UnloadingTheLibraryClosesTheConnection) {
  LoopbackPrinter printer(5, PrinterMode::Answers);
  ASSERT_TRUE(printer.listening()) << printer.address();
  SharedLibrary library(BuiltLibraryPath());
  ASSERT_TRUE(library.loaded()) << BuiltLibraryPath();
  auto iniciaPorta = reinterpret_cast<IniciaPortaFn>(library.find("IniciaPorta"));
  auto habilitaLog = reinterpret_cast<HabilitaLogFn>(library.find("Habilita_Log"));
  ASSERT_NE(iniciaPorta, nullptr);
  ASSERT_NE(habilitaLog, nullptr);
  // SetUp turned logging on through the code linked into this binary; the loaded library is told
  // through its own entry point.
  habilitaLog(1, folder_.path().c_str());
  ASSERT_EQ(iniciaPorta(printer.address().c_str()), 1);
  // Zero seconds just looks at the flag. The connection must still be up here, or the hang-up seen
  // below would not prove that unloading caused it.
  EXPECT_FALSE(printer.WaitForHangUp(0));

  EXPECT_TRUE(library.unload());
  EXPECT_TRUE(printer.WaitForHangUp(5)) << "the connection is closed at unload";
}

}  // namespace
}  // namespace velpra::testing
