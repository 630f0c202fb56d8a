// Each golden receipt printed through the built library on the virtual printer: the bytes
// on the wire are the stored ones after the ready check and the resets, and every symbol
// on the paper reads back, with an independent decoder, as the data the text gave it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/support/temp_folder.h"
#include "tests/support/vprinter_peer/vprinter_peer.h"
#include "tests/tags/golden_receipts.h"
#include "velpra.h"

namespace velpra::testing {
namespace {

std::string TestAddress(int host) {
  return "127.12." + std::to_string(VELPRA_LOOPBACK_NET) + "." + std::to_string(host);
}

struct Receipt {
  std::string name;
  std::vector<std::string> symbols;  // the data of every symbol it prints
};

const std::string kPix =
    "00020101021226860014br.gov.bcb.pix2564pix.municipio.example/qr/v2/cobv/4f1e2a7c9b3d4e5f6a7b8c9d0e1f2a3b5204000053"
    "03986540587.455802BR5920MUNICIPIO EXEMPLO6009SAO PAULO62070503***6304A1B2";

const std::vector<Receipt> kReceipts = {
    // EAN-13 is given 12 digits; the printer adds the check digit.
    {"fee_receipt", {"7891000048122", "TX0048123", "https://fazenda.municipio.example/recibo?g=2026-0048123&v=190.80"}},
    {"queue_ticket", {"SENHA-A047"}},
    {"tax_slip", {"20270100345678", kPix}},
    {"protocol_receipt", {"2026018442"}},
    {"long_statement",
     {"7891000099612", "A40156B", "https://fazenda.municipio.example/divida?cnpj=12345678000190&total=2479104"}},
};

// zbarimg writes the data of every symbol it finds one after the other. Each expected
// datum must be there once, and nothing else.
::testing::AssertionResult DecodesTo(const Decoded& decoded, std::vector<std::string> symbols) {
  if (!decoded.ok) return ::testing::AssertionFailure() << "nothing decoded: " << decoded.output;
  std::string rest = decoded.data;
  std::sort(symbols.begin(), symbols.end(),
            [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
  for (const std::string& symbol : symbols) {
    const size_t at = rest.find(symbol);
    if (at == std::string::npos)
      return ::testing::AssertionFailure() << "\"" << symbol << "\" not in \"" << decoded.data << "\"";
    rest.erase(at, symbol.size());
  }
  if (!rest.empty()) return ::testing::AssertionFailure() << "more was decoded: \"" << rest << "\"";
  return ::testing::AssertionSuccess();
}

class GoldenReceiptsOnThePrinter : public ::testing::Test {
 protected:
  void TearDown() override { FechaPorta(); }
};

TEST_F(GoldenReceiptsOnThePrinter, EachPrintsItsStoredBytesAndEverySymbolReadsBack) {
  int host = 1;
  for (const Receipt& receipt : kReceipts) {
    SCOPED_TRACE(receipt.name);
    VprinterPeer printer(TestAddress(host++));
    ASSERT_TRUE(printer.listening()) << printer.error();
    ASSERT_EQ(IniciaPorta(printer.address().c_str()), 1);
    const std::string text = ReadFile(GoldenPath(receipt.name + ".txt"));
    EXPECT_EQ(ImprimeTextoTag(text.c_str()), 1);
    EXPECT_EQ(FechaPorta(), 1);
    ASSERT_TRUE(printer.waitForClosed(1));

    // The probe of IniciaPorta, the ready check, ESC @, ESC t 16, then the stored bytes.
    std::string expected("\x10\x04\x02\x10\x04\x02\x1B\x40\x1B\x74\x10", 11);
    expected += ReadFile(GoldenPath(receipt.name + ".bin"));
    const std::vector<uint8_t> received = printer.received();
    EXPECT_EQ(received.size(), expected.size());
    EXPECT_TRUE(std::string(received.begin(), received.end()) == expected) << "the bytes on the wire differ";

    ASSERT_TRUE(printer.waitForJobs(1));
    EXPECT_TRUE(DecodesTo(DecodeSymbol(printer.jobPng(1), SymbolReader::Zbar), receipt.symbols));
  }
}

TEST_F(GoldenReceiptsOnThePrinter, TheLogoOfTheProtocolReceiptPrintsUprightInTheMiddle) {
  VprinterPeer printer(TestAddress(9));
  ASSERT_TRUE(printer.listening()) << printer.error();
  ASSERT_EQ(IniciaPorta(printer.address().c_str()), 1);
  EXPECT_EQ(ImprimeTextoTag(ReadFile(GoldenPath("protocol_receipt.txt")).c_str()), 1);
  EXPECT_EQ(FechaPorta(), 1);
  ASSERT_TRUE(printer.waitForJobs(1));
  // The 200-dot logo is centred on the 576-dot line, from the top of the paper. Its
  // shield's top edge runs along its fifth row, from dot 40 to dot 159; its pointed foot
  // is near the bottom, so an image printed upside down fails here.
  std::string why;
  const std::vector<uint8_t> top = ReadPngPixels(printer.jobPng(1), 188, 4, 200, 1, &why);
  ASSERT_EQ(top.size(), 200u) << why;
  for (int x = 0; x < 200; ++x) EXPECT_EQ(top[static_cast<size_t>(x)], x >= 40 && x < 160 ? 1 : 0) << "dot " << x;
}

}  // namespace
}  // namespace velpra::testing
