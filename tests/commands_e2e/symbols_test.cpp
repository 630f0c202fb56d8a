// Every symbol the library prints is drawn by the virtual printer and read back from the
// paper by an independent decoder: the data must come back unchanged.
#include "tests/commands_e2e/commands_fixture.h"
#include "velpra.h"

namespace velpra::testing {
namespace {

using Export = int(VELPRA_CALL*)(const char*);

struct LinearCase {
  const char* name;
  Export print;
  const char* data;
  Bytes between;        // what goes between GS k and the data
  std::string decoded;  // what the decoder reads from the paper
};

const Bytes kReady{0x10, 0x04, 0x02};
const Bytes kCut{0x1D, 0x56, 0x41, 0x00};

// The job's PNG decoded, with the printer's notes on the job when it fails.
void ExpectDecoded(const VprinterPeer& printer, int job, SymbolReader reader, const std::string& data) {
  const Decoded decoded = DecodeSymbol(printer.jobPng(job), reader);
  EXPECT_TRUE(decoded.ok) << decoded.output << "\n" << printer.jobJson(job);
  EXPECT_EQ(decoded.data, data) << decoded.output;
}

class SymbolsTest : public VirtualPrinterCommandsTest {};

TEST_F(SymbolsTest, EveryOneDimensionalSymbologyIsDrawnAndDecodesToItsData) {
  const std::vector<LinearCase> cases = {
      {"UPC-A", ImprimeCodigoBarrasUPCA, "012345678905", {0x1D, 0x6B, 65, 12}, "012345678905"},
      {"UPC-E", ImprimeCodigoBarrasUPCE, "01234565", {0x1D, 0x6B, 1}, "01234565"},
      {"EAN-13", ImprimeCodigoBarrasEAN13, "7891234567895", {0x1D, 0x6B, 67, 13}, "7891234567895"},
      {"EAN-8", ImprimeCodigoBarrasEAN8, "96385074", {0x1D, 0x6B, 68, 8}, "96385074"},
      {"CODE39", ImprimeCodigoBarrasCODE39, "GUIA-2026", {0x1D, 0x6B, 69, 9}, "GUIA-2026"},
      {"ITF", ImprimeCodigoBarrasITF, "00123456", {0x1D, 0x6B, 70, 8}, "00123456"},
      {"CODABAR", ImprimeCodigoBarrasCODABAR, "A40156B", {0x1D, 0x6B, 71, 7}, "A40156B"},
      {"CODE93", ImprimeCodigoBarrasCODE93, "TAXA93", {0x1D, 0x6B, 72, 6}, "TAXA93"},
      {"CODE128 (set B chosen by the library)",
       ImprimeCodigoBarrasCODE128,
       "Guia-2026/123",
       {0x1D, 0x6B, 73, 15, 0x7B, 0x42},
       "Guia-2026/123"},
  };
  VprinterPeer printer(TestAddress(30));
  ASSERT_TRUE(printer.listening()) << printer.error();
  ASSERT_EQ(Open(printer), 1);
  ASSERT_EQ(ConfiguraCodigoBarras(80, 1, 2, 0, 0), 1);  // 80 dots high, GS w 3, text below

  Bytes expected{0x10, 0x04, 0x02};
  for (const LinearCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.print(c.data), 1);
    EXPECT_EQ(AcionaGuilhotina(0), 1);  // one symbol a job
    expected = Join({expected,
                     kReady,
                     {0x1D, 0x68, 80},
                     {0x1D, 0x77, 3},
                     {0x1D, 0x48, 2},
                     c.between,
                     ToBytes(c.data),
                     {0x0A},
                     kCut});
  }
  // Not supported: nothing is sent.
  EXPECT_EQ(ImprimeCodigoBarrasISBN("9788535902778"), -1);
  EXPECT_EQ(ImprimeCodigoBarrasMSI("1234"), -1);
  EXPECT_EQ(ImprimeCodigoBarrasPLESSEY("1234"), -1);
  CloseAndWait(printer);
  EXPECT_TRUE(SameBytes(printer.received(), expected));

