/*
 * Collects characters as cells in a line buffer and draws them when the line ends. AddChar freezes
 * the current style in each cell, so later style commands leave waiting text unchanged. PrintLine
 * places the cells and empties the buffer, LineFeed adds the paper movement, and BeginBlock uses
 * both to clear the way for a symbol. DrawString bypasses the buffer and draws directly at a given
 * place.
 */
#include <algorithm>

#include "fonts.h"
#include "marks.h"

namespace vprinter::detail {
namespace {

void DrawCell(Paper& paper, int x, int y, const LineCell& cell) {
  if (cell.image) {
    const Bitmap& image = *cell.image;
    for (int r = 0; r < image.height; ++r)
      for (int c = 0; c < image.width; ++c)
        if (image.row(r)[c]) paper.Set(x + c, y + r);
    return;
  }
  const GlyphSet& set = Glyphs(cell.font, cell.table);
  const int w = set.width, h = set.height;
  // Bold changes the dots, so it works on a copy. The buffer holds 12 by 24 dots; a larger font
  // needs a larger one.
  std::uint8_t base[12 * 24];
  std::copy(set.glyph(cell.code), set.glyph(cell.code) + w * h, base);
  // Columns go from right to left so that each dot spreads by one place; the other direction would
  // smear it across the rest of the row.
  if (cell.bold) {
    // Emphasis strikes each dot twice, the second time one dot to the right.
    for (int r = 0; r < h; ++r)
      for (int c = w - 1; c > 0; --c) base[r * w + c] = base[r * w + c] | base[r * w + c - 1];
  }
  const int cw = w * cell.widthMul, ch = h * cell.heightMul;
  const int top = std::max(y, 0), bottom = std::min(y + ch, paper.Limit());
  if (top >= bottom) return;
  // The horizontal limits are relative to the cell: with x = -5 drawing starts at its column 5.
  const int left = std::max(x, 0) - x, right = std::min(x + cw, paper.Width()) - x;
  if (left >= right) return;
  paper.Grow(bottom);
  for (int ry = top - y; ry < bottom - y; ++ry) {
    const std::uint8_t* src = base + (ry / cell.heightMul) * w;
    // The underline fills the lowest rows of the scaled cell, and reverse printing suppresses it.
    const bool underlined = !cell.reverse && cell.underline > 0 && ry >= ch - cell.underline;
    std::uint8_t* dst = paper.Row(y + ry);  // x may lie left of the paper: index from the row's start
    if (cell.widthMul == 1 && !cell.reverse && !underlined) {
      // Most of a receipt: plain text, a whole row of the glyph at once.
      for (int rx = left; rx < right; ++rx) dst[x + rx] |= static_cast<std::uint8_t>(src[rx] != 0);
      continue;
    }
    for (int rx = left; rx < right; ++rx) {
      bool dot = src[cell.widthMul == 1 ? rx : rx / cell.widthMul] != 0;
      if (cell.reverse) dot = !dot;
      if (dot || underlined) dst[x + rx] = 1;
    }
  }
}

void AddChar(RenderState& s, std::uint8_t code) {
  PrinterModel& m = s.model;
  const GlyphSet& set = Glyphs(m.font, m.codeTable);
  LineCell cell;
  cell.code = code;
  cell.font = m.font;
  cell.table = m.codeTable;
  cell.width = set.width * m.widthMul;
  cell.height = set.height * m.heightMul;
  cell.widthMul = m.widthMul;
  cell.heightMul = m.heightMul;
  cell.bold = m.bold || m.doubleStrike;
  cell.underline = m.underline;
  cell.reverse = m.reverse;
  // A character that does not fit prints the waiting line first. On an empty line there is nothing
  // to print, so an overwide character is placed without feeding a blank line.
  if (!m.line.empty() && m.lineWidth + cell.width > s.paper.Width()) LineFeed(s, m.lineSpacing);
  // The first cell fixes the alignment for the whole line; a later change waits for the next one.
  if (m.line.empty()) m.lineAlign = m.align;
  cell.x = m.lineWidth;
  m.lineWidth += cell.width;
  m.line.push_back(cell);
}

}  // namespace

void DrawString(Paper& paper, const std::string& text, int centreX, int y, int font) {
  const GlyphSet& set = Glyphs(font, 0);
  LineCell cell;
  cell.font = font;
  cell.table = 0;
  // Five characters of 12 dots around centre 100 start at 100 - 30 = 70.
  int x = centreX - static_cast<int>(text.size()) * set.width / 2;
  for (char c : text) {
    cell.code = static_cast<std::uint8_t>(c);
    DrawCell(paper, x, y, cell);
    x += set.width;
  }
}

int PrintLine(RenderState& s) {
  PrinterModel& m = s.model;
  if (m.line.empty()) return 0;
  int height = 0;
  for (const LineCell& c : m.line) height = std::max(height, c.height);
  const int x0 = s.paper.AlignedX(m.lineWidth, m.lineAlign);
  const int y = s.paper.Y();
  // Beyond the paper limit nothing is drawn, but the buffer is still emptied and the height
  // returned.
  if (y < s.paper.Limit()) {
    for (const LineCell& c : m.line) {
      if (c.isTab) continue;
      // Cells share their bottom edge: next to a height of 48, a character of height 24 starts 24
      // dots lower.
      DrawCell(s.paper, x0 + c.x, y + height - c.height, c);
      if (c.reverse) {
        // Reverse printing also blackens the cell rows above a shorter character.
        s.paper.Fill(x0 + c.x, y, c.width, height - c.height);
      }
    }
  }
  m.line.clear();
  m.lineWidth = 0;
  return height;
}

void LineFeed(RenderState& s, int spacing) {
  const int height = PrintLine(s);
  s.paper.Advance(std::max(spacing, height));
}

void AddText(RenderState& s, Event& e) {
  for (std::uint8_t c : e.data) AddChar(s, c);
}

void Tab(RenderState& s, Event& e) {
  PrinterModel& m = s.model;
  const int charWidth = Glyphs(m.font, m.codeTable).width * m.widthMul;
  for (int stop : m.tabStops) {
    // Stops count in characters of the current width, so stop 8 at 12 dots lies at 96. The first
    // one beyond the current position wins, which relies on the list being in ascending order.
    const int x = stop * charWidth;
    if (x <= m.lineWidth) continue;
    if (x > s.paper.Width()) break;
    if (m.line.empty()) m.lineAlign = m.align;
    LineCell cell;
    cell.isTab = true;
    cell.x = m.lineWidth;
    cell.width = x - m.lineWidth;
    m.line.push_back(cell);
    m.lineWidth = x;
    return;
  }
  e.addNote("no tab stop to the right on this line: ignored");
}

// Symbols and images start on a line of their own: what waits in the line buffer is
// printed first.
void BeginBlock(RenderState& s, Event& e) {
  if (s.model.line.empty()) return;
  e.addNote("the line buffer was printed first");
  // With a spacing of 0 the paper moves by just the height of the line, and the block starts
  // directly below it.
  LineFeed(s, 0);
}

}  // namespace vprinter::detail
