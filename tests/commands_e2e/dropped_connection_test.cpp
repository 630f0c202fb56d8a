// A printer that drops the connection while a call is sending: the call reports 0 and stops
// writing at the first write that fails. The day file dumps every write before it goes
// out, so the dumps of the call are the writes it attempted.
#include <functional>

#include "tests/commands_e2e/commands_fixture.h"
#include "tests/support/bmp_fixture.h"
#include "velpra.h"

namespace velpra::testing {
namespace {

struct DropCase {
  const char* name;
  int host;
  long long closeAfter;  // bytes of the connection, the probe of IniciaPorta included
  std::function<int()> call;
  std::vector<Bytes> writes;  // every write the call makes when nothing fails
};

// Control bytes the printer passes over, so that the part it received renders at once and
// it drops the connection while the library is still sending (it renders a job before it
// closes).
std::string Pattern(size_t count) {
  static const char kIgnored[] = {0x00, 0x01, 0x02, 0x03, 0x05, 0x06, 0x07, 0x08, 0x0B, 0x0E, 0x0F};
  std::string bytes;
  for (size_t i = 0; i < count; ++i) bytes += kIgnored[(i * 7 + 3) % sizeof kIgnored];
  return bytes;
}

std::vector<Bytes> Chunks(const Bytes& run) {
  std::vector<Bytes> writes;
  for (size_t at = 0; at < run.size(); at += 8192)
    writes.emplace_back(run.begin() + static_cast<long>(at),
                        run.begin() + static_cast<long>(std::min(run.size(), at + 8192)));
  return writes;
}

class DroppedConnectionTest : public VirtualPrinterCommandsTest {};

TEST_F(DroppedConnectionTest, ACallThatLosesThePrinterMidwayReturns0AndWritesNoMore) {
  TempFolder files;
  const int imageHeight = 4000;  // 72 bytes a row: 288,000 bytes of raster, 36 writes
  WriteFile(files.file("tall.bmp"), SolidBlackBmp(576, imageHeight));
  const std::string tall = files.file("tall.bmp");
  // More than the connection can hold while the printer reads nothing: the sender's buffer
  // grows to 4 MiB on loopback (net.ipv4.tcp_wmem) and the printer's stays small once it
  // stops reading. A command that fits would go whole into the buffers before the printer's
  // thread closes the socket, however early that is, and the call would rightly succeed.
  const std::string command = Pattern(8u << 20);

  Bytes imageHeader{0x1D, 0x38, 0x4C};
  const uint32_t count = 72u * imageHeight + 10;
  for (int i = 0; i < 4; ++i) imageHeader.push_back(static_cast<uint8_t>((count >> (8 * i)) & 0xFF));
  imageHeader.insert(imageHeader.end(),
                     {0x30, 0x70, 0x30, 0x01, 0x01, 0x31, 0x40, 0x02, static_cast<uint8_t>(imageHeight & 0xFF),
                      static_cast<uint8_t>(imageHeight >> 8)});
  std::vector<Bytes> imageWrites{imageHeader};
  for (const Bytes& chunk : Chunks(Bytes(72u * imageHeight, 0xFF))) imageWrites.push_back(chunk);
  imageWrites.push_back({0x1D, 0x28, 0x4C, 0x02, 0x00, 0x30, 0x32});

  const std::vector<DropCase> cases = {
      // The printer answers the ready check and goes: the bar code's writes find it gone.
      {"bar code",
       50,
       6,
       [] { return ImprimeCodigoBarrasCODE128("Guia-2026/000123"); },
       {{0x10, 0x04, 0x02},
        {0x1D, 0x68, 80},
        {0x1D, 0x77, 3},
        {0x1D, 0x48, 2},
        {0x1D, 0x6B, 73},
        {18, 0x7B, 0x42},
        ToBytes("Guia-2026/000123"),
        {0x0A}}},
      // The probe, the image header and the first rows of the raster data.
      {"image", 51, 3 + 17 + 720, [&] { return ImprimeBmpEspecial(tall.c_str(), 0, 0, 0); }, imageWrites},
      // The probe and a write and a half of the command.
      {"long ComandoTX", 52, 3 + 12000, [&] { return ComandoTX(command.data(), static_cast<int>(command.size())); },
       Chunks(ToBytes(command))},
  };

  for (const DropCase& c : cases) {
    SCOPED_TRACE(c.name);
    PeerSettings dropping;
    dropping.closeAfter = c.closeAfter;
    VprinterPeer printer(TestAddress(c.host), dropping);
    ASSERT_TRUE(printer.listening()) << printer.error();
    ASSERT_EQ(ConfiguraCodigoBarras(80, 1, 2, 0, 0), 1);
    const Bytes all = Join(c.writes);
    // The printer drops each connection after closeAfter bytes, but it closes the socket
    // on its own thread: when that thread is held up (a loaded machine), the short writes
    // of a bar code may all be taken before the drop, and then none fails and the result
    // is rightly 1. Such a try proves nothing, and the next connection tries again.
    bool stoppedEarly = false;
    for (int connection = 1; connection <= 10 && !stoppedEarly; ++connection) {
      ASSERT_EQ(Open(printer), 1);
      const size_t before = SentRuns().size();
      const int result = c.call();
      ASSERT_TRUE(printer.waitForClosed(connection));
      EXPECT_EQ(FechaPorta(), 1);

      // What the printer took of this connection: the probe, then the call's first bytes.
      const Bytes received = printer.received();
      const size_t from = static_cast<size_t>(c.closeAfter) * static_cast<size_t>(connection - 1);
      ASSERT_EQ(received.size(), from + static_cast<size_t>(c.closeAfter));
      const Bytes taken(received.begin() + static_cast<long>(from) + 3, received.end());
      EXPECT_TRUE(
          SameBytes(taken, Bytes(all.begin(), all.begin() + static_cast<long>(std::min(all.size(), taken.size())))));
      // The writes the call attempted (each is dumped to the day file before it goes out)
      // are its first writes; after a failed one it attempts no more.
      const std::vector<Bytes> runs = SentRuns();
      const std::vector<Bytes> attempted(runs.begin() + static_cast<long>(before), runs.end());
      std::printf("%s, connection %d: result %d, %zu of %zu writes attempted\n", c.name, connection, result,
                  attempted.size(), c.writes.size());
      ASSERT_LE(attempted.size(), c.writes.size());
      for (size_t i = 0; i < attempted.size(); ++i) EXPECT_EQ(attempted[i], c.writes[i]) << "write " << i;
      if (result == 1) {
        EXPECT_EQ(attempted.size(), c.writes.size()) << "a call that reports success made all its writes";
        continue;
      }
      EXPECT_EQ(result, 0);
      stoppedEarly = attempted.size() < c.writes.size();
    }
    EXPECT_TRUE(stoppedEarly) << "in no connection did the call stop writing once the printer had gone";
  }
}

}  // namespace
}  // namespace velpra::testing
