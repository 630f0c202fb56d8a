// The marks a job puts on its paper, one small function per kind of command: text and the
// line buffer, paper motion, bar codes and two-dimensional symbols, images. The renderer
// decides which one an event calls; each one draws, feeds and notes for that event alone.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "command_table.h"
#include "paper.h"
#include "vprinter/renderer.h"

namespace vprinter::detail {

// What every mark works with: the printer's state, the job's options and its paper.
struct RenderState {
  RenderState(PrinterModel& m, const RenderOptions& o)
      : model(m), options(o), paper(o.paperWidth, std::max(o.maxPaperHeight, 1), o.spare) {}

  // Where a block `width` dots wide starts under the current alignment.
  int AlignedX(int width) const { return paper.AlignedX(width, model.align); }

  PrinterModel& model;
  const RenderOptions& options;
  Paper paper;
};

inline std::string Dots(int n) { return std::to_string(n) + " dots"; }

// Records where an event drew, for the job's event list and the pages that show it.
inline void MarkDrawn(Event& e, int x, int y, int width, int height) {
  e.drawnX = x;
  e.drawnY = y;
  e.drawnWidth = width;
  e.drawnHeight = height;
}

// Text and the line buffer (text_marks.cpp).
void AddText(RenderState& s, Event& e);
void Tab(RenderState& s, Event& e);
int PrintLine(RenderState& s);  // draws the line buffer at the print line and returns its height (0 when empty)
void LineFeed(RenderState& s, int spacing);
void BeginBlock(RenderState& s, Event& e);
void DrawString(Paper& paper, const std::string& text, int centreX, int y, int font);

// Paper motion (paper_motion.cpp).
void FeedDots(RenderState& s, Event& e);
void FeedLines(RenderState& s, Event& e);
void Cut(RenderState& s, Event& e);

// Bar codes and two-dimensional symbols (symbol_marks.cpp).
void PrintBarcode(RenderState& s, Event& e);
void StoreSymbolData(Event& e, const Command& row, std::vector<std::uint8_t>& data);
void PrintQr(RenderState& s, Event& e, const Command& row);
void SetPdf417Level(RenderState& s, Event& e);
void SetPdf417Options(RenderState& s, Event& e, const Command& row);
void PrintPdf417(RenderState& s, Event& e, const Command& row);

// Images (image_marks.cpp).
void PrintStoredImage(RenderState& s, Event& e);
void AddBitImage(RenderState& s, Event& e);
void StoreDownload(RenderState& s, Event& e);
void PrintDownload(RenderState& s, Event& e, const Command& row);
void StoreGraphics(RenderState& s, Event& e);
void PrintGraphics(RenderState& s, Event& e);
void PrintRaster(RenderState& s, Event& e);

}  // namespace vprinter::detail
