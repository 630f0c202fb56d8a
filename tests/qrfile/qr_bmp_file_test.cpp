// GerarQRCodeArquivo: the exact file layout for one known symbol, a table of texts decoded
// back by an independent reader, and the cases that must leave no file behind.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/native_tool/native_tool.h"
#include "tests/support/temp_folder.h"
#include "velpra.h"

namespace velpra::testing {
namespace {

uint32_t Le32(const std::string& bytes, size_t at) {
  uint32_t value = 0;
  for (size_t i = 0; i < 4; ++i) value |= static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + i])) << (8 * i);
  return value;
}

// The text zbarimg reads from the picture, bytes unchanged; the status on failure.
std::string DecodeQr(const TempFolder& folder, const std::string& bmpPath) {
  const std::string out = folder.file("decoded.bin");
  const NativeRun run = RunNativeScript("zbarimg --raw -q -Sbinary " + ShellQuote(NativePath(bmpPath)) + " >" +
                                        ShellQuote(NativePath(out)) + " 2>/dev/null");
  if (run.status != 0) return "<zbarimg status " + std::to_string(run.status) + ">";
  return ReadFile(out);
}

// True when nothing at all (not even a dangling link) stands at the path.
bool NothingAt(const std::string& path) {
  const std::string native = ShellQuote(NativePath(path));
  return RunNativeScript("test ! -e " + native + " && test ! -L " + native).status == 0;
}

TEST(QrBmpFile, AbcGivesAVersionOneSymbolLaidOutAsA24BitTopDownPicture) {
  TempFolder folder;
  const std::string path = folder.file("abc.bmp");
  ASSERT_EQ(GerarQRCodeArquivo(path.c_str(), "abc"), 1);
  const std::string bmp = ReadFile(path);

  ASSERT_EQ(bmp.size(), 54u + 192u * 21u * 21u);
  const std::vector<uint8_t> head{0x42, 0x4D, 0xF6, 0x4A, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00,
                                  0x36, 0x00, 0x00, 0x00, 0x28, 0x00, 0x00, 0x00, 0xA8, 0x00,
                                  0x00, 0x00, 0x58, 0xFF, 0xFF, 0xFF, 0x01, 0x00, 0x18, 0x00};
  EXPECT_EQ(std::vector<uint8_t>(bmp.begin(), bmp.begin() + 30), head);
  EXPECT_EQ(bmp.substr(30, 24), std::string(24, '\0'));  // no compression, sizes, colours

  // Every module is a uniform 8 x 8 square of black or white; the top-left one is dark.
  const size_t side = 168, row = side * 3;
  const std::string pixels = bmp.substr(54);
  for (size_t y = 0; y < side; ++y) {
    for (size_t x = 0; x < side; ++x) {
      const size_t at = y * row + x * 3;
      const size_t corner = (y / 8 * 8) * row + (x / 8 * 8) * 3;
      ASSERT_TRUE(pixels[at] == pixels[at + 1] && pixels[at] == pixels[at + 2]) << x << "," << y;
      ASSERT_TRUE(pixels[at] == '\0' || pixels[at] == '\xFF') << x << "," << y;
      ASSERT_EQ(pixels[at], pixels[corner]) << x << "," << y;
    }
  }
  for (size_t y = 0; y < 8; ++y) EXPECT_EQ(pixels.substr(y * row, 24), std::string(24, '\0')) << "row " << y;

  // The format information beside the top-left finder (ISO/IEC 18004, 7.9), read from the
  // picture, names the error correction level: H is 10 in its two top bits.
  const auto dark = [&](size_t x, size_t y) { return pixels[y * 8 * row + x * 8 * 3] == '\0'; };
  uint32_t format = 0;
  for (size_t bit = 0; bit < 15; ++bit) {
    bool set;
    if (bit < 6)
      set = dark(8, bit);
    else if (bit < 8)
      set = dark(8, bit + 1);
    else if (bit == 8)
      set = dark(7, 8);
    else
      set = dark(14 - bit, 8);
    format |= static_cast<uint32_t>(set) << bit;
  }
  EXPECT_EQ((format ^ 0x5412u) >> 13, 2u) << "format information " << format;
  EXPECT_EQ(DecodeQr(folder, path), "abc");
}

std::string EveryByteValue() {
  std::string bytes;
  for (int b = 1; b < 256; ++b) bytes += static_cast<char>(b);
  return bytes;
}

