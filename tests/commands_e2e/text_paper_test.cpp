// Text, formatted text, raw commands and the cut, each call's bytes as the printer received
// them over TCP, call after call on one connection.
#include <functional>

#include "tests/commands_e2e/commands_fixture.h"
#include "velpra.h"

namespace velpra::testing {
namespace {

// The readiness request has the same bytes as the probe of IniciaPorta, so only its position tells
// them apart.
const Bytes kReady{0x10, 0x04, 0x02};
const Bytes kCodeTable{0x1B, 0x74, 0x10};

struct CallCase {
  const char* name;
  // Some calls capture local strings by reference, so those strings must live until RunCases
  // returns.
  std::function<int()> call;
  int result;
  Bytes sent;  // what the printer receives from this call
};

// Runs the cases in order on one connection; each call's bytes are compared as soon as
// they have all arrived, and nothing else may have come by the end.
void RunCases(const VprinterPeer& printer, const std::vector<CallCase>& cases) {
  // A running total over the connection: each slice starts where the previous one ended. With the
  // cover open, the 3 bytes of ImprimeTexto take it to 6 and the slice is bytes 3 to 5.
  size_t expected = 3;  // the probe of IniciaPorta
  for (const CallCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.call(), c.result);
    expected += c.sent.size();
    // A timeout does not end the case, so fewer bytes may be there than expected; the std::min
    // calls below keep the iterators in range and SameBytes reports the shortfall.
    EXPECT_TRUE(printer.waitForBytes(expected, std::chrono::seconds(5)));
    const Bytes all = printer.received();
    const size_t from = expected - c.sent.size();
    const Bytes got(all.begin() + static_cast<long>(std::min(from, all.size())),
                    all.begin() + static_cast<long>(std::min(expected, all.size())));
    EXPECT_TRUE(SameBytes(got, c.sent));
  }
}

std::string Repeated(size_t count) {
  std::string text;
  // The 26-letter cycle does not line up with 8,192-byte writes, so a lost or swapped piece shows:
  // byte 8192 is 'c', since 8192 % 26 is 2.
  for (size_t i = 0; i < count; ++i) text += static_cast<char>('a' + i % 26);
  return text;
}

class TextPaperTest : public VirtualPrinterCommandsTest {};

TEST_F(TextPaperTest, ImprimeTextoChecksReadinessSelectsTheCodeTableAndExpandsTheAttributeCodes) {
  // The tests here take hosts 10, 11 and 12, because a second peer on an address in use does not
  // listen.
  VprinterPeer printer(TestAddress(10));
  ASSERT_TRUE(printer.listening()) << printer.error();
  ASSERT_EQ(Open(printer), 1);

  const std::string longText = Repeated(3000) + "\n";
  // <AA> and <al> share the one size byte of GS !: it goes out as 0x01, then as 0x11 with both
  // set, and <DA> takes it back to 0x00. A known code without its closing '>' stays text, as "<AN"
  // at the end of the second case shows.
  RunCases(printer,
           {
               {"codes in either case, size byte running",
                [] { return ImprimeTexto("Total <an>R$ 10<dN> <AA><al>X<DA>y <As>u<dS> <ac>b<DC> <ai>r<di>\n"); }, 1,
                Join({kReady,
                      kCodeTable,
                      ToBytes("Total "),
                      {0x1B, 0x45, 0x01},
                      ToBytes("R$ 10"),
                      {0x1B, 0x45, 0x00},
                      ToBytes(" "),
                      {0x1D, 0x21, 0x01},
                      {0x1D, 0x21, 0x11},
                      ToBytes("X"),
                      {0x1D, 0x21, 0x00},
                      ToBytes("y "),
                      {0x1B, 0x2D, 0x01},
                      ToBytes("u"),
                      {0x1B, 0x2D, 0x00},
                      ToBytes(" "),
                      {0x1B, 0x4D, 0x01},
                      ToBytes("b"),
                      {0x1B, 0x4D, 0x00},
                      ToBytes(" "),
                      {0x1D, 0x42, 0x01},
                      ToBytes("r"),
                      {0x1D, 0x42, 0x00},
                      ToBytes("\n")})},
               {"groups that are no codes print as written, 8-bit text unchanged",
                [] { return ImprimeTexto("<XN><AX><AN \xe7\xe3o <AN"); }, 1,
                Join({kReady, kCodeTable, ToBytes("<XN><AX><AN \xe7\xe3o <AN")})},
               {"a text beyond the 2,048-byte buffer is printed whole", [&] { return ImprimeTexto(longText.c_str()); },
                1, Join({kReady, kCodeTable, ToBytes(longText)})},
           });
  CloseAndWait(printer);
  ASSERT_TRUE(printer.waitForJobs(1));
  // The closing quote makes this match the bold run alone, not a longer text that contains it.
  EXPECT_NE(printer.jobJson(1).find("\"data\": \"R$ 10\""), std::string::npos) << "the text reached the paper";
}

TEST_F(TextPaperTest, ImprimeTextoOnAPrinterThatIsNotReadySendsOnlyTheStatusRequest) {
  // The cover is open from the start, yet the port opens, since any reply to the probe will do. It
  // is the second request, made by ImprimeTexto itself, that stops the printing.
  PeerSettings coverOpen;
  coverOpen.coverOpen = true;
  VprinterPeer printer(TestAddress(11), coverOpen);
  ASSERT_TRUE(printer.listening()) << printer.error();
  ASSERT_EQ(Open(printer), 1);

  RunCases(printer, {{"cover open", [] { return ImprimeTexto("never printed\n"); }, 0, kReady}});
  CloseAndWait(printer);
  // Three bytes of probe and three of readiness request; counted after the close, so text sent
  // late would show too.
  EXPECT_EQ(printer.received().size(), 6u);
  EXPECT_EQ(printer.jobCount(), 0);
}

TEST_F(TextPaperTest, FormataTXComandoTXAndAcionaGuilhotinaSendWhatTheyAreGiven) {
  VprinterPeer printer(TestAddress(12));
  ASSERT_TRUE(printer.listening()) << printer.error();
  ASSERT_EQ(Open(printer), 1);

  // The length is given because the literal holds zero bytes and would otherwise end after three.
  // The calls pass 11 of the 12 bytes: the last one sent is a zero, and a 0xFF in the output would
  // mean one byte too many.
  const std::string withZeros("\x1B\x61\x01\x00middle\x00\xFF", 12);
  const std::string oneMore = Repeated(8193);
  const std::string formattedLong = Repeated(10000);
  // None of these calls asks for readiness first, so no case starts with kReady. FormataTX undoes
  // its switches in reverse order, and its five switches give only four commands. The cut stands
  // last because it ends the job that is checked below.
  RunCases(
      printer,
      {
          {"FormataTX with every switch on", [] { return FormataTX("Taxa", 1, 1, 1, 1, 1); }, 1,
           Join({kCodeTable,
                 {0x1B, 0x4D, 0x01},
                 {0x1B, 0x2D, 0x01},
                 {0x1D, 0x21, 0x10},
                 {0x1B, 0x45, 0x01},
                 ToBytes("Taxa"),
                 {0x1B, 0x45, 0x00},
                 {0x1D, 0x21, 0x00},
                 {0x1B, 0x2D, 0x00},
                 {0x1B, 0x4D, 0x00}})},
          {"FormataTX: only a value of exactly 1 switches, the second switch does nothing",
           [] { return FormataTX("<AN>plain\n", 2, 1, 0, -1, 0); }, 1, Join({kCodeTable, ToBytes("<AN>plain\n")})},
          {"FormataTX beyond one write's 8,192 bytes, in order",
           [&] { return FormataTX(formattedLong.c_str(), 0, 0, 0, 0, 1); }, 1,
           Join({kCodeTable, {0x1B, 0x45, 0x01}, ToBytes(formattedLong), {0x1B, 0x45, 0x00}})},
          {"ComandoTX passes zero bytes through, as many as counted", [&] { return ComandoTX(withZeros.data(), 11); },
           1, ToBytes(withZeros.substr(0, 11))},
          {"ComandoTX of 8,193 bytes", [&] { return ComandoTX(oneMore.data(), 8193); }, 1, ToBytes(oneMore)},
          {"ComandoTX with a negative count sends nothing", [&] { return ComandoTX(oneMore.data(), -5); }, 0, {}},
          {"AcionaGuilhotina, whatever its argument", [] { return AcionaGuilhotina(7); }, 1, {0x1D, 0x56, 0x41, 0x00}},
      });
  CloseAndWait(printer);
  ASSERT_TRUE(printer.waitForJobs(1));
  EXPECT_NE(printer.jobJson(1).find("\"ended_by\": \"cut\""), std::string::npos);
  // TCP does not keep the bounds between writes, so the split is looked up in the day file and not
  // in the received bytes.
  const auto runs = SentRuns();
  ASSERT_GE(runs.size(), 2u);
  // The 8,193 bytes went out as two writes, the first of 8,192.
  bool split = false;
  // Both halves must match side by side: the 10,000-character text begins with the same 8,192
  // characters, and only the single 'c' that follows identifies the ComandoTX call.
  for (size_t i = 0; i + 1 < runs.size(); ++i)
    split = split || (runs[i] == ToBytes(oneMore.substr(0, 8192)) && runs[i + 1] == ToBytes(oneMore.substr(8192)));
  EXPECT_TRUE(split);
}

}  // namespace
}  // namespace velpra::testing
