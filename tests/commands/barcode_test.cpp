// Bar codes, PDF417 and QR Code: the settings and argument checks, the writes of each
// symbology, the bounds of the counts, and a refused write in the middle of a symbol.
#include "tests/commands/commands_fixture.h"
#include "velpra.h"
#include "velpra/commands/commands.h"

namespace velpra::testing {
namespace {

using Export = int(VELPRA_CALL*)(const char*);

// Runs the bar code exports against a scripted printer. A test first stores settings, then calls
// Play with the replies the printer will give, prints, and compares the recorded writes. Play also
// starts a new record, so it has to come before each print that is checked on its own.
class BarcodeTest : public ScriptedCommandsTest {
 protected:
  // The last two settings stay 0, which is in range. A failed ASSERT_EQ leaves only this helper,
  // so the calling test would go on with whatever settings were stored.
  void Configure(int height, int width, int position) {
    ASSERT_EQ(ConfiguraCodigoBarras(height, width, position, 0, 0), 1);
  }
};

// Fixes the full order of a bar code: status request, height, width, text position, symbology,
// count where there is one, data, line feed.
TEST_F(BarcodeTest, EverySymbologyGoesOutWithItsByteAndCount) {
  struct Case {
    const char* name;
    Export print;
    const char* data;
    Bytes symbology;  // GS k m
    // Holds one run or none. UPC-E is sent without a count, and an empty list keeps that run out
    // of the expected sequence.
    std::vector<Bytes> count;
  };
  // The count is the number of data characters, except for CODE128, where the two bytes 0x7B 0x42
  // go out in front of the data and are counted with it: "12345" gives 5 + 2 = 7.
  const std::vector<Case> cases = {
      {"UPC-A", ImprimeCodigoBarrasUPCA, "01234567890", B({0x1D, 0x6B, 65}), {B({11})}},
      {"UPC-E", ImprimeCodigoBarrasUPCE, "0123456", B({0x1D, 0x6B, 1}), {}},
      {"EAN-13", ImprimeCodigoBarrasEAN13, "590123412345", B({0x1D, 0x6B, 67}), {B({12})}},
      {"EAN-8", ImprimeCodigoBarrasEAN8, "9638507", B({0x1D, 0x6B, 68}), {B({7})}},
      {"CODE39", ImprimeCodigoBarrasCODE39, "ABC", B({0x1D, 0x6B, 69}), {B({3})}},
      {"ITF", ImprimeCodigoBarrasITF, "1234", B({0x1D, 0x6B, 70}), {B({4})}},
      {"CODABAR", ImprimeCodigoBarrasCODABAR, "A123B", B({0x1D, 0x6B, 71}), {B({5})}},
      {"CODE93", ImprimeCodigoBarrasCODE93, "CODE93", B({0x1D, 0x6B, 72}), {B({6})}},
      {"CODE128", ImprimeCodigoBarrasCODE128, "12345", B({0x1D, 0x6B, 73}), {B({7, 0x7B, 0x42})}},
  };
  Configure(50, 1, 2);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The width goes out as the setting plus 2, so the 1 configured above becomes 3. Height and
    // position are sent as given.
    std::vector<Bytes> runs = {kStatusRequest, B({0x1D, 0x68, 50}), B({0x1D, 0x77, 3}), B({0x1D, 0x48, 2}),
                               c.symbology};
    runs.insert(runs.end(), c.count.begin(), c.count.end());
    runs.push_back(T(c.data));
    runs.push_back(B({0x0A}));
    // Ready covers the status request, so the printer has to take one write fewer than there are
    // runs: 7 for the symbologies with a count, 6 for UPC-E.
    fake_os::Play(Then({Ready(), Takes(static_cast<int>(runs.size()) - 1)}));
    EXPECT_EQ(c.print(c.data), 1);
    EXPECT_EQ(Runs(), runs);
  }
}

// Two refusals are kept apart: -1 for a symbology the library does not print, whatever the
// settings, and -2 for a bar code without usable settings.
TEST_F(BarcodeTest, UnsupportedSymbologiesAndMissingSettingsSendNothing) {
  for (Export print : {ImprimeCodigoBarrasISBN, ImprimeCodigoBarrasMSI, ImprimeCodigoBarrasPLESSEY}) {
    EXPECT_EQ(print("123"), -1);
  }
  // Has to run before the first ConfiguraCodigoBarras below, since it checks the state in which no
  // settings have been stored.
  for (Export print : {ImprimeCodigoBarrasUPCA, ImprimeCodigoBarrasUPCE, ImprimeCodigoBarrasCODE128}) {
    EXPECT_EQ(print("123"), -2) << "before any settings";
  }
  EXPECT_EQ(ConfiguraCodigoBarras(0, 0, 0, 0, 0), -2);
  EXPECT_EQ(ImprimeCodigoBarrasEAN13("123"), -2) << "height 0 stored";
  // The stored width is the argument plus 2, so -2 gives 0, and a stored 0 blocks printing just as
  // a height of 0 does.
  EXPECT_EQ(ConfiguraCodigoBarras(50, -2, 0, 0, 0), -2);
  EXPECT_EQ(ImprimeCodigoBarrasEAN13("123"), -2) << "width -2 stores 0";
  EXPECT_TRUE(fake_os::Journal().empty());
}

// A result of -2 from ConfiguraCodigoBarras does not mean that the old settings stay. The new ones
// replace them, and the next bar code prints with them unless the stored height or width is 0.
TEST_F(BarcodeTest, SettingsOutOfRangeAreStoredAndSentAsTheirLowByte) {
  struct Case {
    int height, width, position, fourth, fifth;
    int result;
    Bytes settings;  // GS h, GS w, GS H of the next bar code
  };
  // 300 is 0x12C and goes out as 0x2C, and -1 goes out as 0xFF. The third row sits on the accepted
  // limits: width 2, position 3, fourth 1 and fifth 575. Width 3 or a fifth value of 576 already
  // gives -2.
  const std::vector<Case> cases = {
      {300, 0, 0, 0, 0, -2, B({0x1D, 0x68, 0x2C, 0x1D, 0x77, 2, 0x1D, 0x48, 0})},
      {80, 3, 0, 0, 0, -2, B({0x1D, 0x68, 80, 0x1D, 0x77, 5, 0x1D, 0x48, 0})},
      {80, 2, 3, 1, 575, 1, B({0x1D, 0x68, 80, 0x1D, 0x77, 4, 0x1D, 0x48, 3})},
      {80, 0, 1, 0, 576, -2, B({0x1D, 0x68, 80, 0x1D, 0x77, 2, 0x1D, 0x48, 1})},
      {-1, 0, 4, 2, 0, -2, B({0x1D, 0x68, 0xFF, 0x1D, 0x77, 2, 0x1D, 0x48, 4})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.height);
    EXPECT_EQ(ConfiguraCodigoBarras(c.height, c.width, c.position, c.fourth, c.fifth), c.result);
    fake_os::Play(Then({Ready(), Takes(7)}));
    EXPECT_EQ(ImprimeCodigoBarrasCODE39("A"), 1);
    const auto runs = Runs();
    // Stops the test here if a write is missing, because the next line indexes the three settings
    // runs.
    ASSERT_EQ(runs.size(), 8u);
    EXPECT_EQ(Join({runs[1], runs[2], runs[3]}), c.settings);
  }
}

// The count is a single byte, so 255 is the most it can carry. Longer data is refused before the
// status request, because a wrapped count would make the printer take the rest of the data for
// text or commands.
TEST_F(BarcodeTest, DataLongerThanItsCountByteIsRefused) {
  Configure(60, 1, 0);
  struct Case {
    Export print;
    size_t length;
    int result;
    Bytes count;
  };
  // CODE128 reaches the limit two characters earlier because of its two extra bytes: 253 + 2 = 255
  // is sent as 0xFF, and 254 + 2 = 256 is refused. CODE39 takes the full 255.
  const std::vector<Case> cases = {
      {ImprimeCodigoBarrasCODE128, 253, 1, B({0xFF, 0x7B, 0x42})},
      {ImprimeCodigoBarrasCODE128, 254, -2, {}},
      {ImprimeCodigoBarrasCODE39, 255, 1, B({0xFF})},
      {ImprimeCodigoBarrasCODE39, 256, -2, {}},
      {ImprimeCodigoBarrasITF, 1000, -2, {}},
      {ImprimeCodigoBarrasUPCE, 300, 1, {}},  // no count to overflow
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    const std::string data(c.length, '7');
    // Six writes follow the status request in each accepted case: three settings, the symbology,
    // the data and the line feed. A count makes it seven.
    const int writes = 6 + (c.count.empty() ? 0 : 1);
    fake_os::Play(c.result == 1 ? Then({Ready(), Takes(writes)}) : Script{});
    EXPECT_EQ(c.print(data.c_str()), c.result);
    if (c.result != 1) {
      EXPECT_TRUE(fake_os::Journal().empty());
      continue;
    }
    const auto runs = Runs();
    ASSERT_EQ(runs.size(), static_cast<size_t>(writes) + 1);
    if (!c.count.empty()) {
      // Run 0 is the status request, 1 to 3 are the settings and 4 is the symbology, so the count
      // is run 5.
      EXPECT_EQ(runs[5], c.count);
    }
    EXPECT_EQ(runs[runs.size() - 2], T(data));
  }
}

TEST_F(BarcodeTest, Pdf417StoresItsDataBeforeItsSettings) {
  const std::string data(300, 'p');
  fake_os::Play(Then({Ready(), Takes(7)}));
  EXPECT_EQ(ImprimeCodigoBarrasPDF417(5, 3, 2, 6, data.c_str()), 1);
  // The count in the store command covers the data and the three bytes 0x30 0x50 0x30 before it:
  // 300 + 3 = 303 = 0x012F, low byte first. The arguments come back in another order than they
  // were passed: columns 6, module width 2, row height 3, then level 5 as the digit 0x35.
  EXPECT_EQ(Runs(), (std::vector<Bytes>{kStatusRequest, B({0x1D, 0x28, 0x6B, 0x2F, 0x01, 0x30, 0x50, 0x30}), T(data),
                                        B({0x1D, 0x28, 0x6B, 0x03, 0x00, 0x30, 0x41, 6}),
                                        B({0x1D, 0x28, 0x6B, 0x03, 0x00, 0x30, 0x43, 2}),
                                        B({0x1D, 0x28, 0x6B, 0x03, 0x00, 0x30, 0x44, 3}),
                                        B({0x1D, 0x28, 0x6B, 0x04, 0x00, 0x30, 0x45, 0x30, 0x35}),
                                        B({0x1D, 0x28, 0x6B, 0x03, 0x00, 0x30, 0x51, 0x30})}));
}

TEST_F(BarcodeTest, QrCodeSendsModel2SizeLevelStoreAndPrint) {
  fake_os::Play(Then({Ready(), Takes(6)}));
  EXPECT_EQ(ImprimeCodigoQRCODE(2, 20, 1, 40, 3, "abc"), 1);
  // Module size 20 is accepted but goes out as 16 (0x10), and level 2 as the digit 0x32. The store
  // count is 3 + 3 = 6. The arguments 1, 40 and 3 are range checked but appear in none of the
  // bytes. The closing line feed travels in the same write as the print command.
  EXPECT_EQ(Runs(), (std::vector<Bytes>{kStatusRequest, B({0x1D, 0x28, 0x6B, 0x04, 0x00, 0x31, 0x41, 0x32, 0x00}),
                                        B({0x1D, 0x28, 0x6B, 0x03, 0x00, 0x31, 0x43, 0x10}),
                                        B({0x1D, 0x28, 0x6B, 0x03, 0x00, 0x31, 0x45, 0x32}),
                                        B({0x1D, 0x28, 0x6B, 0x06, 0x00, 0x31, 0x50, 0x30}), T("abc"),
                                        B({0x1D, 0x28, 0x6B, 0x03, 0x00, 0x31, 0x51, 0x30, 0x0A})}));
}

TEST_F(BarcodeTest, SymbolArgumentsOutOfRangeSendNothing) {
  struct Case {
    const char* what;
    int result;
  };
  // The calls run while this table is built, so the loop below only compares results. Each row
  // puts one argument out of range and keeps the others valid, so a -2 can be traced to that
  // argument.
  const std::vector<Case> cases = {
      {"PDF417 row height 1", ImprimeCodigoBarrasPDF417(0, 1, 2, 0, "x")},
      {"PDF417 row height 9", ImprimeCodigoBarrasPDF417(0, 9, 2, 0, "x")},
      {"PDF417 49 columns", ImprimeCodigoBarrasPDF417(0, 3, 2, 49, "x")},
      {"PDF417 level 9", ImprimeCodigoBarrasPDF417(9, 3, 2, 0, "x")},
      {"PDF417 level -1", ImprimeCodigoBarrasPDF417(-1, 3, 2, 0, "x")},
      {"PDF417 module width 1", ImprimeCodigoBarrasPDF417(0, 3, 1, 0, "x")},
      {"QR module size 0", ImprimeCodigoQRCODE(0, 0, 0, 1, 0, "x")},
      {"QR module size 128", ImprimeCodigoQRCODE(0, 128, 0, 1, 0, "x")},
      {"QR level 4", ImprimeCodigoQRCODE(4, 3, 0, 1, 0, "x")},
      {"QR third 2", ImprimeCodigoQRCODE(0, 3, 2, 1, 0, "x")},
      {"QR fourth 0", ImprimeCodigoQRCODE(0, 3, 0, 0, 0, "x")},
      {"QR fourth 41", ImprimeCodigoQRCODE(0, 3, 0, 41, 0, "x")},
      {"QR fifth 4", ImprimeCodigoQRCODE(0, 3, 0, 1, 4, "x")},
      {"QR most negative level", ImprimeCodigoQRCODE(INT32_MIN, 3, 0, 1, 0, "x")},
  };
  for (const Case& c : cases) EXPECT_EQ(c.result, -2) << c.what;
  EXPECT_TRUE(fake_os::Journal().empty());
}

TEST_F(BarcodeTest, SymbolDataUpTo65532BytesFitsItsCount) {
  // The longest data whose count fits two bytes: 65532 + 3 = 65535, sent as 0xFF 0xFF.
  const std::string longest(65532, 'q');
  fake_os::Play(Then({Ready(), Takes(5), Takes(8), Takes()}));
  EXPECT_EQ(ImprimeCodigoQRCODE(0, 3, 0, 1, 0, longest.c_str()), 1);
  const Bytes& written = fake_os::Written();
  const Bytes store = B({0x1D, 0x28, 0x6B, 0xFF, 0xFF, 0x31, 0x50, 0x30});
  EXPECT_TRUE(std::search(written.begin(), written.end(), store.begin(), store.end()) != written.end());
  // One status request, four commands up to the store header, eight pieces of data and the print
  // command. At 8192 bytes a piece, 65532 bytes make seven full pieces and one of 8188.
  EXPECT_EQ(TriedWrites().size(), 1u + 4 + 8 + 1);

  // One byte more would need a count of 65536, which wraps to 0 in two bytes, so both symbols
  // refuse it before they touch the port.
  const std::string tooLong(65533, 'q');
  fake_os::Play({});
  EXPECT_EQ(ImprimeCodigoQRCODE(0, 3, 0, 1, 0, tooLong.c_str()), -2);
  EXPECT_EQ(ImprimeCodigoBarrasPDF417(0, 3, 2, 0, tooLong.c_str()), -2);
  EXPECT_TRUE(fake_os::Journal().empty());
}

TEST_F(BarcodeTest, ANotReadyPrinterGetsOnlyTheStatusRequest) {
  Configure(50, 1, 2);
  const std::vector<std::pair<const char*, int (*)()>> prints = {
      {"CODE128", [] { return ImprimeCodigoBarrasCODE128("12345"); }},
      {"UPC-E", [] { return ImprimeCodigoBarrasUPCE("0123456"); }},
      {"PDF417", [] { return ImprimeCodigoBarrasPDF417(1, 3, 3, 0, "data"); }},
      {"QR Code", [] { return ImprimeCodigoQRCODE(1, 4, 0, 1, 0, "data"); }},
  };
  for (const auto& [what, print] : prints) {
    // -1 is this test's own mark for a printer that does not answer. Either way the print gives 0,
    // which sets a printer problem apart from the -2 for bad arguments.
    for (int reply : {0x16, -1}) {
      SCOPED_TRACE(::testing::Message() << what << " " << reply);
      fake_os::Play(reply < 0 ? Then({Takes(), Silent()}) : Then({Takes(), Replies(static_cast<uint8_t>(reply))}));
      EXPECT_EQ(print(), 0);
      EXPECT_EQ(Runs(), std::vector<Bytes>{kStatusRequest});
    }
  }
}

TEST_F(BarcodeTest, ARefusedWriteEndsTheSymbolWith0) {
  Configure(50, 1, 2);
  struct Case {
    const char* what;
    int (*print)();
    // Counts the writes taken after the status request. CODE39 sends height, width, position,
    // symbology, count, data and line feed, so 1 refuses the width, 5 the data and 6 the line
    // feed.
    int takenBeforeRefusal;
  };
  const std::vector<Case> cases = {
      {"bar code settings", [] { return ImprimeCodigoBarrasCODE39("ABC"); }, 1},
      {"bar code data", [] { return ImprimeCodigoBarrasCODE39("ABC"); }, 5},
      {"bar code line feed", [] { return ImprimeCodigoBarrasCODE39("ABC"); }, 6},
      {"PDF417 store", [] { return ImprimeCodigoBarrasPDF417(1, 3, 3, 0, "data"); }, 0},
      {"PDF417 print", [] { return ImprimeCodigoBarrasPDF417(1, 3, 3, 0, "data"); }, 6},
      {"QR Code data", [] { return ImprimeCodigoQRCODE(1, 4, 0, 1, 0, "data"); }, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fake_os::Play(Then({Ready(), Takes(c.takenBeforeRefusal), Refuses()}));
    EXPECT_EQ(c.print(), 0);
    // The 2 stands for the status request and the refused write itself: with 5 taken, 7 writes are
    // tried. A higher number would mean that the symbol went on after the refusal.
    EXPECT_EQ(TriedWrites().size(), static_cast<size_t>(c.takenBeforeRefusal) + 2) << "nothing after the refusal";
  }
}

}  // namespace
}  // namespace velpra::testing
