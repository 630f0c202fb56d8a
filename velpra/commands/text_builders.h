// The bytes of the text functions, built without sending anything.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace velpra {

using Command3 = std::array<uint8_t, 3>;

constexpr Command3 kSelectCodeTable1252 = {0x1B, 0x74, 0x10};  // ESC t 16

// The text with every attribute code (<AN>, <dS>, ...) replaced by its three command
// bytes; everything else passes unchanged. Never longer than the text.
std::vector<uint8_t> ExpandAttributeCodes(const char* text, size_t length);

// The attribute commands FormataTX sends before its text, in their order; a switch is on only
// when it is exactly 1. The commands that switch them off again are the same list's `off`
// bytes, sent in reverse order after the text.
struct AttributeSwitch {
  Command3 on;
  Command3 off;
};
struct AttributeSwitches {
  AttributeSwitch items[4];
  size_t count = 0;
};
AttributeSwitches FormatSwitches(int fontB, int underline, int doubleWidth, int bold);

}  // namespace velpra
