#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "fonts.h"
#include "marks.h"

namespace vprinter::detail {
namespace {

// Draws a picture given as rows of (width + 7) / 8 bytes, each dot sx by sy dots, as a
// block of its own; what passes the paper's right edge is cut off.
void DrawBits(RenderState& s, Event& e, const std::uint8_t* bits, int width, int height, int sx, int sy) {
  Paper& paper = s.paper;
  const int bytesPerRow = (width + 7) / 8;
  int shown = width * sx;
  if (shown > paper.Width()) {
    e.addNote("image is " + Dots(shown) + " wide: cut at the paper's " + Dots(paper.Width()));
    shown = paper.Width();
  }
  const int x0 = s.AlignedX(shown);
  const int top = paper.Y();
  const int visibleRows = std::min(height, (paper.Limit() - top + sy - 1) / sy);
  if (visibleRows > 0) paper.Grow(std::min(top + visibleRows * sy, paper.Limit()));
  for (int r = 0; r < visibleRows; ++r) {
    const std::uint8_t* row = bits + std::size_t(r) * std::size_t(bytesPerRow);
    std::uint8_t* dst = sx == 1 && sy == 1 ? paper.Row(top + r) + x0 : nullptr;
    for (int c = 0; c < width && c * sx < shown; ++c) {
      if (!((row[c / 8] >> (7 - c % 8)) & 1)) continue;
      if (dst != nullptr) {
        dst[c] = 1;  // inside the paper: shown is at most its width, x0 + shown at most too
      } else {
        paper.Fill(x0 + c * sx, top + r * sy, std::min(sx, shown - c * sx), sy);
      }
    }
  }
  MarkDrawn(e, x0, top, shown, height * sy);
  paper.Advance(static_cast<long long>(height) * sy);
}

// A printer prints nothing for an unknown key; the picture marks the place instead so
// that the missing image is seen.
void DrawMissingImage(RenderState& s, Event& e, int kc1, int kc2) {
  Paper& paper = s.paper;
  const int w = std::min(240, paper.Width()), h = 80;
  const int x0 = s.AlignedX(w), top = paper.Y();
  paper.Fill(x0, top, w, 2);
  paper.Fill(x0, top + h - 2, w, 2);
  paper.Fill(x0, top, 2, h);
  paper.Fill(x0 + w - 2, top, 2, h);
  for (int i = 0; i < w; ++i) {
    const int d = i * (h - 1) / std::max(w - 1, 1);
    paper.Set(x0 + i, top + d);
    paper.Set(x0 + i, top + h - 1 - d);
  }
  const std::string label = "NO IMAGE " + std::to_string(kc1) + "-" + std::to_string(kc2);
  const GlyphSet& font = Glyphs(1, 0);
  const int labelWidth = static_cast<int>(label.size()) * font.width + 8;
  const int labelTop = top + (h - font.height) / 2 - 2;
  // A white band behind the label keeps it readable across the cross.
  paper.Fill(x0 + (w - labelWidth) / 2, labelTop, labelWidth, font.height + 4, 0);
  DrawString(paper, label, x0 + w / 2, labelTop + 2, 1);
  MarkDrawn(e, x0, top, w, h);
  paper.Advance(h);
}

}  // namespace

void PrintStoredImage(RenderState& s, Event& e) {
  BeginBlock(s, e);
  const int kc1 = e.p[0], kc2 = e.p[1];
  const int sx = e.p[2], sy = e.p[3];
  if (kc1 < 32 || kc1 > 126 || kc2 < 32 || kc2 > 126 || sx < 1 || sx > 2 || sy < 1 || sy > 2) {
    e.addNote("key or scale out of range: ignored");
    return;
  }
  const std::string key = std::to_string(kc1) + "-" + std::to_string(kc2);
  std::string error;
  std::shared_ptr<const Bitmap> image = s.options.images ? s.options.images->find(kc1, kc2, &error) : nullptr;
  if (!image) {
    DrawMissingImage(s, e, kc1, kc2);
    e.addNote("stored image " + key + " not found" + (error.empty() ? "" : " (" + error + ")") + ": placeholder drawn");
    return;
  }
  const std::size_t bytesPerRow = std::size_t(image->width + 7) / 8;
  std::vector<std::uint8_t> bits(bytesPerRow * std::size_t(image->height), 0);
  for (int y = 0; y < image->height; ++y)
    for (int x = 0; x < image->width; ++x)
      if (image->at(x, y))
        bits[std::size_t(y) * bytesPerRow + std::size_t(x) / 8] |= static_cast<std::uint8_t>(0x80u >> (x % 8));
  DrawBits(s, e, bits.data(), image->width, image->height, sx, sy);
  e.addNote("stored image " + key + " printed");
}

// ESC * puts a band of dots into the line buffer like a very wide character. At 203 dpi
// the 8-dot modes print each dot three dots tall, and the single-density modes two dots
// wide, so every mode makes a band 24 dots high.
void AddBitImage(RenderState& s, Event& e) {
  PrinterModel& model = s.model;
  const int paperWidth = s.paper.Width();
  const int m = e.p[0];
  const int columns = e.p[1];
  const int bytesPerColumn = m >= 32 ? 3 : 1;
  const int sx = (m == 0 || m == 32) ? 2 : 1;
  const int sy = m < 32 ? 3 : 1;
  int width = columns * sx;
  if (width == 0) return;
  if (!model.line.empty() && model.lineWidth + width > paperWidth) {
    const int room = paperWidth - model.lineWidth;
    e.addNote("bit image is " + Dots(width) + " wide, " + Dots(std::max(room, 0)) +
              " are left on the line: the rest is discarded");
    width = std::max(room, 0);
  } else if (width > paperWidth) {
    e.addNote("bit image is " + Dots(width) + " wide: cut at the paper's " + Dots(paperWidth));
    width = paperWidth;
  }
  if (width == 0) return;
  auto image = std::make_shared<Bitmap>(width, 8 * bytesPerColumn * sy);
  for (int c = 0; c < columns && c * sx < width; ++c) {
    for (int bit = 0; bit < 8 * bytesPerColumn; ++bit) {
      const std::uint8_t byte = e.data[std::size_t(c) * std::size_t(bytesPerColumn) + std::size_t(bit / 8)];
      if (!((byte >> (7 - bit % 8)) & 1)) continue;
      for (int dy = 0; dy < sy; ++dy)
        for (int dx = 0; dx < sx && c * sx + dx < width; ++dx) image->row(bit * sy + dy)[c * sx + dx] = 1;
    }
  }
  if (model.line.empty()) model.lineAlign = model.align;
  LineCell cell;
  cell.x = model.lineWidth;
  cell.width = width;
  cell.height = image->height;
  cell.image = std::move(image);
  model.lineWidth += width;
  model.line.push_back(std::move(cell));
  e.addNote("bit image of " + std::to_string(columns) + " columns in the line buffer, " + Dots(width) +
            " wide and 24 high");
}

// GS * sends the image column by column, y bytes to a column; it is kept as rows, the form
// the other images are drawn from.
void StoreDownload(RenderState& s, Event& e) {
  PrinterModel& model = s.model;
  const int width = e.p[0] * 8, height = e.p[1] * 8;
  const int bytesPerRow = (width + 7) / 8;
  model.download.assign(std::size_t(bytesPerRow) * std::size_t(height), 0);
  for (int c = 0; c < width; ++c)
    for (int r = 0; r < height; ++r) {
      const std::uint8_t byte = e.data[std::size_t(c) * std::size_t(e.p[1]) + std::size_t(r / 8)];
      if ((byte >> (7 - r % 8)) & 1)
        model.download[std::size_t(r) * std::size_t(bytesPerRow) + std::size_t(c / 8)] |=
            static_cast<std::uint8_t>(0x80u >> (c % 8));
    }
  model.downloadWidth = width;
  model.downloadHeight = height;
}

void PrintDownload(RenderState& s, Event& e, const Command& row) {
  const PrinterModel& model = s.model;
  const int m = e.p[0];
  if (!row.range.contains(m)) {
    e.addNote("mode m=" + std::to_string(m) + " not valid: ignored");
    return;
  }
  if (model.downloadWidth == 0) {
    e.addNote("no downloaded bit image defined: nothing printed");
    return;
  }
  BeginBlock(s, e);
  DrawBits(s, e, model.download.data(), model.downloadWidth, model.downloadHeight, (m & 1) ? 2 : 1, (m & 2) ? 2 : 1);
}

void StoreGraphics(RenderState& s, Event& e) {
  PrinterModel& model = s.model;
  model.hasGraphics = true;
  model.graphicsScaleX = e.p[1];
  model.graphicsScaleY = e.p[2];
  model.graphicsWidth = e.p[4];
  model.graphicsHeight = e.p[5];
  model.graphics = e.data;
}

// The graphics in the print buffer are printed once: printing empties the buffer.
void PrintGraphics(RenderState& s, Event& e) {
  PrinterModel& model = s.model;
  BeginBlock(s, e);
  if (!model.hasGraphics) {
    e.addNote("no graphics in the print buffer: nothing printed");
    return;
  }
  DrawBits(s, e, model.graphics.data(), model.graphicsWidth, model.graphicsHeight, model.graphicsScaleX,
           model.graphicsScaleY);
  model.hasGraphics = false;
  model.graphics.clear();
}

// GS v 0: m's low bits double the width and the height.
void PrintRaster(RenderState& s, Event& e) {
  const int m = e.p[0];
  BeginBlock(s, e);
  DrawBits(s, e, e.data.data(), e.p[1] * 8, e.p[2], (m & 1) ? 2 : 1, (m & 2) ? 2 : 1);
}

}  // namespace vprinter::detail
