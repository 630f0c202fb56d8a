// libFuzzer entry for the tag interpreter:
//   clang build: tags_fuzz tests/tags/golden tests/tags/corpus -dict=fuzz/tags.dict
// Besides what the sanitizers catch, it checks that the interpreter keeps no state from one
// text to the next, that a text without tags comes out unchanged, and that nothing after
// the text's terminating zero counts.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "velpra/tags/interpret_tags.h"

namespace {

void Fail(const char* why) {
  std::fprintf(stderr, "tags fuzz: %s\n", why);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  std::vector<uint8_t> first;
  velpra::InterpretTags(input, first);

  std::vector<uint8_t> again;
  velpra::InterpretTags(input, again);
  if (again != first) Fail("the same text gave other bytes the second time");

  const std::string_view text = input.substr(0, input.find('\0'));
  if (text.find('<') == std::string_view::npos &&
      (first.size() != text.size() || (!text.empty() && std::memcmp(first.data(), text.data(), text.size()) != 0))) {
    Fail("a text without tags did not come out unchanged");
  }

  std::string terminated(text);
  terminated.append(1, '\0');
  terminated.append("<b>x</ce>\n<gui>");
  std::vector<uint8_t> cut;
  velpra::InterpretTags(terminated, cut);
  if (cut != first) Fail("bytes after the terminating zero changed the output");
  return 0;
}
