// Every symbology the library can send, rendered to PNG and read back by decoders that
// share no code with the printer: zbarimg for the one-dimensional codes and QR Code,
// ZXingReader for PDF417.
#include <sstream>

#include <gtest/gtest.h>

#include "test_support.h"
#include "tests/support/temp_folder.h"
#include "vprinter/virtual_printer.h"

namespace {

using velpra::testing::TempFolder;
using vptest::Bytes;
using vptest::Stream;

// Chooses which decoder reads a case's picture, and so which names the expected type must use.
enum class Reader { Zbar, Zxing };

// One symbol to print and what its decoder has to report.
struct SymbolCase {
  const char* name;
  Bytes symbol;  // the commands that print the symbol
  Reader reader;
  std::string type;  // as the decoder names it
  std::string text;  // what it must read
};

// zbarimg prints "TYPE:text" per symbol found.
std::vector<std::pair<std::string, std::string>> Zbar(const std::string& png) {
  // The table expects UPC-A and UPC-E under their own names, so both are switched on. Error output
  // is dropped and the exit code isn't asked for: a decoder that fails to run gives an empty list,
  // which the callers' size checks turn into a failure.
  const std::string out = vptest::RunCommand(std::string(VPRINTER_ZBARIMG) + " -q -Supca.enable=1 -Supce.enable=1 '" +
                                             png + "' 2>/dev/null");
  std::vector<std::pair<std::string, std::string>> found;
  std::istringstream lines(out);
  std::string line;
  while (std::getline(lines, line)) {
    const auto colon = line.find(':');
    if (colon != std::string::npos) found.emplace_back(line.substr(0, colon), line.substr(colon + 1));
  }
  return found;
}

// ZXingReader prints "Text:       "..."" and "Format:     NAME".
std::vector<std::pair<std::string, std::string>> Zxing(const std::string& png) {
  const std::string out = vptest::RunCommand(std::string(VPRINTER_ZXINGREADER) + " '" + png + "' 2>/dev/null");
  std::string text, format;
  std::istringstream lines(out);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.rfind("Text:", 0) == 0) {
      // Takes the first and the last quotation mark of the line, so marks inside the text survive.
      // A line with a single mark gives first equal to last and leaves the text empty.
      const auto first = line.find('"'), last = line.rfind('"');
      if (first != std::string::npos && last > first) text = line.substr(first + 1, last - first - 1);
    } else if (line.rfind("Format:", 0) == 0) {
      // 7 is the length of "Format:"; the search from there skips the padding before the name.
      format = line.substr(line.find_first_not_of(' ', 7));
    }
  }
  // The format decides whether anything was found, since a symbol may have an empty text. The
  // result holds at most one pair, with the type first as in Zbar.
  if (format.empty()) return {};
  return {{format, text}};
}

// The expected text leaves out what only steers the printer: "{B" chooses a code set and isn't
// read back. For code set C the length 5 counts "{C" and the three values 12, 34 and 56, which
// read as "123456".
std::vector<SymbolCase> Cases() {
  // Builds the old form of the command with LF after the data, where Stream::barcode would put
  // NUL. The deduced return type is a value, so the bytes are copied out before the temporary
  // Stream is gone.
  auto tagForm = [](int m, const std::string& data) {
    return Stream().raw({0x1D, 'k', m}).text(data).raw({0x0A}).bytes();
  };
  return {
      {"UPC-A, counted", Stream().barcode(65, "012345678905"), Reader::Zbar, "UPC-A", "012345678905"},
      {"UPC-A, ended by its length", tagForm(0, "012345678905"), Reader::Zbar, "UPC-A", "012345678905"},
      {"UPC-E, ended by LF", tagForm(1, "01234565"), Reader::Zbar, "UPC-E", "01234565"},
      {"EAN-13, counted", Stream().barcode(67, "4006381333931"), Reader::Zbar, "EAN-13", "4006381333931"},
      {"EAN-13, ended by its length", tagForm(2, "9780201379624"), Reader::Zbar, "EAN-13", "9780201379624"},
      {"EAN-8, counted", Stream().barcode(68, "96385074"), Reader::Zbar, "EAN-8", "96385074"},
      {"EAN-8, ended by its length", tagForm(3, "55123457"), Reader::Zbar, "EAN-8", "55123457"},
      {"CODE39, counted", Stream().barcode(69, "VELPRA-39"), Reader::Zbar, "CODE-39", "VELPRA-39"},
      {"CODE39, ended by LF", tagForm(4, "CODE 39"), Reader::Zbar, "CODE-39", "CODE 39"},
      {"ITF", Stream().barcode(70, "1234567890"), Reader::Zbar, "I2/5", "1234567890"},
      {"CODABAR", Stream().barcode(71, "A40156B"), Reader::Zbar, "Codabar", "A40156B"},
      {"CODE93", Stream().barcode(72, "VELPRA 93"), Reader::Zbar, "CODE-93", "VELPRA 93"},
      {"CODE128, code set B", Stream().barcode(73, "{BVelpra-128"), Reader::Zbar, "CODE-128", "Velpra-128"},
      {"CODE128, code set C", Stream().raw({0x1D, 'k', 73, 5, '{', 'C', 12, 34, 56}), Reader::Zbar, "CODE-128",
       "123456"},
      {"QR Code, level M", Stream().qr("VELPRA receipt 000123 total 12.00", 4, 1), Reader::Zbar, "QR-Code",
       "VELPRA receipt 000123 total 12.00"},
      {"QR Code, level H, module 3", Stream().qr("https://example.org/r?id=42", 3, 3), Reader::Zbar, "QR-Code",
       "https://example.org/r?id=42"},
      {"PDF417, automatic columns", Stream().pdf417("PDF417 Velpra 0123456789", 0, 3, 3, 2), Reader::Zxing, "PDF417",
       "PDF417 Velpra 0123456789"},
      {"PDF417, 4 columns, level 5", Stream().pdf417("Second PDF417 symbol", 4, 2, 4, 5), Reader::Zxing, "PDF417",
       "Second PDF417 symbol"},
  };
}

