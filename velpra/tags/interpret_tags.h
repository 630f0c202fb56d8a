// The tag interpreter: turns a text in the tag markup of ImprimeTextoTag into the printer
// command bytes it stands for. Pure apart from reading the BMP file an <ibmp> names.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace velpra {

// Bounds of the contents. A content longer than its bound makes its element add nothing
// (an option keeps its earlier value), rather than print a symbol of other data than the
// text holds or read a file of another name.
constexpr size_t kMaxSymbolData = 512;   // bar code and QR Code data
constexpr size_t kMaxCountedData = 255;  // CODE93, CODABAR, ITF: the count is one byte
constexpr size_t kMaxImagePath = 1024;   // <ibmp>
constexpr size_t kMaxOptionText = 16;    // <lmodulo>, <correcao>, <cespl>

// The output area starts this large and grows when a text needs more.
constexpr size_t kInitialOutputSize = 5120;

// Appends the bytes of `text` to `out`. The text ends at its first zero byte, as the
// zero-terminated text of ImprimeTextoTag does. Every state of the markup starts fresh in
// each call. Throws std::bad_alloc only when the output cannot grow; `out` then holds no
// useful bytes.
void InterpretTags(std::string_view text, std::vector<uint8_t>& out);

}  // namespace velpra
