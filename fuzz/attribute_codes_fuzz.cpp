// libFuzzer entry for the attribute codes of ImprimeTexto (<AN>, <dS>, ...).
// Besides what the sanitizers catch, it checks what callers rely on: the expansion is never
// longer than the text, a text without '<' passes unchanged, the same text always gives the
// same bytes, and a text cut just before a '<' expands to a prefix of the whole expansion
// (a code never reaches back over bytes already passed).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "velpra/commands/text_builders.h"

namespace {

void Fail(const char* why) {
  std::fprintf(stderr, "attribute codes fuzz: %s\n", why);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // A copy of exactly `size` bytes, so the sanitizer sees any read past the text.
  std::vector<char> text(data, data + size);
  const std::vector<uint8_t> out = velpra::ExpandAttributeCodes(text.data(), text.size());
  if (out.size() > size) Fail("the expansion is longer than the text");
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::string_view expanded(reinterpret_cast<const char*>(out.data()), out.size());
  if (input.find('<') == std::string_view::npos && expanded != input)
    Fail("a text without codes did not pass unchanged");
  if (velpra::ExpandAttributeCodes(text.data(), text.size()) != out) Fail("the same text gave other bytes");

  const size_t cut = input.rfind('<');
  if (cut != std::string_view::npos) {
    std::vector<char> head(data, data + cut);
    const std::vector<uint8_t> part = velpra::ExpandAttributeCodes(head.data(), head.size());
    const std::string_view partText(reinterpret_cast<const char*>(part.data()), part.size());
    if (expanded.substr(0, partText.size()) != partText) {
      Fail("the text before its last '<' did not expand to a prefix of the whole");
    }
  }
  return 0;
}