  ASSERT_TRUE(printer.waitForJobs(static_cast<int>(cases.size())));
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    ExpectDecoded(printer, static_cast<int>(i) + 1, SymbolReader::Zbar, cases[i].decoded);
  }
}

TEST_F(SymbolsTest, Pdf417AndQrCodeAreDrawnAndDecodeToTheirData) {
  VprinterPeer printer(TestAddress(31));
  ASSERT_TRUE(printer.listening()) << printer.error();
  ASSERT_EQ(Open(printer), 1);

  const std::string pdfData =
      "Guia 2026-000123 Taxa de licen\xe7"
      "a R$ 137,94";
  const std::string qrData = "https://prefeitura.invalid/guia?n=2026-000123&v=137,94 S\xe3o Jo\xe3o";
  EXPECT_EQ(ImprimeCodigoBarrasPDF417(2, 3, 3, 4, pdfData.c_str()), 1);
  EXPECT_EQ(AcionaGuilhotina(0), 1);
  // Level L keeps the symbol at 33 modules: 528 dots at 16 dots a module.
  EXPECT_EQ(ImprimeCodigoQRCODE(0, 20, 0, 1, 0, qrData.c_str()), 1);  // module size 20 goes out as 16
  EXPECT_EQ(AcionaGuilhotina(0), 1);
  EXPECT_EQ(ImprimeCodigoQRCODE(1, 4, 0, 41, 0, qrData.c_str()), -2);     // fourth value out of range
  EXPECT_EQ(ImprimeCodigoBarrasPDF417(2, 1, 3, 4, pdfData.c_str()), -2);  // row height out of range
  CloseAndWait(printer);

  const uint16_t pdfCount = static_cast<uint16_t>(pdfData.size() + 3);
  const uint16_t qrCount = static_cast<uint16_t>(qrData.size() + 3);
  const Bytes expected = Join({
      {0x10, 0x04, 0x02},
      kReady,
      {0x1D, 0x28, 0x6B, static_cast<uint8_t>(pdfCount & 0xFF), static_cast<uint8_t>(pdfCount >> 8), 0x30, 0x50, 0x30},
      ToBytes(pdfData),
      {0x1D, 0x28, 0x6B, 0x03, 0x00, 0x30, 0x41, 4},
      {0x1D, 0x28, 0x6B, 0x03, 0x00, 0x30, 0x43, 3},
      {0x1D, 0x28, 0x6B, 0x03, 0x00, 0x30, 0x44, 3},
      {0x1D, 0x28, 0x6B, 0x04, 0x00, 0x30, 0x45, 0x30, 0x32},
      {0x1D, 0x28, 0x6B, 0x03, 0x00, 0x30, 0x51, 0x30},
      kCut,
      kReady,
      {0x1D, 0x28, 0x6B, 0x04, 0x00, 0x31, 0x41, 0x32, 0x00},
      {0x1D, 0x28, 0x6B, 0x03, 0x00, 0x31, 0x43, 0x10},
      {0x1D, 0x28, 0x6B, 0x03, 0x00, 0x31, 0x45, 0x30},
      {0x1D, 0x28, 0x6B, static_cast<uint8_t>(qrCount & 0xFF), static_cast<uint8_t>(qrCount >> 8), 0x31, 0x50, 0x30},
      ToBytes(qrData),
      {0x1D, 0x28, 0x6B, 0x03, 0x00, 0x31, 0x51, 0x30, 0x0A},
      kCut,
  });
  EXPECT_TRUE(SameBytes(printer.received(), expected));

  ASSERT_TRUE(printer.waitForJobs(2));
  ExpectDecoded(printer, 1, SymbolReader::Pdf417, pdfData);
  ExpectDecoded(printer, 2, SymbolReader::Zbar, qrData);
  const std::vector<DrawnArea> qr = DrawnAreas(printer.jobJson(2), "qr_print");
  ASSERT_EQ(qr.size(), 1u);
  EXPECT_EQ(qr[0].width % 16, 0) << "modules of 16 dots";
}

}  // namespace
}  // namespace velpra::testing
