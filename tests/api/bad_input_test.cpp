// Whatever a client passes (null pointers, unterminated buffers, huge texts, negative
// counts), the frame neither crashes nor reads or writes outside the caller's buffers or
// its own. Buffers here are heap blocks of the exact size, so the sanitizer build catches
// a read one byte too far.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tests/api/frame_fixture.h"
#include "velpra/api/call_frame.h"

namespace velpra::testing {
namespace {

// The block holds no terminating zero, so a callee has to stop at the count or length it knows.
std::unique_ptr<char[]> Exact(const std::string& bytes) {
  auto block = std::make_unique<char[]>(bytes.size());
  std::copy(bytes.begin(), bytes.end(), block.get());
  return block;
}

TEST_F(FrameTest, NullTextsAreLoggedAsNullAndWorkedAsEmpty) {
  EnableLog();
  EXPECT_EQ(IniciaPorta(nullptr), 0);
  EXPECT_EQ(ImprimeTexto(nullptr), 0);
  EXPECT_EQ(AbrePorta(nullptr, "b"), 1);
  EXPECT_EQ(ComandoTX(nullptr, 10), 0);
  EXPECT_EQ(LeituraStatusEstendido(nullptr), 0);
  EXPECT_EQ(GerarQRCodeArquivo(nullptr, nullptr), 0);
  // This -1 is not a sign of the null: the export gives it for the text "978" too.
  EXPECT_EQ(ImprimeCodigoBarrasISBN(nullptr), -1);
  const std::vector<std::string> lines = CallLogOnly(NewLines());
  // Each call leaves three lines, its name, its arguments and its result, so call n (from 0) has
  // its arguments at 3n + 1: AbrePorta, the third call, at 7.
  EXPECT_EQ(lines[1], "HLI {\"(null)\"}");
  EXPECT_EQ(lines[7], "HLI {\"(null)\", \"b\"}");
  EXPECT_EQ(lines[10], "HLI {\"(null)\", \"10\"}");
  EXPECT_EQ(lines[16], "HLI {\"(null)\", \"(null)\"}");
}

TEST_F(FrameTest, HabilitaLogWithANullFolderLogsIntoTheCurrentFolder) {
  const auto previous = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  EXPECT_EQ(Habilita_Log(1, nullptr), 1);
  AcionaGaveta();
  // The current folder belongs to the whole process, so it is put back before the check and for
  // later tests.
  std::filesystem::current_path(previous);
  EXPECT_EQ(Lines(),
            (std::vector<std::string>{"LIB VERSION: 01 01 00", "HLO {\"1\"}", "HLI AcionaGaveta", "HLO {\"1\"}"}));
}

TEST_F(FrameTest, ALongArgumentLineIsCutToTheFormatBuffer) {
  EnableLog();
  const std::string text(20000, 'x');
  ImprimeTextoTag(text.c_str());
  const std::vector<std::string> lines = CallLogOnly(NewLines());
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[1].size(), static_cast<size_t>(kFormatBufferSize - 1));
  // The opening HLI {" takes 6 characters and one place goes to the terminating zero; the x's fill
  // the rest, and the closing quote and brace are cut off.
  EXPECT_EQ(lines[1], "HLI {\"" + std::string(kFormatBufferSize - 1 - 6, 'x'));
  EXPECT_EQ(lines[2], "HLO {\"0\"}");
}

TEST_F(FrameTest, ComandoTXShowsItsBytesUpToTheFirstZeroAndNeverPastTheCount) {
  EnableLog();
  const auto unterminated = Exact("\x1b@AB");
  ComandoTX(unterminated.get(), 4);
  // The explicit length 5 keeps the zero and "cd" in the string; the literal alone would end at
  // "ab".
  const auto withZero = Exact(std::string("ab\0cd", 5));
  ComandoTX(withZero.get(), 5);
  ComandoTX(unterminated.get(), 2);
  // A negative count shows no bytes, yet the count itself is logged as given.
  ComandoTX(unterminated.get(), -3);
  const std::vector<std::string> lines = CallLogOnly(NewLines());
  EXPECT_EQ(lines[1], "HLI {\"\x1b@AB\", \"4\"}");
  EXPECT_EQ(lines[4], "HLI {\"ab\", \"5\"}");
  EXPECT_EQ(lines[7], "HLI {\"\x1b@\", \"2\"}");
  EXPECT_EQ(lines[10], "HLI {\"\", \"-3\"}");
}

TEST_F(FrameTest, LeituraStatusEstendidoLogsItsFiveBytesBeforeFillingThem) {
  EnableLog();
  auto block = Exact("ABCDE");
  EXPECT_EQ(LeituraStatusEstendido(block.get()), 0);
  // The block has no zero after E, so the logged text must end by the fixed length of five.
  EXPECT_EQ(NewLines()[1], "HLI {\"ABCDE\"}");
  EXPECT_EQ(std::string(block.get(), 5), "\x80\x91\x90\x91\x40") << "the block of a printer that did not answer";
}

}  // namespace
}  // namespace velpra::testing
