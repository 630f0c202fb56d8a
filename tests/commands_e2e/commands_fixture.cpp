/*
 * Turns the library's log on before each test and reads it back, so a test can compare the writes
 * the library made with the bytes the printer received. Logging has to be on before the port
 * opens, because SentRuns knows only what the day file holds. CloseAndWait marks the point from
 * which the received bytes of a connection are complete. The free functions at the end build, trim
 * and compare byte runs from either source.
 */
#include "tests/commands_e2e/commands_fixture.h"

#include <cstdio>

#include "tests/support/day_file_entries.h"
#include "velpra.h"

namespace velpra::testing {

std::string TestAddress(int host) {
  return "127.21." + std::to_string(VELPRA_LOOPBACK_NET) + "." + std::to_string(host);
}

void VirtualPrinterCommandsTest::SetUp() { ASSERT_EQ(Habilita_Log(1, log_.path().c_str()), 1); }

// GoogleTest runs this even after a fatal assertion, so a test that stopped early does not leave
// its port open for the next one.
void VirtualPrinterCommandsTest::TearDown() {
  FechaPorta();
  Habilita_Log(0, log_.path().c_str());
}

int VirtualPrinterCommandsTest::Open(const VprinterPeer& printer) { return IniciaPorta(printer.address().c_str()); }

// The count covers all connections the printer has had so far, so a test's second round passes 2.
void VirtualPrinterCommandsTest::CloseAndWait(const VprinterPeer& printer, int connections) {
  EXPECT_EQ(FechaPorta(), 1);
  ASSERT_TRUE(printer.waitForClosed(connections)) << "the printer did not see the connection end";
}

std::vector<Bytes> VirtualPrinterCommandsTest::SentRuns() const {
  std::vector<Bytes> runs;
  for (const std::string& entry : LoggedEntries(log_.path())) {
    if (entry.rfind("LLO\n", 0) != 0) continue;
    Bytes run;
    size_t at = 4;
    while (at < entry.size()) {
      size_t end = entry.find('\n', at);
      if (end == std::string::npos) end = entry.size();
      // A row: "\tOOO: " then 16 cells of "XX " (blank past the end), then the characters.
      const std::string row = entry.substr(at, end - at);
      const size_t colon = row.find(": ");
      for (size_t cell = 0; colon != std::string::npos && cell < 16; ++cell) {
        // In "\t000: 1D 56 41" the colon is at 4, so cell 0 starts at 6 and cell 2 at 12.
        const size_t pos = colon + 2 + cell * 3;
        // A blank cell ends the data; reading on would take the character column for hex.
        if (pos + 2 > row.size() || row[pos] == ' ') break;
        run.push_back(static_cast<uint8_t>(std::stoul(row.substr(pos, 2), nullptr, 16)));
      }
      at = end + 1;
    }
    runs.push_back(run);
  }
  return runs;
}

Bytes AfterProbe(const Bytes& received) {
  const Bytes probe{0x10, 0x04, 0x02};
  // Only one leading probe is removed: a readiness check has the same three bytes and must stay.
  if (received.size() < 3 || !std::equal(probe.begin(), probe.end(), received.begin())) return received;
  return Bytes(received.begin() + 3, received.end());
}

Bytes Join(const std::vector<Bytes>& parts) {
  Bytes all;
  for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

Bytes ToBytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

std::string Hex(const Bytes& bytes) {
  std::string text;
  char cell[4];
  for (uint8_t b : bytes) {
    std::snprintf(cell, sizeof cell, "%02X ", b);
    text += cell;
  }
  return text;
}

::testing::AssertionResult SameBytes(const Bytes& got, const Bytes& want) {
  if (got == want) return ::testing::AssertionSuccess();
  size_t at = 0;
  while (at < got.size() && at < want.size() && got[at] == want[at]) ++at;
  // Both ends are clamped, so a run that stops early shows as empty: 1D 56 against 1D 56 41
  // differs at byte 2, [] against [41 ].
  auto from = [&](const Bytes& b) {
    return Hex(Bytes(b.begin() + static_cast<long>(std::min(at, b.size())),
                     b.begin() + static_cast<long>(std::min(at + 16, b.size()))));
  };
  return ::testing::AssertionFailure() << "got " << got.size() << " bytes, want " << want.size()
                                       << "; first difference at byte " << at << ": got [" << from(got) << "] want ["
                                       << from(want) << "]";
}

}  // namespace velpra::testing
