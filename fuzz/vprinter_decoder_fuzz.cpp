// libFuzzer entry for the virtual printer's decoder and renderer:
//   clang++ build: vprinter_fuzz tests/vprinter/seeds -max_len=65536
#include <cstdio>
#include <cstdlib>
#include <string>

#include "vprinter_fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string why;
  if (!vprinter::CheckStream(data, size, &why)) {
    std::fprintf(stderr, "vprinter fuzz: %s\n", why.c_str());
    std::abort();
  }
  return 0;
}