// Prints each symbol as a job of its own, so a wrong reading can be tied to one case.
TEST(SymbolsDecode, EverySymbologyReadsBackAsTheDataSent) {
  TempFolder dir;
  vprinter::PrinterOptions options;
  options.outDir = dir.path();
  for (const SymbolCase& c : Cases()) {
    // Every case gets the same frame: reset, centring, bar code height 80, module width 3 and the
    // text below the bars, then the symbol, line feeds and a cut. The reset comes first because it
    // would undo the settings after it.
    const Bytes job = Stream()
                          .raw({0x1B, '@', 0x1B, 'a', 1, 0x1D, 'h', 80, 0x1D, 'w', 3, 0x1D, 'H', 2, 0x0A})
                          .raw(c.symbol)
                          .raw({0x0A, 0x0A, 0x1D, 'V', 65, 0})
                          .bytes();
    const std::vector<vprinter::Job> jobs = vprinter::RenderStream(job, options, c.name);
    // An ASSERT, because jobs[0] is used below; it ends the whole test, so later cases aren't
    // tried.
    ASSERT_EQ(jobs.size(), 1u) << c.name;
    std::string notes;
    // The renderer's notes go into the failure message, to show what it made of the commands.
    for (const vprinter::Event& e : jobs[0].events) notes += e.note + " | ";
    const auto found = c.reader == Reader::Zbar ? Zbar(jobs[0].pngPath) : Zxing(jobs[0].pngPath);
    // Exactly one symbol: none means unreadable, and two would mean that something else on the
    // paper was taken for a code.
    ASSERT_EQ(found.size(), 1u) << c.name << " in " << jobs[0].pngPath << "; notes: " << notes;
    EXPECT_EQ(found[0].first, c.type) << c.name;
    EXPECT_EQ(found[0].second, c.text) << c.name;
  }
}

TEST(SymbolsDecode, SymbolsDecodeOnNarrowPaperToo) {
  TempFolder dir;
  vprinter::PrinterOptions options;
  options.outDir = dir.path();
  options.paperWidth = 384;
  // Puts a bar code and a QR Code on one strip. No cut follows, yet the end of the stream has to
  // yield the job.
  const Bytes job =
      Stream().raw({0x1B, 'a', 1}).barcode(73, "{B58mm").raw({0x0A}).qr("58 mm paper", 5, 0).raw({0x0A}).bytes();
  const std::vector<vprinter::Job> jobs = vprinter::RenderStream(job, options);
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(jobs[0].paper.width, 384);
  auto found = Zbar(jobs[0].pngPath);
  // Sorting makes the comparison independent of the order in which the decoder finds the symbols:
  // "CODE-128" comes before "QR-Code".
  std::sort(found.begin(), found.end());
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0], (std::pair<std::string, std::string>{"CODE-128", "58mm"}));
  EXPECT_EQ(found[1], (std::pair<std::string, std::string>{"QR-Code", "58 mm paper"}));
}

}  // namespace
