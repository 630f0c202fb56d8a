// ImprimeTextoTag over the scripted socket seam: the ready check, the reset and code table
// writes, and the interpreted text sent whole, in order, in writes the transports accept.
#include <string>
#include <vector>

#include "tests/transport/transport_fixture.h"
#include "velpra.h"
#include "velpra/device/connection.h"

namespace velpra::testing {
namespace {

using namespace std::string_literals;
using Bytes = std::vector<uint8_t>;

// Written() gives bytes, so expected strings are converted before the comparison; zero bytes
// inside them are kept.
Bytes Of(const std::string& s) { return Bytes(s.begin(), s.end()); }

const std::string kStatusRequest("\x10\x04\x02", 3);
// These are two commands, ESC @ and ESC t 16, and they go out as separate writes of 2 and 3 bytes.
const std::string kResetAndCodeTable("\x1B\x40\x1B\x74\x10", 5);

class PrintTaggedTextTest : public TransportTest {
 protected:
  // The port is opened here with its own script. Each test then plays a new one, so the writes it
  // compares begin with its own status request and leave out those of IniciaPorta.
  void SetUp() override {
    TransportTest::SetUp();
    // Only the scripted seam answers: this address reaches no network.
    fake_os::Play(Then({NetConnects(), NetSends(), NetReceives(0x12)}));
    ASSERT_EQ(IniciaPorta("127.12.0.1"), 1);
  }
  std::vector<std::string> Sends() const { return Calls("net.Send"); }
};

TEST_F(PrintTaggedTextTest, AReadyPrinterGetsTheResetTheCodeTableAndTheText) {
  // The steps follow the order of the calls: status request, answer 0x12, reset, code table, text.
  fake_os::Play(Then({NetSends(), NetReceives(0x12), NetSends(), NetSends(), NetSends()}));
  EXPECT_EQ(ImprimeTextoTag("<ce><b>Recibo</b></ce>\nTaxa\n"), 1);
  EXPECT_EQ(fake_os::Written(), Of(kStatusRequest + kResetAndCodeTable +
                                   "\x1B\x61\x01\x1B\x21\x08Recibo\x1B\x21\x00\n\x1B\x61\x00Taxa\n"s));
  // The text is a single write: 3 bytes of alignment, 3 of mode, 6 of "Recibo", 3 of mode, the LF,
  // 3 of alignment and 5 of "Taxa" with its LF make 24.
  EXPECT_EQ(Sends(), (std::vector<std::string>{"net.Send 3 bytes", "net.Send 2 bytes", "net.Send 3 bytes",
                                               "net.Send 24 bytes"}));
}

TEST_F(PrintTaggedTextTest, APrinterNotReadyGetsOnlyTheStatusRequest) {
  // The answer differs from the ready value 0x12 in one bit, 0x08. That is enough to stop before
  // the reset.
  fake_os::Play(Then({NetSends(), NetReceives(0x1A)}));  // out of paper
  EXPECT_EQ(ImprimeTextoTag("<b>never printed"), 0);
  EXPECT_EQ(fake_os::Written(), Of(kStatusRequest));
}

TEST_F(PrintTaggedTextTest, ALongReceiptGoesOutWholeInOrderInWritesOfAtMost8192Bytes) {
  std::string text, expected;
  for (int i = 0; i < 1500; ++i) {
    text += "<b>" + std::to_string(i) + "</b> linha\n";
    expected += "\x1B\x21\x08" + std::to_string(i) + std::string("\x1B\x21\x00", 3) + " linha\n";
  }
  text += "<code39>FIM</code39><gui>";
  expected += std::string(
      "\x1D\x77\x03\x1D\x6B\x04"
      "FIM\n\x1D\x56\x41\x00",
      14);
  ASSERT_GT(expected.size(), 2u * 8192u);
  // The output has 24,404 bytes, so two full writes of 8,192 leave 8,020 for the third. The script
  // below has three sends for them after those of the reset and the code table.
  const size_t last = expected.size() - 2 * 8192;
  fake_os::Play(Then({NetSends(), NetReceives(0x12), NetSends(), NetSends(), NetSends(), NetSends(), NetSends()}));
  EXPECT_EQ(ImprimeTextoTag(text.c_str()), 1);
  EXPECT_EQ(fake_os::Written(), Of(kStatusRequest + kResetAndCodeTable + expected));
  EXPECT_EQ(Sends(),
            (std::vector<std::string>{"net.Send 3 bytes", "net.Send 2 bytes", "net.Send 3 bytes", "net.Send 8192 bytes",
                                      "net.Send 8192 bytes", "net.Send " + std::to_string(last) + " bytes"}));
}

TEST_F(PrintTaggedTextTest, AFailedWriteOfTheTextGives0AndStopsTheRest) {
  std::string text(20000, 'x');
  // The fourth send, the first of the text, fails. The 20,000 characters would need three writes,
  // so a fifth call would mean that the loop went on.
  fake_os::Play(Then({NetSends(), NetReceives(0x12), NetSends(), NetSends(), {{"net.Send", 0}}}));
  EXPECT_EQ(ImprimeTextoTag(text.c_str()), 0);
  EXPECT_EQ(Sends().size(), 4u) << "nothing is sent after the failed write";
}

TEST_F(PrintTaggedTextTest, AnEmptyTextStillMakesTheCheckAndTheResets) {
  // No send is scripted for the text: with no bytes to print, the call succeeds after the code
  // table.
  fake_os::Play(Then({NetSends(), NetReceives(0x12), NetSends(), NetSends()}));
  EXPECT_EQ(ImprimeTextoTag(""), 1);
  EXPECT_EQ(fake_os::Written(), Of(kStatusRequest + kResetAndCodeTable));
}

}  // namespace
}  // namespace velpra::testing
