// Byte to Unicode for the character code tables the printer models.
#pragma once

#include <cstdint>

namespace vprinter {

// True for the tables with their own mapping: 0 (PC437) and 16 (Windows-1252).
bool CodeTableModelled(int table);

// The character a byte prints as in the given table; 0 for a byte the table leaves
// undefined. Tables not modelled print as table 16.
char32_t CodePoint(int table, std::uint8_t byte);

}  // namespace vprinter
