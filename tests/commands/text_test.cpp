// Text with attribute codes, formatted text, raw commands and the cut: the runs written,
// one per write, on a ready printer, and what a refused write does to the result.
#include "tests/commands/commands_fixture.h"
#include "velpra.h"
#include "velpra/commands/commands.h"

namespace velpra::testing {
namespace {

// ESC t 16 selects the code table. ImprimeTexto sends it after the ready check, and FormataTX
// sends it first.
const Bytes kCodeTable = B({0x1B, 0x74, 0x10});

using TextTest = ScriptedCommandsTest;

TEST_F(TextTest, AttributeCodesBecomeTheirCommandsInEitherCase) {
  // The first letter switches on (A) or off (D) and the second picks the attribute. The two size
  // codes share one GS ! byte: <AA> sets 0x01 and a following <AL> adds 0x10, giving 0x11.
  // Anything that is not a complete known code is printed as it stands, so in "<<AN>>" the first
  // "<" is text and the search starts again at the second. Control bytes and bytes above 0x7F pass
  // unchanged.
  const std::vector<std::pair<std::string, Bytes>> cases = {
      {"one <an>two", Join({T("one "), B({0x1B, 0x45, 0x01}), T("two")})},
      {"<AN><DN><AS><DS><AC><DC><AI><DI>", B({0x1B, 0x45, 1, 0x1B, 0x45, 0, 0x1B, 0x2D, 1, 0x1B, 0x2D, 0,
                                              0x1B, 0x4D, 1, 0x1B, 0x4D, 0, 0x1D, 0x42, 1, 0x1D, 0x42, 0})},
      {"<aS>u<Ds>", Join({B({0x1B, 0x2D, 1}), T("u"), B({0x1B, 0x2D, 0})})},
      // The size byte runs through the text: both sizes end at either switch-off.
      {"<AA><AL>a<DA>b", Join({B({0x1D, 0x21, 0x01, 0x1D, 0x21, 0x11}), T("a"), B({0x1D, 0x21, 0x00}), T("b")})},
      {"<AL>a<AA>b<DL>", Join({B({0x1D, 0x21, 0x10}), T("a"), B({0x1D, 0x21, 0x11}), T("b"), B({0x1D, 0x21, 0x00})})},
      {"<DA><AA>", B({0x1D, 0x21, 0x00, 0x1D, 0x21, 0x01})},
      {"end<AN>", Join({T("end"), B({0x1B, 0x45, 0x01})})},
      {"end<AN", T("end<AN")},
      {"<XN><AX><A N><AN ", T("<XN><AX><A N><AN ")},
      {"<<AN>>", Join({T("<"), B({0x1B, 0x45, 0x01}), T(">")})},
      {"<A\xC9>", T("<A\xC9>")},
      {"caf\xE9\n\x1B\x61\x01x\t", T("caf\xE9\n\x1B\x61\x01x\t")},
  };
  for (const auto& [text, converted] : cases) {
    SCOPED_TRACE(text);
    fake_os::Play(Then({Ready(), Takes(2)}));
    EXPECT_EQ(ImprimeTexto(text.c_str()), 1);
    // The whole converted text is one run, so codes and letters are not sent as separate writes.
    EXPECT_EQ(Runs(), (std::vector<Bytes>{kStatusRequest, kCodeTable, converted}));
  }
}

TEST_F(TextTest, PrintTextNeedsAReadyPrinterAndReportsTheTextWrite) {
  struct Case {
    const char* what;
    const char* text;
    Script printer;
    int result;
    std::vector<int> tried;
  };
  // The sizes tried are the status request (3), the code table (3) and the text. A printer that is
  // not ready stops the call after the first. A refused code table is ignored, and the text write
  // alone decides the result.
  const std::vector<Case> cases = {
      {"empty text: a write of zero bytes", "", Then({Ready(), Takes(2)}), 1, {3, 3, 0}},
      {"cover open", "x", Then({Takes(), Replies(0x16)}), 0, {3}},
      {"silent", "x", Then({Takes(), Silent()}), 0, {3}},
      {"code table write refused", "xy", Then({Ready(), Refuses(), Takes()}), 1, {3, 3, 2}},
      {"text write refused", "xy", Then({Ready(), Takes(), Refuses()}), 0, {3, 3, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fake_os::Play(c.printer);
    EXPECT_EQ(ImprimeTexto(c.text), c.result);
    EXPECT_EQ(TriedWrites(), c.tried);
  }
  // Even a null text makes the ready check first: if it did not, TearDown would report the unused
  // steps.
  fake_os::Play(Then({Takes(), Silent()}));
  EXPECT_EQ(ImprimeTexto(nullptr), 0);
}

TEST_F(TextTest, ALongTextIsPrintedWholeInWritesOfAtMost8192) {
  // 2,500 codes of 4 characters and 2,000 letters: 12,000 characters, 9,500 bytes converted.
  std::string text;
  Bytes converted;
  // Even turns switch bold on and odd turns switch it off, in mixed case. Each code shrinks from 4
  // characters to 3 bytes, so the split at 8,192 has to count converted bytes: 9,500 - 8,192 =
  // 1,308, where counting characters would leave 3,808.
  for (int i = 0; i < 2500; ++i) {
    text += i % 2 ? "<dn>" : "<AN>";
    converted.insert(converted.end(), {0x1B, 0x45, static_cast<uint8_t>(i % 2 ? 0 : 1)});
    if (i < 2000) {
      text += static_cast<char>('a' + i % 26);
      converted.push_back(static_cast<uint8_t>('a' + i % 26));
    }
  }
  fake_os::Play(Then({Ready(), Takes(3)}));
  EXPECT_EQ(ImprimeTexto(text.c_str()), 1);
  EXPECT_EQ(TriedWrites(), (std::vector<int>{3, 3, 8192, 1308}));
  EXPECT_EQ(fake_os::Written(), Join({kStatusRequest, kCodeTable, converted}));

  // Once the first part is refused the rest is not tried, so the 1,308 bytes never appear among
  // the writes.
  fake_os::Play(Then({Ready(), Takes(), Refuses()}));
  EXPECT_EQ(ImprimeTexto(text.c_str()), 0);
  EXPECT_EQ(TriedWrites(), (std::vector<int>{3, 3, 8192}));
}

TEST_F(TextTest, FormattedTextSwitchesExactlyTheAttributesSetTo1) {
  // Both arrays are in the order the attributes are switched on: font, underline, double width,
  // bold. They go off in reverse, so off[3] comes first after the text.
  const Bytes on[4] = {B({0x1B, 0x4D, 1}), B({0x1B, 0x2D, 1}), B({0x1D, 0x21, 0x10}), B({0x1B, 0x45, 1})};
  const Bytes off[4] = {B({0x1B, 0x4D, 0}), B({0x1B, 0x2D, 0}), B({0x1D, 0x21, 0x00}), B({0x1B, 0x45, 0})};
  struct Case {
    int fontB, second, underline, doubleWidth, bold;
    std::vector<Bytes> runs;
  };
  const Bytes text = T("Total <AN>");
  // Only the exact value 1 switches an attribute, so 2 and -1 do nothing, and `second` adds no run
  // whatever its value. The "<AN>" inside the text is printed literally, since FormataTX does not
  // interpret codes as ImprimeTexto does.
  const std::vector<Case> cases = {
      {0, 0, 0, 0, 0, {kCodeTable, text}},
      {2, 1, 0, 0, 0, {kCodeTable, text}},
      {-1, 0, 0, 1, 0, {kCodeTable, on[2], text, off[2]}},
      {0, 0, 1, 0, 1, {kCodeTable, on[1], on[3], text, off[3], off[1]}},
      {1, 1, 1, 1, 1, {kCodeTable, on[0], on[1], on[2], on[3], text, off[3], off[2], off[1], off[0]}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.fontB << c.second << c.underline << c.doubleWidth << c.bold);
    // One taken write is scripted per expected run and no reply, as the printer is not asked for
    // its status.
    fake_os::Play(Takes(static_cast<int>(c.runs.size())));
    EXPECT_EQ(FormataTX("Total <AN>", c.fontB, c.second, c.underline, c.doubleWidth, c.bold), 1);
    EXPECT_EQ(Runs(), c.runs);
  }
  EXPECT_EQ(Calls("serial.ReadOne"), 0) << "no ready check";
}

TEST_F(TextTest, FormattedTextResultIsTheTextWrite) {
  // The attributes go off again after a refused text.
  fake_os::Play(Then({Takes(3), Refuses(), Takes(2)}));
  EXPECT_EQ(FormataTX("abc", 0, 0, 1, 0, 1), 0);
  // All six writes happen to be 3 bytes long: code table, underline on, bold on, "abc", bold off,
  // underline off. The fourth is the refused one.
  EXPECT_EQ(TriedWrites(), (std::vector<int>{3, 3, 3, 3, 3, 3}));
  // A refused attribute write does not matter.
  fake_os::Play(Then({Takes(), Refuses(), Takes(2)}));
  EXPECT_EQ(FormataTX("abc", 0, 0, 0, 0, 1), 1);
  // Longer than one write: in order, in writes of at most 8,192, ending at a refused one.
  const std::string longText(9000, 'w');
  fake_os::Play(Takes(3));
  EXPECT_EQ(FormataTX(longText.c_str(), 0, 0, 0, 0, 0), 1);
  EXPECT_EQ(TriedWrites(), (std::vector<int>{3, 8192, 808}));
  EXPECT_EQ(fake_os::Written(), Join({kCodeTable, T(longText)}));
  // The steps are code table, bold on and the first 8,192 bytes taken, the last 808 refused, then
  // bold off. A text that went out only in part still gives 0.
  fake_os::Play(Then({Takes(3), Refuses(), Takes()}));
  EXPECT_EQ(FormataTX(longText.c_str(), 0, 0, 0, 0, 1), 0);
  EXPECT_EQ(TriedWrites(), (std::vector<int>{3, 3, 8192, 808, 3}));
}

TEST_F(TextTest, RawCommandsGoOutExactlyAsCounted) {
  struct Case {
    const char* what;
    Bytes bytes;
    int count;
    Script printer;
    int result;
    std::vector<int> tried;
  };
  // One byte more than a single write carries, so that a count of 8193 needs a second write of 1
  // byte.
  const Bytes full(8193, 0x1B);
  // The count decides the length, not a terminating zero, so zero bytes are sent like others. A
  // count of 0 still makes one empty write and succeeds, while a negative count writes nothing and
  // gives 0. INT32_MIN is tried as well because it has no positive counterpart in 32 bits.
  const std::vector<Case> cases = {
      {"zero bytes included", B({0x1D, 0x00, 0x41, 0x00}), 4, Takes(), 1, {4}},
      {"fewer than the bytes", B({0x01, 0x02, 0x03}), 2, Takes(), 1, {2}},
      {"count 0", B({0x01}), 0, Takes(), 1, {0}},
      {"8192, taken", full, 8192, Takes(), 1, {8192}},
      {"8192, refused", full, 8192, Refuses(), 0, {8192}},
      {"8193, taken", full, 8193, Takes(2), 1, {8192, 1}},
      {"8193, second write refused", full, 8193, Then({Takes(), Refuses()}), 0, {8192, 1}},
      {"8193, first write refused", full, 8193, Refuses(), 0, {8192}},
      {"negative count", full, -1, {}, 0, {}},
      {"most negative count", full, INT32_MIN, {}, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fake_os::Play(c.printer);
    EXPECT_EQ(ComandoTX(reinterpret_cast<const char*>(c.bytes.data()), c.count), c.result);
    EXPECT_EQ(TriedWrites(), c.tried);
    // The bytes are compared only on success: a negative count would put the end iterator before
    // the beginning, and a refused write leaves fewer bytes than counted.
    if (c.result == 1) {
      EXPECT_EQ(fake_os::Written(), Bytes(c.bytes.begin(), c.bytes.begin() + c.count));
    }
  }
  EXPECT_EQ(Calls("serial.ReadOne"), 0) << "no ready check";
}

TEST_F(TextTest, TheCutIsGsV65WhateverTheArgument) {
  // The argument changes nothing in the command: 0x41 is the 65 of GS V 65, and the byte after it
  // stays 0. Only the write decides the result, as the refused one below shows.
  for (int argument : {0, 1, -7, 123456}) {
    SCOPED_TRACE(argument);
    fake_os::Play(Takes());
    EXPECT_EQ(AcionaGuilhotina(argument), 1);
    EXPECT_EQ(Runs(), std::vector<Bytes>{B({0x1D, 0x56, 0x41, 0x00})});
  }
  fake_os::Play(Refuses());
  EXPECT_EQ(AcionaGuilhotina(0), 0);
}

}  // namespace
}  // namespace velpra::testing