std::string ThousandBytes() {
  std::string text;
  while (text.size() < 1000) text += "Prefeitura de S\xE3o Jos\xE9: guia n\xBA 2026-0042, a\xE7\xE3o OK; ";
  return text.substr(0, 1000);
}

// Each text comes back byte for byte, so case and Windows-1252 letters were kept, and
// the header's size and width agree with the symbol zbarimg found.
TEST(QrBmpFile, EveryTextDecodesBackToTheSameBytes) {
  const std::vector<std::string> texts{"abc",
                                       "ABC",
                                       "0123456789",
                                       "HTTPS://TALVO.EXAMPLE/GUIA?N=42",
                                       "https://talvo.example/guia?n=42",
                                       "Jo\xE3o \xC1vila, pra\xE7"
                                       "a da Matriz \xA7 3\xBA",
                                       EveryByteValue(),
                                       ThousandBytes()};
  TempFolder folder;
  for (const std::string& text : texts) {
    SCOPED_TRACE(text.substr(0, 40));
    const std::string path = folder.file("text.bmp");
    ASSERT_EQ(GerarQRCodeArquivo(path.c_str(), text.c_str()), 1);
    const std::string bmp = ReadFile(path);
    ASSERT_GE(bmp.size(), 54u);
    const uint32_t width = Le32(bmp, 18), modules = width / 8;
    EXPECT_EQ(width % 8, 0u);
    EXPECT_EQ((modules - 17) % 4, 0u);
    EXPECT_EQ(Le32(bmp, 22), static_cast<uint32_t>(-static_cast<int32_t>(width)));
    EXPECT_EQ(Le32(bmp, 2), bmp.size());
    EXPECT_EQ(bmp.size(), 54u + 192u * modules * modules);
    EXPECT_EQ(DecodeQr(folder, path), text);
  }
}

TEST(QrBmpFile, UpperAndLowerCaseGiveDifferentSymbols) {
  TempFolder folder;
  ASSERT_EQ(GerarQRCodeArquivo(folder.file("lower.bmp").c_str(), "talvo guia"), 1);
  ASSERT_EQ(GerarQRCodeArquivo(folder.file("upper.bmp").c_str(), "TALVO GUIA"), 1);
  EXPECT_NE(ReadFile(folder.file("lower.bmp")), ReadFile(folder.file("upper.bmp")));
}

// Refused texts and unusable paths give 0; a file already at the path stays as it was,
// and nothing is created.
TEST(QrBmpFile, FailuresGiveZeroAndWriteNothing) {
  struct Case {
    const char* label;
    std::string name;  // inside the temporary folder
    bool existing;     // a file stands at the path beforehand
    std::string text;
    bool nullText;
  };
  const std::vector<Case> cases{
      {"empty text", "empty.bmp", false, "", false},
      {"empty text over a file", "kept.bmp", true, "", false},
      {"more than a version 40 symbol holds", "long.bmp", true, std::string(1300, 'x'), false},
      {"folder that does not exist", "missing" + std::string(1, '\\') + "q.bmp", false, "abc", false},
      {"no text", "none.bmp", true, "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    TempFolder folder;
    std::string name = c.name;
#ifndef _WIN32
    for (char& ch : name) ch = ch == '\\' ? '/' : ch;
#endif
    const std::string path = folder.file(name);
    if (c.existing) WriteFile(path, "an older picture");
    EXPECT_EQ(GerarQRCodeArquivo(path.c_str(), c.nullText ? nullptr : c.text.c_str()), 0);
    if (c.existing) {
      EXPECT_EQ(ReadFile(path), "an older picture");
    } else {
      EXPECT_TRUE(NothingAt(path));
    }
    EXPECT_LE(ListFolder(folder.path()).size(), c.existing ? 1u : 0u);
  }
}

TEST(QrBmpFile, ExistingFileIsReplacedWhole) {
  TempFolder folder;
  const std::string path = folder.file("guia.bmp");
  WriteFile(path, std::string(200000, '\x5A'));
  ASSERT_EQ(GerarQRCodeArquivo(path.c_str(), "abc"), 1);
  const std::string bmp = ReadFile(path);
  EXPECT_EQ(bmp.size(), 54u + 192u * 21u * 21u);
  EXPECT_EQ(bmp.find('\x5A'), std::string::npos);
  EXPECT_EQ(DecodeQr(folder, path), "abc");
}

}  // namespace
}  // namespace velpra::testing
