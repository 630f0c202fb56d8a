// The virtual printer embedded in a test process: TCP on loopback, the pseudo-terminal,
// status answers, live state changes, faults and job boundaries.
#include <chrono>
#include <thread>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "net_client.h"
#include "test_support.h"
#include "tests/support/temp_folder.h"
#include "vprinter/decoder.h"
#include "vprinter/virtual_printer.h"

namespace {

using namespace std::chrono_literals;
using velpra::testing::ReadBytes;
using velpra::testing::TempFolder;
using velpra::testing::WriteFile;
using vprinter::Op;
using vprinter::VirtualPrinter;
using vptest::Bytes;
using vptest::Stream;

// The three requests are DLE EOT n, told apart by the last byte alone; each one that is answered
// brings back a single byte.
const Bytes kAskPrinter = {0x10, 0x04, 1};
const Bytes kAskOffline = {0x10, 0x04, 2};
const Bytes kAskPaper = {0x10, 0x04, 4};

// Sends one request and waits for its one-byte answer. A failed send gives -3, apart from
// ReadByte's -1 for silence and -2 for a closed line, so a failed comparison shows which step went
// wrong.
int Ask(int fd, const Bytes& request, int timeoutMs = 2000) {
  if (!vptest::SendAll(fd, request)) return -3;
  return vptest::ReadByte(fd, timeoutMs);
}

class TcpPrinter : public ::testing::Test {
 protected:
  void start(vprinter::PrinterOptions options = {}) {
    printer_ = std::make_unique<VirtualPrinter>(options);
    std::string error;
    // Port 0 lets the system pick a free port, so test runs side by side do not collide; the real
    // number is known only after listening, hence tcpPort() below.
    ASSERT_TRUE(printer_->listenTcp(kAddress, 0, &error)) << error;
    port_ = printer_->tcpPort();
    ASSERT_GT(port_, 0);
  }
  int connect() { return vptest::ConnectTcp(kAddress, port_); }

