/*
 * Pins the exact text AppendHexDump appends: a tab, an offset of at least three digits, sixteen
 * three-character cells, a blank and the character column, with rows parted by newlines. Dump and
 * Range supply output and input, EmptyCells the padding of short rows, and the later tests look
 * only at offsets, row ends and the cut at kHexDumpMaxBytes.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "velpra/log/hex_dump.h"
#include "velpra/log/log_channel.h"

namespace velpra {
namespace {

std::string Dump(const std::vector<uint8_t>& bytes, int32_t count) {
  std::string out;
  AppendHexDump(out, bytes.data(), count);
  return out;
}

std::vector<uint8_t> Range(int first, int count) {
  std::vector<uint8_t> v;
  for (int i = 0; i < count; ++i) v.push_back(static_cast<uint8_t>(first + i));
  return v;
}

const std::string kEmptyCell = "   ";
std::string EmptyCells(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += kEmptyCell;
  return s;
}

TEST(HexDump, RowsCellsAndCharacterColumn) {
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    int32_t count;
    std::string expected;
  };
  // Zero and negative counts still give one row, with offset 000 and sixteen blank cells.
  const std::vector<Case> cases = {
      {"six bytes", {0x1B, 0x40, 0x1D, 0x56, 0x41, 0x00}, 6, "\t000: 1B 40 1D 56 41 00 " + EmptyCells(10) + " .@.VA."},
      {"count zero", {}, 0, "\t000: " + EmptyCells(16) + " "},
      {"negative count reads nothing", {0x41}, -5, "\t000: " + EmptyCells(16) + " "},
      {"one full row has no second row", Range(0x30, 16), 16,
       "\t000: 30 31 32 33 34 35 36 37 38 39 3A 3B 3C 3D 3E 3F  0123456789:;<=>?"},
      {"seventeen bytes", Range(0x30, 17), 17,
       "\t000: 30 31 32 33 34 35 36 37 38 39 3A 3B 3C 3D 3E 3F  0123456789:;<=>?\n"
       "\t016: 40 " +
           EmptyCells(15) + " @"},
      {"blank, 0x7E shown; 0x7F and 0x80 up are dots",
       {0x20, 0x7E, 0x7F, 0x80, 0xFF},
       5,
       "\t000: 20 7E 7F 80 FF " + EmptyCells(11) + "  ~..."},
  };
  for (const Case& c : cases) EXPECT_EQ(Dump(c.bytes, c.count), c.expected) << c.what;
}

TEST(HexDump, ThirtyTwoBytesMakeExactlyTwoRows) {
  const std::string dump = Dump(Range(0, 32), 32);
  // This cannot pass when both searches fail, since npos + 1 wraps to 0 while the left side stays
  // npos.
  EXPECT_EQ(dump.find("\t016: "), dump.find('\n') + 1);
  EXPECT_EQ(dump.find("\t032"), std::string::npos);
  EXPECT_NE(dump.back(), '\n');
}

TEST(HexDump, OffsetsGrowToFourDigitsAt1008) {
  const std::string dump = Dump(std::vector<uint8_t>(1100, 0x41), 1100);
  EXPECT_NE(dump.find("\n\t992: "), std::string::npos);
  EXPECT_NE(dump.find("\n\t1008: "), std::string::npos);
  // 1100 bytes are 68 full rows and 12 bytes, so the last row starts at 68 * 16 = 1088 and pads
  // four cells.
  EXPECT_NE(dump.find("\n\t1088: 41 41 41 41 41 41 41 41 41 41 41 41 " + EmptyCells(4) + " AAAAAAAAAAAA"),
            std::string::npos);
}

// A run larger than the sending side ever hands over is shown up to the bound, then a
// row that says how much was left out, so the log cannot grow without limit.
TEST(HexDump, RunsBeyondTheBoundAreCutWithANote) {
  const std::vector<uint8_t> big(kHexDumpMaxBytes + 100, 0x55);
  const std::string dump = Dump(big, static_cast<int32_t>(big.size()));
  EXPECT_NE(dump.find("\t8176: "), std::string::npos);
  // The row at 8176 is the last one shown; the next would start 16 bytes on, at 8192.
  EXPECT_EQ(dump.find("\t8192: "), std::string::npos);
  EXPECT_EQ(dump.substr(dump.rfind('\n')), "\n\t... 100 more bytes not shown");
}

}  // namespace
}  // namespace velpra
