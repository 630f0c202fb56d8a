// Receipts sent through the library's TCP transport with its port log on, to the virtual
// printer on loopback; the day file, and the same day packed as the rotation packs it,
// replayed into jobs that must equal what the printer received, byte for byte and dot for dot.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>

#include "replay/replay.h"
#include "test_support.h"
#include "tests/support/day_file_entries.h"
#include "tests/support/temp_folder.h"
#include "velpra/log/zip_writer.h"
#include "velpra/transport/ethernet_port.h"
#include "vprinter/virtual_printer.h"

namespace {

using velpra::replay::ReplayOptions;
using velpra::replay::ReplayReport;
using velpra::testing::ReadBytes;
using vptest::Bytes;
using vptest::Stream;

// A receipt of the images applications pass through: ESC * bands in each density, a
// downloaded image, then a QR Code.
Bytes ImageReceipt() {
  Stream s;
  s.raw({0x1B, '@', 0x1B, '3', 24});
  const int modes[] = {0, 1, 32, 33};
  for (int m : modes) {
    const int columns = 150, perColumn = m >= 32 ? 3 : 1;
    s.raw({0x1B, '*', m, columns, 0}).raw(vptest::PatternRows(columns * perColumn * 8, 1, 7u + unsigned(m)));
    s.raw({0x0A});
  }
  s.raw({0x1B, '2', 0x1D, '*', 4, 3}).raw(vptest::PatternRows(4 * 3 * 64, 1, 3)).raw({0x1D, '/', 3});
  s.qr("replayed from the log", 5, 2);
  s.raw({0x1D, 'V', 66, 10});
  return s.bytes();
}

// Sends as SendInChunks does: writes of at most 8192 bytes, each one LLO dump.
void SendAll(velpra::EthernetPort& port, const Bytes& bytes, std::size_t piece) {
  for (std::size_t i = 0; i < bytes.size(); i += piece) {
    const std::size_t n = std::min(piece, bytes.size() - i);
    ASSERT_EQ(velpra::Send(port, bytes.data() + i, static_cast<std::int32_t>(n)), 0);
  }
}

TEST(ReplayRoundTrip, DayFileAndItsArchiveGiveTheJobsThePrinterReceived) {
  velpra::testing::TempFolder folder;
  const std::string logs = folder.path() + "/logs", printed = folder.path() + "/printed";
  ASSERT_EQ(::mkdir(logs.c_str(), 0777), 0);
  vprinter::PrinterOptions printerOptions;
  printerOptions.outDir = printed;
  vprinter::VirtualPrinter printer(printerOptions);
  std::string error;
  ASSERT_TRUE(printer.listenTcp("127.13.3.1", 9100, &error)) << error;

  velpra::EthernetPort port;
  velpra::SetFolder(port.portLog, logs.c_str());
  // First connection: the golden receipt (a cut in its middle makes two jobs), in the
  // writes an application makes; second: the images, in full 8192-byte writes.
  // The replies to the receipt's status requests are never read, so closing sends a
  // reset, which may cost the printer what it has not read yet: the close waits for it.
  ASSERT_EQ(velpra::Connect(port, "127.13.3.1"), 0);
  const Bytes golden = vptest::GoldenReceipt();
  SendAll(port, golden, 100);
  ASSERT_TRUE(printer.waitForBytes(golden.size(), std::chrono::seconds(10)));
  velpra::Disconnect(port);
  ASSERT_TRUE(printer.waitForClosedConnections(1, std::chrono::seconds(10)));
  ASSERT_EQ(velpra::Connect(port, "127.13.3.1"), 0);
  Bytes images;
  for (int i = 0; i < 5; ++i) {
    const Bytes one = ImageReceipt();
    images.insert(images.end(), one.begin(), one.end());
  }
  SendAll(port, images, 8192);
  ASSERT_TRUE(printer.waitForBytes(golden.size() + images.size(), std::chrono::seconds(10)));
  velpra::Disconnect(port);
  ASSERT_TRUE(printer.waitForClosedConnections(2, std::chrono::seconds(10)));
  const std::vector<vprinter::Job> jobs = printer.jobs();
  ASSERT_GE(jobs.size(), 3u);

  const std::string dayFile = velpra::testing::FindDayFile(logs);
  ASSERT_FALSE(dayFile.empty());
  const std::string base = dayFile.substr(dayFile.rfind('/') + 1, 8);  // tvlog_DD
  const std::string archive = logs + "/" + base + ".zip";
  ASSERT_TRUE(velpra::WriteSingleEntryZip(archive, (base + ".txt").c_str(), dayFile));

  std::vector<ReplayReport> reports;
  for (const std::string& log : {dayFile, archive}) {
    SCOPED_TRACE(log);
    ReplayOptions options;
    options.outDir = folder.path() + "/replay-" + std::to_string(reports.size());
    ASSERT_EQ(::mkdir(options.outDir.c_str(), 0777), 0);
    options.keepJobs = true;
    ReplayReport report;
    std::uint64_t lastProgress = 0, total = 0;
    ASSERT_TRUE(velpra::replay::ReplayLog(
        log, options, report, [&](std::uint64_t done, std::uint64_t all) { lastProgress = done, total = all; }, &error))
        << error;
    EXPECT_TRUE(report.problems.empty()) << report.problems.front();
    EXPECT_EQ(lastProgress, total);
    ASSERT_EQ(report.jobs.size(), jobs.size());
    for (std::size_t i = 0; i < jobs.size(); ++i) {
      SCOPED_TRACE("job " + std::to_string(i + 1));
      EXPECT_EQ(report.jobs[i].job.bytes, jobs[i].bytes);
      EXPECT_EQ(report.jobs[i].job.endedByCut, jobs[i].endedByCut);
      EXPECT_EQ(ReadBytes(report.jobs[i].job.pngPath), ReadBytes(jobs[i].pngPath));
      EXPECT_EQ(ReadBytes(report.jobs[i].job.binPath), jobs[i].bytes);
    }
    reports.push_back(std::move(report));
  }
  // The archive gives the very same files under the same names.
  ASSERT_EQ(reports.size(), 2u);
  for (std::size_t i = 0; i < jobs.size(); ++i) {
    EXPECT_EQ(reports[0].jobs[i].name, reports[1].jobs[i].name);
    EXPECT_EQ(ReadBytes(reports[0].jobs[i].job.jsonPath), ReadBytes(reports[1].jobs[i].job.jsonPath));
  }
}

}  // namespace
