// Whole receipts against their stored bytes. Both builds compare with the same files, so
// they produce the same bytes. VELPRA_UPDATE_GOLDEN=1 rewrites the files after a deliberate
// change; read the difference before committing it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/golden.h"
#include "tests/support/temp_folder.h"
#include "tests/tags/golden_receipts.h"
#include "velpra/tags/interpret_tags.h"

namespace velpra::testing {
namespace {

std::string Interpret(const std::string& text) {
  std::vector<uint8_t> out;
  InterpretTags(text, out);
  return std::string(out.begin(), out.end());
}

TEST(GoldenReceipts, EachReceiptGivesItsStoredBytes) {
  for (const std::string& name : GoldenReceiptNames()) {
    const std::string text = ReadFile(GoldenPath(name + ".txt"));
    ASSERT_FALSE(text.empty()) << name;
    const std::string bytes = Interpret(text);
    if (UpdatingGolden()) WriteFile(GoldenPath(name + ".bin"), bytes);
    const std::string stored = ReadFile(GoldenPath(name + ".bin"));
    EXPECT_EQ(bytes.size(), stored.size()) << name;
    EXPECT_TRUE(bytes == stored) << name << ": the bytes differ from " << name << ".bin";
  }
}

TEST(GoldenReceipts, TheLongStatementPrintsToItsCutPastTheFirstAreas) {
  const std::string text = ReadFile(GoldenPath("long_statement.txt"));
  const std::string bytes = Interpret(text);
  EXPECT_GT(text.size(), 4096u);
  EXPECT_GT(bytes.size(), kInitialOutputSize);
  // Its bar code and cut lie beyond the first 4,096 bytes of the text.
  EXPECT_GT(text.find("<ean13>"), 4096u);
  ASSERT_GE(bytes.size(), 4u);
  EXPECT_EQ(bytes.substr(bytes.size() - 4), std::string("\x1D\x56\x41\x00", 4));
}

TEST(GoldenReceipts, TheProtocolReceiptCarriesItsLogo) {
  const std::string bytes = Interpret(ReadFile(GoldenPath("protocol_receipt.txt")));
  // The logo is 200 x 120 dots: 25 bytes a row, stored then printed from the print buffer.
  const std::string header("\x1D\x38\x4C\xC2\x0B\x00\x00\x30\x70\x30\x01\x01\x31\xC8\x00\x78\x00", 17);
  const size_t at = bytes.find(header);
  ASSERT_NE(at, std::string::npos);
  EXPECT_EQ(bytes.substr(at + 17 + 25 * 120, 7), std::string("\x1D\x28\x4C\x02\x00\x30\x32", 7));
}

}  // namespace
}  // namespace velpra::testing
