// A printer that misbehaves: answers twice, answers garbage, answers late, drops the
// connection during a status query, a tagged receipt or an image, or goes silent while
// another thread closes the port. Each call gives a truthful result, the next call after the
// fault has cleared works, and the day file keeps everything written before the fault.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "tests/reliability/reliability_fixture.h"
#include "tests/support/bmp_fixture.h"
#include "tests/support/day_file_entries.h"
#include "tests/support/temp_folder.h"
#include "tests/support/vprinter_peer/vprinter_peer.h"
#include "velpra.h"

namespace velpra::testing {
namespace {

constexpr int kPaperEnd = 32;  // Le_Status: paper end, what the answering printer reports
constexpr int kInOrder = 24;
constexpr int kNoReply = 0;

class PrinterFaultsTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(Habilita_Log(1, log_.path().c_str()), 1); }
  void TearDown() override {
    FechaPorta();
    Habilita_Log(0, log_.path().c_str());
  }
  std::string Logged() const { return LoggedText(log_.path()); }
  // Everything the day file held before is still its beginning.
  ::testing::AssertionResult Kept(const std::string& before) const {
    const std::string now = Logged();
    if (now.size() >= before.size() && now.compare(0, before.size(), before) == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the day file lost or changed what it held (" << before.size()
                                         << " bytes before, " << now.size() << " now)";
  }
  TempFolder log_;
};

struct AnswerCase {
  const char* mode;
  int host;
  int faultResult;  // Le_Status while the fault lasts
};

TEST_F(PrinterFaultsTest, StatusRepliesTwiceGarbageLateOrDroppedGiveTruthfulResults) {
  const AnswerCase cases[] = {
      // The second copy of a reply must not be taken for the reply to the next request.
      {"twice", 20, kPaperEnd},
      // Bytes that cannot be a status reply (bit 7 set, bit 1 clear) are no reply.
      {"garbage", 21, kNoReply},
      // A reply after the receive window is no reply, and not the next request's reply.
      {"late", 22, kNoReply},
      {"drop", 23, kNoReply},
  };
  for (const AnswerCase& c : cases) {
    SCOPED_TRACE(c.mode);
    AnsweringPrinter printer(ReliabilityAddress(c.host), std::string(c.mode) + ",ok");
    ASSERT_TRUE(printer.listening());
    ASSERT_EQ(IniciaPorta(printer.address().c_str()), 1);
    const std::string before = Logged();
    if (std::string(c.mode) == "twice") {
      // 0x16 twice: pin 3 high.
      EXPECT_EQ(Le_Status_Gaveta(), 2);
    }
    EXPECT_EQ(Le_Status(), c.faultResult);
    EXPECT_EQ(Le_Status(), c.faultResult) << "the fault's leftovers spoiled the next query";
    EXPECT_TRUE(Kept(before));
    // The fault clears with a new connection: a printer in order again.
    EXPECT_EQ(FechaPorta(), 1);
    ASSERT_EQ(IniciaPorta(printer.address().c_str()), 1);
    EXPECT_EQ(Le_Status(), kPaperEnd);
    EXPECT_EQ(Le_Status_Gaveta(), 2);
    EXPECT_EQ(FechaPorta(), 1);
    EXPECT_TRUE(Kept(before));
  }
}

// 1 when the receipt, the image or the status query went out whole.
struct DropCase {
  const char* name;
  int host;
  long long closeAfter;       // bytes of the connection, the probe included
  std::function<int()> call;  // with the fault: a job far larger than loopback's buffers
  int faultResult;
  std::function<int()> again;  // on the next connection
  int againResult;
};

TEST_F(PrinterFaultsTest, APrinterThatDropsTheConnectionMidwayIsReportedAndTheNextConnectionPrints) {
  TempFolder files;
  const std::string tall = files.file("tall.bmp"), small = files.file("small.bmp");
  // With the whole job buffered between the two ends before the printer goes, no write
  // could fail and 1 would be the truth. Linux lets a connection's send buffer grow to
  // 4 MiB (net.ipv4.tcp_wmem), and it fills to that within the few milliseconds the printer
  // takes to close after its last read (measured: 3.8 MiB at 5 ms), so the jobs are four
  // times that: the printer goes while the call is still writing. Wine's sockets are the
  // same kernel's.
  WriteFile(tall, SolidBlackBmp(2048, 65535));  // 16 MiB of raster, the tallest image there is
  WriteFile(small, SolidBlackBmp(576, 100));
  ASSERT_TRUE(FileExists(tall) && FileExists(small));
  std::string receipt = "<ce><b>Prefeitura</b></ce>\n";
  for (int i = 0; i < 450000; ++i) receipt += "Item " + std::to_string(i) + " ........................ 1,00\n";
  receipt += "<ean13>789123456789</ean13><gui>";  // about 17 MB
  const std::string shortReceipt = "<ce><b>Prefeitura</b></ce>\nItem 1 .... 1,00\n<gui>";

  const DropCase cases[] = {
      {"tagged receipt", 30, 3 + 3 + 6000, [&] { return ImprimeTextoTag(receipt.c_str()); }, 0,
       [&] { return ImprimeTextoTag(shortReceipt.c_str()); }, 1},
      {"image", 31, 3 + 17 + 20000, [&] { return ImprimeBmpEspecial(tall.c_str(), 0, 0, 0); }, 0,
       [&] { return ImprimeBmpEspecial(small.c_str(), 0, 0, 0); }, 1},
      // The printer goes once it has read the first request of the query.
      {"status query", 32, 3 + 3, [] { return Le_Status(); }, kNoReply, [] { return Le_Status(); }, kInOrder},
  };
  for (const DropCase& c : cases) {
    SCOPED_TRACE(c.name);
    PeerSettings settings;
    settings.closeAfter = c.closeAfter;
    VprinterPeer printer(ReliabilityAddress(c.host), settings);
    ASSERT_TRUE(printer.listening()) << printer.error();
    ASSERT_EQ(IniciaPorta(printer.address().c_str()), 1);
    const std::string before = Logged();
    EXPECT_EQ(c.call(), c.faultResult);
    EXPECT_TRUE(Kept(before));
    // The printer is back: a new connection prints the same thing whole.
    FechaPorta();
    ASSERT_TRUE(printer.waitForClosed(1));
    printer.set(PeerSettings{});
    ASSERT_EQ(IniciaPorta(printer.address().c_str()), 1);
    EXPECT_EQ(c.again(), c.againResult);
    EXPECT_EQ(FechaPorta(), 1);
    ASSERT_TRUE(printer.waitForClosed(2));
    EXPECT_TRUE(Kept(before));
  }
}

TEST_F(PrinterFaultsTest, FechaPortaWhileAnotherThreadWaitsForAReplyWaitsForItsCall) {
  PeerSettings silent;
  silent.silent = true;
  VprinterPeer printer(ReliabilityAddress(40));
  ASSERT_TRUE(printer.listening()) << printer.error();
  ASSERT_EQ(IniciaPorta(printer.address().c_str()), 1);
  printer.set(silent);

  // The printer records an exchange a moment after it answers: the probe's must be in its
  // records before they can tell the next request apart from it.
  ASSERT_TRUE(WaitFor(std::chrono::seconds(30), [&] { return !printer.exchanges().empty(); }));
  const size_t before = printer.exchanges().size();
  int status = -1;
  std::thread waiting([&] { status = Le_Status(); });
  // Once the printer has the request, the query is inside its receive window.
  EXPECT_TRUE(WaitFor(std::chrono::seconds(30), [&] { return printer.exchanges().size() > before; }));
  EXPECT_EQ(FechaPorta(), 1);
  waiting.join();
  // The query ran to the end of its window on the open port and found no reply; the close
  // came after it, whole, and closed a connected port. The day file's order says so: each
  // call writes its lines while it holds the library's lock (a clock read by each thread
  // after its call returned could not, as the threads may be paused between the two).
  EXPECT_EQ(status, kNoReply);
  const std::vector<std::string> entries = LoggedEntries(log_.path());
  size_t statusName = entries.size(), statusResult = entries.size(), closeName = entries.size();
  for (size_t i = 0; i < entries.size(); ++i) {
    if (entries[i] == "HLI Le_Status" && statusName == entries.size()) statusName = i;
    if (i > statusName && statusResult == entries.size() && entries[i].rfind("HLO", 0) == 0) statusResult = i;
    if (entries[i] == "HLI FechaPorta" && closeName == entries.size()) closeName = i;
  }
  ASSERT_LT(closeName, entries.size());
  ASSERT_LT(statusResult, entries.size());
  EXPECT_EQ(entries[statusResult], "HLO {\"0\"}");
  EXPECT_LT(statusResult, closeName) << "FechaPorta began inside Le_Status";

  // The printer answers again: the next connection works.
  printer.set(PeerSettings{});
  ASSERT_EQ(IniciaPorta(printer.address().c_str()), 1);
  EXPECT_EQ(Le_Status(), kInOrder);
}

}  // namespace
}  // namespace velpra::testing