  static constexpr const char* kAddress = "127.0.0.44";
  std::unique_ptr<VirtualPrinter> printer_;
  int port_ = 0;
};

TEST_F(TcpPrinter, StatusRepliesFollowTheStateAsItChanges) {
  start();
  const int fd = connect();
  ASSERT_GE(fd, 0);
  // 0x12 is the answer with nothing to report: bits 1 and 4 are fixed on in these status bytes.
  // The other expected values add bits to it.
  EXPECT_EQ(Ask(fd, kAskOffline), 0x12);
  EXPECT_EQ(Ask(fd, kAskPaper), 0x12);
  vprinter::PrinterStatus status;
  status.paperEnd = true;
  status.drawerPinHigh = true;
  printer_->setStatus(status);
  // Paper end adds 0x60 to the paper answer (0x12 + 0x60 = 0x72) and 0x20 to the offline one
  // (0x32). The printer answer gets 0x08 for offline and 0x04 for the drawer pin: 0x12 + 0x0C =
  // 0x1E.
  EXPECT_EQ(Ask(fd, kAskPaper), 0x72);
  EXPECT_EQ(Ask(fd, kAskOffline), 0x32);
  EXPECT_EQ(Ask(fd, kAskPrinter), 0x1E);
  EXPECT_EQ(Ask(fd, Bytes{0x10, 0x04, 7}, 300), -1);  // not a request this printer answers
  vptest::Close(fd);
  // The end of a connection also ends a job, so the job count means something only once the close
  // has been handled.
  ASSERT_TRUE(printer_->waitForClosedConnections(1, 5s));
  EXPECT_EQ(printer_->jobCount(), 0u);  // status queries alone are no print job
  const auto exchanges = printer_->statusExchanges();
  // Six requests of three bytes make the 18 bytes received. Index 2 is the first question after
  // setStatus(), and index 5 the unanswered one, which is recorded too, with reply -1.
  ASSERT_EQ(exchanges.size(), 6u);
  EXPECT_EQ(exchanges[2].n, 4);
  EXPECT_EQ(exchanges[2].reply, 0x72);
  EXPECT_EQ(exchanges[5].reply, -1);
  EXPECT_EQ(printer_->received().size(), 18u);
}

TEST_F(TcpPrinter, ControlFileChangesTheStateWhileRunning) {
  TempFolder dir;
  vprinter::PrinterOptions options;
  options.controlFile = dir.file("control");
  start(options);
  const int fd = connect();
  ASSERT_GE(fd, 0);
  EXPECT_EQ(Ask(fd, kAskOffline), 0x12);  // no file yet: the start state
  WriteFile(options.controlFile, std::string("cover-open\n"));
  // Asked straight after the write, without a wait: the new state must show in the very next
  // answer. Cover open adds 0x04 to 0x12.
  EXPECT_EQ(Ask(fd, kAskOffline), 0x16);
  WriteFile(options.controlFile, std::string("near-end paper-end\n"));
  // Near end adds 0x0C and paper end 0x60: 0x12 + 0x6C = 0x7E.
  EXPECT_EQ(Ask(fd, kAskPaper), 0x7E);
  WriteFile(options.controlFile, std::string("no-answer\n"));
  EXPECT_EQ(Ask(fd, kAskPaper, 300), -1);
  // An empty file names no state and no fault, so the answers come back and report nothing again.
  WriteFile(options.controlFile, std::string(""));
  EXPECT_EQ(Ask(fd, kAskPaper), 0x12);
  vptest::Close(fd);
}

TEST_F(TcpPrinter, FaultsSilenceDelayAndCloseAfterBytes) {
  start();
  vprinter::Faults faults;
  faults.noAnswer = true;
  printer_->setFaults(faults);
  int fd = connect();
  ASSERT_GE(fd, 0);
  EXPECT_EQ(Ask(fd, kAskOffline, 300), -1);

  // Starting from a fresh Faults drops noAnswer, which would otherwise still silence the printer.
  // The connection stays open, so the change must reach one already being served.
  faults = vprinter::Faults{};
  faults.answerDelayMs = 300;
  printer_->setFaults(faults);
  const auto before = std::chrono::steady_clock::now();
  EXPECT_EQ(Ask(fd, kAskOffline), 0x12);
  // The clock starts before the request is sent, so the round trip can only lengthen the time; 250
  // ms leaves some slack below the 300 ms set.
  EXPECT_GE(std::chrono::steady_clock::now() - before, 250ms);
  vptest::Close(fd);
  // The first connection must be over before the byte limit is set, so that the limit meets only
  // the next one.
  ASSERT_TRUE(printer_->waitForClosedConnections(1, 5s));

  faults = vprinter::Faults{};
  faults.closeAfterBytes = 5;
  printer_->setFaults(faults);
  fd = connect();
  ASSERT_GE(fd, 0);
  ASSERT_TRUE(vptest::SendAll(fd, Stream().text("ABCDEFGHIJ")));
  EXPECT_EQ(vptest::ReadByte(fd, 5000), -2);  // the printer hung up
  vptest::Close(fd);
  // The first connection carried status requests alone and made no job, so job 0 is the one cut
  // off after five of the ten letters.
  ASSERT_TRUE(printer_->waitForJobs(1, 5s));
  EXPECT_EQ(printer_->jobs().at(0).bytes, Stream().text("ABCDE").bytes());
}

TEST_F(TcpPrinter, JobsEndAtCutsAndAtTheEndOfTheConnection) {
  TempFolder dir;
  vprinter::PrinterOptions options;
  options.outDir = dir.path();
  start(options);
  const Bytes stream = Stream()
                           .raw(kAskOffline)
                           .text("first\n")
                           .raw({0x1D, 'V', 65, 0})
                           .text("second\n")
                           .raster(16, 4, vptest::PatternRows(16, 4, 3))
                           .raw({0x1D, 'V', 1})
                           .text("third\n")
                           .bytes();
  const int fd = connect();
  ASSERT_GE(fd, 0);
  // Delivered in small pieces, as a slow line would.
  for (std::size_t i = 0; i < stream.size(); i += 3) {
    // Steps of three bytes do not line up with the commands: the first cut fills offsets 9 to 12,
    // so its last byte goes out in the next piece.
    ASSERT_TRUE(
        vptest::SendAll(fd, Bytes(stream.begin() + static_cast<std::ptrdiff_t>(i),
                                  stream.begin() + static_cast<std::ptrdiff_t>(std::min(i + 3, stream.size())))));
    std::this_thread::sleep_for(1ms);
  }
  // The answer to the request at the head of the stream has been waiting in the socket since the
  // first pieces.
  EXPECT_EQ(vptest::ReadByte(fd, 2000), 0x12);
  vptest::Close(fd);
  ASSERT_TRUE(printer_->waitForJobs(3, 5s));
  const std::vector<vprinter::Job> jobs = printer_->jobs();
  ASSERT_EQ(jobs.size(), 3u);
  EXPECT_TRUE(jobs[0].endedByCut);
  EXPECT_TRUE(jobs[1].endedByCut);
  EXPECT_FALSE(jobs[2].endedByCut);
  Bytes joined;
  for (const vprinter::Job& job : jobs) {
    joined.insert(joined.end(), job.bytes.begin(), job.bytes.end());
    EXPECT_EQ(ReadBytes(job.binPath), job.bytes);
    vprinter::Bitmap png;
    std::string error;
    ASSERT_TRUE(vprinter::ReadPng(job.pngPath, png, &error)) << error;
    EXPECT_EQ(png.dots, job.paper.dots);
    const Bytes json = ReadBytes(job.jsonPath);
    EXPECT_NE(std::string(json.begin(), json.end()).find("\"events\""), std::string::npos);
    // The events are those of the job's bytes decoded alone, offsets from its start.
    const std::vector<vprinter::Event> alone = vprinter::Decode(job.bytes);
    ASSERT_EQ(job.events.size(), alone.size());
    for (std::size_t i = 0; i < alone.size(); ++i) {
      EXPECT_EQ(job.events[i].op, alone[i].op) << i;
      EXPECT_EQ(job.events[i].offset, alone[i].offset) << i;
      EXPECT_EQ(job.events[i].length, alone[i].length) << i;
    }
  }
  // Joined in order, the jobs give back the whole stream: no byte lost, repeated or moved, the
  // status request included.
  EXPECT_EQ(joined, stream);
  EXPECT_EQ(jobs[0].events.front().op, Op::StatusRequest);
  EXPECT_EQ(jobs[0].events.front().reply, 0x12);
  EXPECT_EQ(jobs[1].paper.height, 30 + 4 + 2);  // one line, the image, the cut line
  EXPECT_EQ(dir.file("job-003.png"), jobs[2].pngPath);
}

TEST_F(TcpPrinter, ServesOneConnectionAtATime) {
  start();
  const int first = connect();
  ASSERT_GE(first, 0);
  ASSERT_TRUE(vptest::SendAll(first, Stream().text("busy")));
  // Once these four bytes have arrived, the first connection is surely the one being served when
  // the second connects.
  ASSERT_TRUE(printer_->waitForBytes(4, 5s));
  const int second = connect();  // accepted by the system, waits in the backlog
  ASSERT_GE(second, 0);
  EXPECT_EQ(Ask(second, kAskOffline, 300), -1);
  vptest::Close(first);
  // Nothing is sent again: the request made while waiting is answered once the first connection
  // closes.
  EXPECT_EQ(vptest::ReadByte(second, 5000), 0x12);
  vptest::Close(second);
  ASSERT_TRUE(printer_->waitForClosedConnections(2, 5s));
  EXPECT_EQ(printer_->connections(), 2);
}

TEST(SerialPrinter, AnswersOnThePseudoTerminalAndEndsJobsAtHangUp) {
  TempFolder dir;
  const std::string link = dir.file("ttyPrinter");
  auto printer = std::make_unique<VirtualPrinter>();
  std::string error;
  ASSERT_TRUE(printer->openSerial(link, &error)) << error;
  EXPECT_EQ(printer->serialPath(), link);
  // rfind with position 0 tests for a prefix: the device behind the link is a pseudo-terminal.
  EXPECT_EQ(printer->serialDevice().rfind("/dev/pts/", 0), 0u);

  int fd = vptest::OpenSerial(link);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(Ask(fd, kAskOffline), 0x12);
  ASSERT_TRUE(vptest::SendAll(fd, Stream().text("on the serial line\n").raw({0x1D, 'V', 65, 0}).text("tail\n")));
  ASSERT_TRUE(printer->waitForJobs(1, 5s));
  vptest::Close(fd);  // the hang-up ends the second job
  ASSERT_TRUE(printer->waitForJobs(2, 5s));
  std::vector<vprinter::Job> jobs = printer->jobs();
  EXPECT_EQ(jobs[0].source, "serial " + printer->serialDevice());
  EXPECT_EQ(jobs[1].bytes, Stream().text("tail\n").bytes());

  // The device can be opened again; endJob() ends a job while it stays open.
  vprinter::PrinterStatus status;
  status.coverOpen = true;
  printer->setStatus(status);
  fd = vptest::OpenSerial(link);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(Ask(fd, kAskOffline), 0x16);
  ASSERT_TRUE(vptest::SendAll(fd, Stream().text("third\n")));
  ASSERT_TRUE(printer->waitForBytes(3 + 19 + 4 + 5 + 3 + 6, 5s));
  printer->endJob();
  ASSERT_TRUE(printer->waitForJobs(3, 5s));
  vptest::Close(fd);
  printer->stop();
  struct stat st {};
  // lstat looks at the link itself; stat would fail as well for a link left behind that points
  // nowhere.
  EXPECT_NE(::lstat(link.c_str(), &st), 0);  // the link is gone with the printer
}

}  // namespace
