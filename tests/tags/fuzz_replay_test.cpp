// The fuzz entry point over its seed corpus (the golden receipts and the inputs kept in
// corpus/) and over mutations of them, in every build. The entry point aborts when one of
// its checks fails.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/temp_folder.h"
#include "tests/tags/golden_receipts.h"

// Declared by hand with C linkage, the signature libFuzzer expects, so the test can call it like
// any function.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace velpra::testing {
namespace {

// The size travels with the pointer, so zero bytes inside an input do not cut it short.
int RunEntry(const std::string& input) {
  return LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(input.data()), input.size());
}

std::vector<std::string> Seeds() {
  std::vector<std::string> seeds;
  for (const std::string& name : GoldenReceiptNames()) seeds.push_back(ReadFile(GoldenPath(name + ".txt")));
  const std::string corpus = std::string(VELPRA_TAGS_GOLDEN_DIR) + "/../corpus";
  for (const std::string& name : ListFolder(corpus)) seeds.push_back(ReadFile(corpus + "/" + name));
  return seeds;
}

TEST(TagsFuzzCorpus, EntryPointHoldsOverTheSeedsAndTheirMutations) {
  const std::vector<std::string> seeds = Seeds();
  ASSERT_GE(seeds.size(), GoldenReceiptNames().size());
  // Opening and closing tags are inserted singly, which leaves them unbalanced; the last piece is
  // a long run of plain text.
  const std::vector<std::string> pieces = {
      "<",      ">",       "</qrcode>", "<lmodulo>", "<code93>",           "</ean13>",
      "<ibmp>", "</ce>\n", "</bmp>",    "<cespl>",   std::string(600, 'x')};
  // A fixed start value makes each run produce the same mutants from the same seeds. It must not
  // be zero, since xorshift would then yield zeros forever.
  uint32_t state = 12345;
  auto next = [&state] {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
  };
  for (const std::string& seed : seeds) {
    EXPECT_EQ(RunEntry(seed), 0);
    for (int m = 0; m < 50; ++m) {
      // Each mutant starts from the untouched seed, so edits do not pile up across rounds.
      std::string mutant = seed;
      // One to six edits; the loop stops at an empty text, where the modulo below would divide by
      // zero.
      for (uint32_t edits = 1 + next() % 6; edits > 0 && !mutant.empty(); --edits) {
        const size_t at = next() % mutant.size();
        switch (next() % 4) {
          case 0:
            mutant[at] = static_cast<char>(next());
            break;
          case 1:
            // Erasing past the end stops at the end.
            mutant.erase(at, 1 + next() % 8);
            break;
          case 2:
            mutant.insert(at, pieces[next() % pieces.size()]);
            break;
          default:
            // Cuts the text off at this position; position 0 empties it, and the empty input is
            // still run.
            mutant.resize(at);
            break;
        }
      }
      EXPECT_EQ(RunEntry(mutant), 0);
    }
  }
}

}  // namespace
}  // namespace velpra::testing
