// The printer's two character fonts, taken from the X11 bitmap fonts of xfonts-base.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vprinter {

// 256 glyphs of one font in one code table, each a cell of width x height dots
// (1 = black), row by row. Font A is 12 x 24, font B 9 x 17.
struct GlyphSet {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> dots;  // 256 * width * height
  std::string error;               // why the glyphs are blank, when the fonts could not be read

  const std::uint8_t* glyph(std::uint8_t code) const {
    return dots.data() + std::size_t(code) * std::size_t(width) * std::size_t(height);
  }
};

// Font 0 is A, 1 is B. Built once per font and table on first use; safe to call from any thread.
// The fonts are read from VPRINTER_FONT_DIR when set, else /usr/share/fonts/X11/misc.
const GlyphSet& Glyphs(int font, int table);

}  // namespace vprinter
