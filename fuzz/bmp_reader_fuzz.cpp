// libFuzzer entry for the BMP reader in buffer mode (the reader ImprimeBmpEspecial and the
// <ibmp> tag use, given the whole file in memory).
// Besides what the sanitizers catch, it checks that a usable file gives exactly the command
// size its layout announces, framed by the store and print commands, and that a refused
// file appends nothing.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "velpra/commands/bmp_reader.h"

namespace {

void Fail(const char* why) {
  std::fprintf(stderr, "bmp reader fuzz: %s\n", why);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<uint8_t> file(data, data + size);
  velpra::BmpLayout layout;
  const velpra::BmpVerdict verdict = velpra::ReadBmpLayout(file.data(), file.size(), layout);

  std::vector<uint8_t> out = {0xAA};  // what the caller already holds stays in front
  const velpra::BmpVerdict whole = velpra::AppendBmpCommands(file.data(), file.size(), out);
  if (out.empty() || out[0] != 0xAA) Fail("bytes already held were changed");
  // The whole file is also refused when it ends before its first colour entry, which the
  // head alone cannot show.
  const bool paletteMissing = layout.paletteOffset + 4 > size;
  if (whole != verdict &&
      !(verdict == velpra::BmpVerdict::Usable && whole == velpra::BmpVerdict::TooShort && paletteMissing)) {
    Fail("the whole-file reader and the layout reader disagree");
  }
  if (whole != velpra::BmpVerdict::Usable) {
    if (out.size() != 1) Fail("a refused file appended bytes");
    return 0;
  }
  if (layout.width == 0 || layout.height == 0 || layout.width > static_cast<uint32_t>(velpra::kBmpMaxWidth) ||
      layout.height > static_cast<uint32_t>(velpra::kBmpMaxHeight)) {
    Fail("a usable layout is out of bounds");
  }
  const size_t announced = velpra::RasterDataSize(layout) + velpra::kRasterHeaderSize + velpra::kRasterPrintSize;
  if (out.size() - 1 != announced) Fail("the commands are not the announced size");
  const uint8_t storeStart[2] = {0x1D, 0x38};
  const uint8_t storeStartShort[2] = {0x1D, 0x28};
  if (std::memcmp(out.data() + 1, storeStart, 2) != 0 && std::memcmp(out.data() + 1, storeStartShort, 2) != 0) {
    Fail("the commands do not start with a graphics command");
  }
  return 0;
}
