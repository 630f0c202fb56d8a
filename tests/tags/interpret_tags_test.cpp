// The tag markup against the bytes each case must produce: the quirks of the language, the
// state that lives for one text, and every bound the interpreter decides.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/bmp_fixture.h"
#include "tests/support/temp_folder.h"
#include "velpra/commands/commands.h"
#include "velpra/tags/interpret_tags.h"
#include "velpra/tags/tag_table.h"

namespace velpra::testing {
namespace {

using namespace std::string_literals;

// Every call starts with an empty vector, so the result holds the bytes of this one text.
// Returning a std::string keeps zero bytes, such as the last byte of the cut command, inside the
// comparison.
std::string Interpret(const std::string& text) {
  std::vector<uint8_t> out;
  InterpretTags(text, out);
  return std::string(out.begin(), out.end());
}

// Printable bytes for a failure message.
std::string Shown(const std::string& bytes) {
  // Bytes 0x20 to 0x7E stay as they are and the rest become \xNN, so ESC ! 8 followed by "ab"
  // reads \x1B!\x08ab. Control bytes then stay visible in the test log.
  std::string s;
  // One escape takes four characters and a terminator, so eight bytes leave room to spare.
  char hex[8];
  for (const char ch : bytes) {
    // Plain char may be signed. Without this cast 0xE1 would be negative, and %02X would print it
    // sign-extended as FFFFFFE1 instead of E1.
    const auto c = static_cast<unsigned char>(ch);
    if (c >= 0x20 && c < 0x7F) {
      s += ch;
    } else {
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      s += hex;
    }
  }
  return s;
}

// The s suffix matters in these constants: it builds the string with its full length, while a
// conversion from a plain literal would stop at the first zero byte and cut kQrModel after its 04.
const std::string kEscBang = "\x1B\x21"s;
const std::string kGsW3 = "\x1D\x77\x03"s;
// The two bytes after 1D 28 6B are a length, low byte first. Here 04 00 covers 31 41 32 00, which
// makes nine bytes in all.
const std::string kQrModel = "\x1D\x28\x6B\x04\x00\x31\x41\x32\x00"s;
// The length 03 00 covers 31 51 30 only. The two 0C bytes stand outside the command and follow
// each printed symbol.
const std::string kQrPrintAndFeeds = "\x1D\x28\x6B\x03\x00\x31\x51\x30\x0C\x0C"s;

// The length is 3: the two fixed bytes 31 43 and the size itself, sent as a binary value and not
// as a digit.
std::string QrSize(char n) { return "\x1D\x28\x6B\x03\x00\x31\x43"s + n; }
std::string QrLevel(char e) { return "\x1D\x28\x6B\x03\x00\x31\x45"s + e; }
std::string QrStore(const std::string& data) {
  // The length counts the three bytes 31 50 30 as well as the data, and goes out low byte first.
  // For 512 bytes of data it is 515, or 0x0203, sent as 03 02; for "BC" it is 5, sent as 05 00.
  const size_t n = data.size() + 3;
  return "\x1D\x28\x6B"s + static_cast<char>(n & 0xFF) + static_cast<char>(n >> 8) + "\x31\x50\x30"s + data;
}
// The argument is the whole print mode, not a change to it. Opening <e> while bold is on therefore
// expects 0x28, which is bold 0x08 with double width 0x20, and not 0x20 alone.
std::string Mode(char m) { return kEscBang + m; }

// The text and the expected bytes are std::string and not char pointers, because cases on both
// sides contain zero bytes.
struct Case {
  const char* name;
  std::string text;
  std::string expected;
};

// Each row is interpreted by its own call, so rows do not depend on their order. State that must
// carry over, such as the QR options, is tested by putting both symbols in the text of one row.
TEST(InterpretTags, ProducesTheBytesOfEachCase) {
  // These strings sit on both sides of a bound. Data of 512 characters is accepted and 513
  // refused; counted bar code data may have 255 characters, sent as the count byte 0xFF, while 256
  // needs a second byte.
  const std::string d512(512, '7');
  const std::string d513(513, '7');
  const std::string d255(255, '5');
  const std::string d256(256, '5');
  // The brackets count towards the length: 30 fillers and two brackets make the longest run still
  // taken as a tag. One filler more gives 33, which prints as text.
  const std::string tag32 = "<" + std::string(30, 'x') + ">";
  const std::string tag33 = "<" + std::string(31, 'x') + ">";
  const std::vector<Case> cases = {
      // Text.
      {"empty text", "", ""},
      {"text passes unchanged, line ends and 8-bit bytes included", "Ol\xE1\r\nR$ 10,00\t\x80\xFF",
       "Ol\xE1\r\nR$ 10,00\t\x80\xFF"},
      {"the text ends at its first zero byte", "ab\0<b>cd"s, "ab"},
      {"a greater-than sign with no tag before it is text", "a > b", "a > b"},
      {"a < with no > after it is text", "1 < 2 and 3<4", "1 < 2 and 3<4"},
      {"a < at the very end is text", "x<", "x<"},
      {"a run of 32 characters is a tag: matching nothing, it vanishes", "a" + tag32 + "b", "ab"},
      {"a run of 33 characters is no tag: the < prints and the scan goes on", "a" + tag33 + "b", "a" + tag33 + "b"},
      {"a tag inside a long run still counts", "<" + std::string(40, ' ') + "<b>x>",
       "<" + std::string(40, ' ') + Mode(8) + "x>"},
      {"a second < before the > belongs to the tag, which matches nothing", "a<x<b>c", "ac"},
      {"upper-case tags match nothing and the text is not bold", "<B>x</B>", "x"},
      {"unknown and inert tags vanish", "a<zz><i>b</i><hr></g></gui><confgui>c", "abc"},
      {"no spaces or attributes inside brackets", "<b >x<b class=1>", "x"},

      // Print attributes: one print mode, every closing tag but </n> clears it.
      {"bold and double width before a word, bold closed", "<b><e>word</b>", Mode(8) + Mode(0x28) + "word" + Mode(0)},
      {"closing one attribute ends all", "<b>a<e>b</e>c", Mode(8) + "a" + Mode(0x28) + "b" + Mode(0) + "c"},
      {"<n> sends the mode again", "<b><n>", Mode(8) + Mode(8)},
      {"</n> keeps font B only", "<c><b></n>", Mode(1) + Mode(9) + Mode(1)},
      {"underline, double height, both sizes", "<s><da><xl>",
       Mode(static_cast<char>(0x80)) + Mode(static_cast<char>(0x90)) + Mode(static_cast<char>(0xB0))},
      {"every closing attribute tag sends ESC ! 0", "</b></s></e></c></da></xl>",
       Mode(0) + Mode(0) + Mode(0) + Mode(0) + Mode(0) + Mode(0)},

      // Layout and device actions.
      {"an LF after </ce> moves in front of ESC a 0", "<ce>Title</ce>\nnext", "\x1B\x61\x01Title\n\x1B\x61\x00next"s},
      {"CR LF after </ad> stays after ESC a 0", "<ad>Total</ad>\r\n", "\x1B\x61\x02Total\x1B\x61\x00\r\n"s},
      {"</ce> at the end of the text", "<ce>x</ce>", "\x1B\x61\x01x\x1B\x61\x00"s},
      {"line feed, drawer on both pins, cut", "<l><g><gui>",
       "\n\x1B\x70\x00\x19\xFA\x1B\x70\x01\x19\xFA\x1D\x56\x41\x00"s},

      // Parameter elements.
      {"line spacing", "<cespl>30</cespl>x",
       "\x1B\x33\x1E"
       "x"s},
      {"line spacing read as atoi reads it", "<cespl> -2mm</cespl>", "\x1B\x33\xFE"s},
      {"line spacing keeps the low 8 bits", "<cespl>300</cespl>", "\x1B\x33\x2C"s},
      {"line spacing of 16 characters", "<cespl>0000000000000030</cespl>", "\x1B\x33\x1E"s},
      {"line spacing over 16 characters is ignored", "<cespl>00000000000000030</cespl>x", "x"},
      {"stored image by a five-character key", "<bmp>03265</bmp>", "\x1D\x28\x4C\x06\x00\x30\x45\x20\x41\x01\x01"s},
      {"stored image with a key of another length", "<bmp>1</bmp>", "\x1D\x28\x4C\x06\x00\x30\x45\x20\x20\x01\x01"s},
      {"an image file that does not exist adds nothing", "a<ibmp>no-such-logo.bmp</ibmp>b", "ab"},
      {"an image path over 1,024 characters is not opened", "a<ibmp>" + std::string(1025, 'p') + "</ibmp>b", "ab"},

      // One-dimensional bar codes.
      {"EAN-13", "<ean13>789100004812</ean13>",
       kGsW3 + "\x1D\x6B\x02"
               "789100004812\n"s},
      {"EAN-8", "<ean8>1234567</ean8>",
       kGsW3 + "\x1D\x6B\x03"
               "1234567\n"s},
      {"UPC-A", "<upc-a>03600029145</upc-a>",
       kGsW3 + "\x1D\x6B\x00"
               "03600029145\n"s},
      {"CODE39", "<code39>TX-01</code39>",
       kGsW3 + "\x1D\x6B\x04"
               "TX-01\n"s},
      {"CODE93 counted", "<code93>ABC</code93>",
       kGsW3 + "\x1D\x6B\x48\x03"
               "ABC\n"s},
      {"CODABAR counted", "<codabar>A123B</codabar>",
       kGsW3 + "\x1D\x6B\x47\x05"
               "A123B\n"s},
      {"interleaved 2 of 5", "<i2of5>1234</i2of5>",
       kGsW3 + "\x1D\x6B\x46\x04"
               "1234\n"s},
      {"standard 2 of 5 prints as interleaved", "<s2of5>1234</s2of5>",
       kGsW3 + "\x1D\x6B\x46\x04"
               "1234\n"s},
      {"CODE128 and PDF417 send only the module width", "<code128>{B12</code128>a<pdf>xyz</pdf>b",
       kGsW3 + "a" + kGsW3 + "b"},
      {"MSI and CODE11 send nothing", "<msi>123</msi>a<code11>45</code11>b", "ab"},
      {"a tag inside bar code data acts and stays in the data", "<code39>A<b>B</code39>",
       kGsW3 + Mode(8) +
           "\x1D\x6B\x04"
           "A<b>B\n"s},
      {"a closing tag with no opening takes the data from the start", "12<b>34</ean8>",
       "12" + Mode(8) +
           "34\x1D\x6B\x03"
           "12<b>34\n"s},
      {"a bar code never closed suppresses the rest", "<code39>ABC<l>DEF", kGsW3 + "\n"},
      {"a second opening tag moves the symbol start", "<ean8>11<code39>22</code39>",
       kGsW3 + kGsW3 +
           "\x1D\x6B\x04"
           "22\n"s},
      {"any content closing tag clears the suppress flag", "<code39>AB</msi>xy", kGsW3 + "xy"},
      {"bar code data of 512 characters", "<code39>" + d512 + "</code39>", kGsW3 + "\x1D\x6B\x04"s + d512 + "\n"},
      {"bar code data over 512 characters prints no symbol", "<code39>" + d513 + "</code39>x", kGsW3 + "x"},
      {"counted data of 255 characters", "<code93>" + d255 + "</code93>", kGsW3 + "\x1D\x6B\x48\xFF"s + d255 + "\n"},
      {"counted data over 255 characters does not fit its count byte", "<i2of5>" + d256 + "</i2of5>x", kGsW3 + "x"},

      // QR Code.
      {"data, module size 4 and level M", "<qrcode>DATA<lmodulo>4</lmodulo><correcao>M</correcao></qrcode>",
       kQrModel + QrSize(4) + QrLevel(0x31) + QrStore("DATA") + kQrPrintAndFeeds},
      {"options stay for a later symbol of the same text",
       "<qrcode>A<lmodulo>4</lmodulo><correcao>M</correcao></qrcode><qrcode>BC</qrcode>",
       kQrModel + QrSize(4) + QrLevel(0x31) + QrStore("A") + kQrPrintAndFeeds + kQrModel + QrSize(4) + QrLevel(0x31) +
           QrStore("BC") + kQrPrintAndFeeds},
      {"data cut at <lmodulo>; the option is not printed", "<qrcode>D<lmodulo>6</lmodulo></qrcode>",
       kQrModel + QrSize(6) + QrStore("D") + kQrPrintAndFeeds},
      {"options before the data leave the data empty", "<qrcode><lmodulo>4</lmodulo>DATA</qrcode>",
       kQrModel + QrSize(4)},
      {"levels L and Q", "<qrcode>x<correcao>L</correcao></qrcode><qrcode>y<correcao>Q</correcao></qrcode>",
       kQrModel + QrLevel(0x30) + QrStore("x") + kQrPrintAndFeeds + kQrModel + QrLevel(0x32) + QrStore("y") +
           kQrPrintAndFeeds},
      {"a small m, or H, selects the highest level", "<qrcode>x<correcao>m</correcao></qrcode>",
       kQrModel + QrLevel(0x33) + QrStore("x") + kQrPrintAndFeeds},
      {"a QR Code with empty data does not take the next one's data", "<qrcode></qrcode><qrcode>AB</qrcode>",
       kQrModel + kQrModel + QrStore("AB") + kQrPrintAndFeeds},
      // There is one symbol start: the bar code's closing tag clears it and the QR data cut,
      // so </qrcode> cuts its data again, from the start of the text.
      {"a bar code inside a QR Code element", "<qrcode>Q<lmodulo>2</lmodulo><ean8>1234567</ean8></qrcode>",
       kGsW3 +
           "\x1D\x6B\x03"
           "1234567\n"s +
           kQrModel + QrSize(2) + QrStore("<qrcode>Q<lmodulo>2</lmodulo><ean8>1234567</ean8>") + kQrPrintAndFeeds},
      {"QR data of 512 characters", "<qrcode>" + d512 + "</qrcode>", kQrModel + QrStore(d512) + kQrPrintAndFeeds},
      {"QR data over 512 characters prints nothing", "<qrcode>" + d513 + "</qrcode>x", "x"},
      {"a module size over 16 characters keeps the earlier one",
       "<qrcode>a<lmodulo>5</lmodulo></qrcode><qrcode>b<lmodulo>00000000000000009</lmodulo></qrcode>",
       kQrModel + QrSize(5) + QrStore("a") + kQrPrintAndFeeds + kQrModel + QrSize(5) + QrStore("b") + kQrPrintAndFeeds},
  };
  // EXPECT lets the remaining rows run after a mismatch, and the row's name tells which one
  // failed. Both sides pass through Shown, so the log gives them in the same notation.
  for (const Case& c : cases) {
    EXPECT_EQ(Shown(Interpret(c.text)), Shown(c.expected)) << c.name;
  }
}

// The output of the first call is thrown away; that call matters only for what it might leave
// behind. Its bar code and QR Code are left open on purpose, because closing them would clear part
// of that state.
TEST(InterpretTags, EveryTextStartsFromFreshState) {
  // A text that leaves bold on, the suppress flag set and QR options behind.
  Interpret("<b><qrcode>x<lmodulo>9</lmodulo><correcao>L</correcao><code39>A");
  // A suppress flag left set would swallow "plain". QR options left behind would add QrSize(9) and
  // QrLevel(0x30) between the model and the stored data, so their absence here shows that both
  // were reset.
  EXPECT_EQ(Shown(Interpret("</n>plain<qrcode>y</qrcode>")),
            Shown(Mode(0) + "plain" + kQrModel + QrStore("y") + kQrPrintAndFeeds));
}

TEST(InterpretTags, TheWholeTextIsInterpretedAndTheOutputGrowsPastItsFirstArea) {
  // A statement far past 4,096 bytes of text whose bar code and cut come last, and whose
  // output is larger than the first output area.
  std::string text, expected;
  // Each round adds 22 characters of text and 21 bytes of output, plus the digits of the number.
  // After 400 rounds that is about 9,900 characters and 9,500 bytes.
  for (int i = 0; i < 400; ++i) {
    text += "<b>Item " + std::to_string(i) + "</b>  R$ 1,00\n";
    expected += Mode(8) + "Item " + std::to_string(i) + Mode(0) + "  R$ 1,00\n";
  }
  // These elements come last so that a text cut short anywhere, or output lost while growing,
  // shows up as a missing symbol or cut.
  text += "<ean13>789100004812</ean13><gui>";
  expected += kGsW3 +
              "\x1D\x6B\x02"
              "789100004812\n"s +
              "\x1D\x56\x41\x00"s;
  // These two checks guard the test itself. If kInitialOutputSize were raised above the expected
  // size, the comparison below could pass without any growth, so the test stops here instead.
  ASSERT_GT(text.size(), 4096u);
  ASSERT_GT(expected.size(), kInitialOutputSize);
  EXPECT_EQ(Interpret(text), expected);
}

TEST(InterpretTags, AnImageFileBecomesItsGraphicsCommandsWhereItsElementStands) {
  // The image lies in a folder made for this test, so the path in the markup names a file whose
  // content is known.
  TempFolder folder;
  // An 8 x 2 image, white first colour: a row of dots above an empty row.
  const std::string bmp = MakeBmp({{"########", "........"}, {kWhite, kBlack}, 2});
  const std::string path = folder.file("logo.bmp");
  WriteFile(path, bmp);

  // The expected image bytes come from AppendBmpFileCommands itself. This test therefore settles
  // where the image lands in the output and how often, not whether its dots are encoded correctly.
  std::vector<uint8_t> image;
  ASSERT_TRUE(AppendBmpFileCommands(path.c_str(), image));
  const std::string expectedImage(image.begin(), image.end());
  // An image that came out empty or as another command would otherwise be compared with itself and
  // pass; the three leading bytes rule that out.
  EXPECT_EQ(expectedImage.substr(0, 3), "\x1D\x38\x4C");
  // The image stands between ESC a 1 and ESC a 0 like centred text, and the LF after </ce> still
  // moves in front of ESC a 0.
  EXPECT_EQ(Shown(Interpret("<ce><ibmp>" + path + "</ibmp></ce>\nA")), Shown("\x1B\x61\x01"s + expectedImage +
                                                                             "\n\x1B\x61\x00"
                                                                             "A"s));
  // The same file again, to check that each element reads it on its own.
  EXPECT_EQ(Interpret("<ibmp>" + path + "</ibmp><ibmp>" + path + "</ibmp>"), expectedImage + expectedImage);
}

// Walking the table itself means that a newly added row is checked without touching this test.
TEST(TagTable, EveryRowIsFoundByItsOwnTextAndNothingElse) {
  const TagTable table = AllTags();
  for (size_t i = 0; i < table.count; ++i) {
    const TagRow& row = table.rows[i];
    // The comparison is by address and not by text: FindTag must return a pointer into the rows
    // that AllTags gives. Two rows with the same text would fail here, since one lookup cannot
    // return both.
    EXPECT_EQ(FindTag(row.text), &row) << row.text;
    EXPECT_LE(row.text.size(), kMaxTagLength) << row.text;
    std::string upper(row.text);
    // Subtracting 32 turns 'a' (97) into 'A' (65) and leaves brackets, slashes and digits alone. A
    // row without a lower-case letter would stay unchanged, be found, and fail the next check.
    for (char& c : upper) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
    EXPECT_EQ(FindTag(upper), nullptr) << upper;
    // One added space must defeat the match, so a lookup that compared only the beginning of the
    // text would fail here.
    EXPECT_EQ(FindTag(std::string(row.text) + " "), nullptr) << row.text;
  }
  // Both are shorter than a real tag: brackets with nothing between them, and no characters at
  // all. Each must give a null pointer and not the first row.
  EXPECT_EQ(FindTag("<>"), nullptr);
  EXPECT_EQ(FindTag(""), nullptr);
}

}  // namespace
}  // namespace velpra::testing
