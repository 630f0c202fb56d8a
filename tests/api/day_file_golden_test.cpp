// One scripted sequence of calls and port traffic, and the day file it must produce, byte
// for byte, on both builds: header, call lines, the version line and hex dumps of several
// sizes, all with CR LF line ends.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/api/frame_fixture.h"
#include "tests/support/golden.h"
#include "velpra/device/connection.h"

namespace velpra::testing {
namespace {

std::vector<uint8_t> Pattern(int count) {
  std::vector<uint8_t> bytes;
  for (int i = 0; i < count; ++i) bytes.push_back(static_cast<uint8_t>((i * 37 + 11) & 0xFF));
  return bytes;
}

TEST_F(FrameTest, ScriptedSequenceGivesTheGoldenDayFile) {
  fake::SetLocalTime({2026, 12, 16, 8, 5, 9});
  Habilita_Log(1, dir.path().c_str());
  ConfiguraTaxaSerial(9600);
  fake::SetLocalTime({2026, 12, 16, 8, 5, 10});
  AbrePorta("COM1", "x");
  ImprimeCodigoBarrasMSI("0123");
  DefineNVBitmap(5, 9);
  for (int count : {0, 6, 16, 17, 32, 1100}) {
    const std::vector<uint8_t> bytes = Pattern(count);
    WriteBytes(gSerialPort.portLog, count % 2 ? "LLI" : "LLO", bytes.data(), count, gSerialPort.portLogMode);
  }
  fake::SetLocalTime({2026, 12, 16, 23, 59, 59});
  Habilita_Log(0, "");

  const std::string goldenPath = std::string(VELPRA_SOURCE_DIR) + "/tests/api/golden/day_file.txt";
  const std::string actual = ReadFile(dir.file("tvlog_16.txt"));
  if (UpdatingGolden()) WriteFile(goldenPath, actual);
  const std::string expected = ReadFile(goldenPath);
  ASSERT_FALSE(expected.empty()) << goldenPath;
  EXPECT_EQ(actual, expected);
}

}  // namespace
}  // namespace velpra::testing
