/*
 * Turns the symbol commands into dots on the paper. A print function first flushes the pending
 * text line through BeginBlock, has the data encoded as a module matrix, checks that the scaled
 * symbol fits the paper, then fills rectangles, records the area with MarkDrawn and advances the
 * paper. Two-dimensional symbols take their data and settings from the printer model, where
 * earlier commands left them; bar codes carry their data in the command. Refusals end as notes on
 * the event.
 */
#include <string>
#include <utility>
#include <vector>

#include "fonts.h"
#include "marks.h"
#include "symbols.h"

namespace vprinter::detail {
namespace {

constexpr int kHriGap = 4;  // dots between the bars and their human-readable text

// Narrow and wide element widths for GS w n (n = 2 to 6) in two-width symbologies.
constexpr int kNarrow[7] = {0, 0, 2, 3, 4, 5, 6};
// Both tables are indexed by the bar width itself, so entries 0 and 1 only fill the places below
// the smallest width. A width of 3 gives narrow elements of 3 dots and wide ones of 8.
constexpr int kWide[7] = {0, 0, 5, 8, 10, 13, 16};

// The symbol functions of GS ( k take m = 48 alone; with another m they do nothing.
bool AcceptsM(Event& e, const Command& row) {
  if (row.range.contains(e.p[0])) return true;
  e.addNote("m must be 48: ignored");
  return false;
}

}  // namespace

void PrintBarcode(RenderState& s, Event& e) {
  BeginBlock(s, e);
  const PrinterModel& m = s.model;
  Paper& paper = s.paper;
  const ModuleMatrix mm = EncodeLinear(e.p[0], e.data);
  // The pending line has been printed by now, so a rejected symbol still ends the text line before
  // it.
  if (!mm.error.empty()) {
    e.addNote("not printed: " + mm.error);
    return;
  }
  std::vector<std::pair<int, bool>> elements;  // width in dots, dark
  for (int c = 0; c < mm.width;) {
    const bool dark = mm.at(0, c);
    int run = 0;
    while (c < mm.width && mm.at(0, c) == dark) ++run, ++c;
    // With two widths, only the difference between one module and several counts: at bar width 3 a
    // run of 1 becomes 3 dots and a run of 2 or 3 becomes 8. Other symbologies scale evenly, so 3
    // modules at bar width 2 are 6 dots.
    const int width = mm.twoWidths ? (run == 1 ? kNarrow[m.barWidth] : kWide[m.barWidth]) : run * m.barWidth;
    elements.emplace_back(width, dark);
  }
  int total = 0;
  for (const auto& el : elements) total += el.first;
  // The total is known only after scaling, and it is tested before the first dot is drawn, so a
  // symbol that is too wide is left out whole instead of being cut.
  if (total > paper.Width()) {
    e.addNote("not printed: " + mm.name + " is " + Dots(total) + " wide, the paper " + Dots(paper.Width()));
    return;
  }
  const int x0 = s.AlignedX(total);
  const int top = paper.Y();
  const int hriHeight = Glyphs(m.hriFont, 0).height;
  // Bit 0 asks for text above the bars and bit 1 for text below, so a value of 3 prints it twice.
  if (m.hriPosition & 1) {
    DrawString(paper, mm.hri, x0 + total / 2, paper.Y(), m.hriFont);
    paper.Advance(hriHeight + kHriGap);
  }
  int x = x0;
  for (const auto& el : elements) {
    if (el.second) paper.Fill(x, paper.Y(), el.first, m.barHeight);
    x += el.first;
  }
  paper.Advance(m.barHeight);
  if (m.hriPosition & 2) {
    paper.Advance(kHriGap);
    DrawString(paper, mm.hri, x0 + total / 2, paper.Y(), m.hriFont);
    paper.Advance(hriHeight);
  }
  // The height is what the paper advanced, so the text and its gaps belong to the marked area.
  MarkDrawn(e, x0, top, total, paper.Y() - top);
  e.addNote(mm.name + " printed, " + std::to_string(mm.width) + " modules");
}

// GS ( k store functions: the data waits for the print function.
void StoreSymbolData(Event& e, const Command& row, std::vector<std::uint8_t>& data) {
  if (!AcceptsM(e, row)) return;
  // New data replaces what was stored before; it is not appended.
  data = e.data;
}

void PrintQr(RenderState& s, Event& e, const Command& row) {
  // The test comes before BeginBlock, so an ignored command does not flush the text line.
  if (!AcceptsM(e, row)) return;
  BeginBlock(s, e);
  const PrinterModel& m = s.model;
  Paper& paper = s.paper;
  if (m.qrModel == 49) e.addNote("model 1 is not modelled: printed as model 2");
  // The level is stored as the command's digit code: 48 to 51 become 0 to 3, which also index the
  // letters in the closing note.
  const ModuleMatrix mm = EncodeQr(m.qrData, m.qrLevel - 48);
  if (!mm.error.empty()) {
    e.addNote("not printed: " + mm.error);
    return;
  }
  // For example, 25 modules of 4 dots make a square of 100 dots.
  const int size = mm.width * m.qrModuleSize;
  if (size > paper.Width()) {
    e.addNote("not printed: the symbol is " + Dots(size) + " wide, the paper " + Dots(paper.Width()));
    return;
  }
  const int x0 = s.AlignedX(size);
  const int top = paper.Y();
  for (int r = 0; r < mm.rows; ++r)
    for (int c = 0; c < mm.width; ++c)
      if (mm.at(r, c)) paper.Fill(x0 + c * m.qrModuleSize, top + r * m.qrModuleSize, m.qrModuleSize, m.qrModuleSize);
  MarkDrawn(e, x0, top, size, size);
  paper.Advance(size);
  e.addNote("QR Code version " + std::to_string(mm.version) + ", " + std::to_string(mm.width) + " modules of " +
            Dots(m.qrModuleSize) + ", level " + "LMQH"[m.qrLevel - 48]);
}

// m = 48 takes a level 48 to 56 (0 to 8); m = 49 a ratio of 1 to 40 (10 % to 400 %).
void SetPdf417Level(RenderState& s, Event& e) {
  const int n = e.p[0], v = e.p[1];
  if ((n == 48 && v >= 48 && v <= 56) || (n == 49 && v >= 1 && v <= 40)) {
    s.model.pdfLevelMode = n;
    s.model.pdfLevel = v;
  } else {
    e.addNote("PDF417 error level out of range: ignored");
  }
}

void SetPdf417Options(RenderState& s, Event& e, const Command& row) {
  const int n = e.p[0];
  // Once the value is accepted, only its lowest bit matters: odd values select the truncated form.
  if (row.range.contains(n)) {
    s.model.pdfTruncated = (n & 1) != 0;
  } else {
    e.addNote("PDF417 option out of range: ignored");
  }
}

void PrintPdf417(RenderState& s, Event& e, const Command& row) {
  if (!AcceptsM(e, row)) return;
  BeginBlock(s, e);
  const PrinterModel& m = s.model;
  Paper& paper = s.paper;
  int level = -1;
  if (m.pdfLevelMode == 48) {
    level = m.pdfLevel - 48;
  } else {
    e.addNote("error correction by ratio: level chosen by the encoder");
  }
  const ModuleMatrix mm = EncodePdf417(m.pdfData, m.pdfColumns, m.pdfRows, level, m.pdfTruncated);
  if (!mm.error.empty()) {
    e.addNote("not printed: " + mm.error);
    return;
  }
  // The row height counts in module widths, not dots: height 3 with modules 3 dots wide gives rows
  // of 9 dots.
  const int mw = m.pdfModuleWidth, rh = m.pdfRowHeight * m.pdfModuleWidth;
  const int width = mm.width * mw;
  if (width > paper.Width()) {
    e.addNote("not printed: the symbol is " + Dots(width) + " wide, the paper " + Dots(paper.Width()));
    return;
  }
  const int x0 = s.AlignedX(width);
  const int top = paper.Y();
  for (int r = 0; r < mm.rows; ++r) {
    for (int c = 0; c < mm.width;) {
      if (!mm.at(r, c)) {
        ++c;
        continue;
      }
      // Adjacent dark modules are joined into one rectangle, and c then moves past the whole run.
      int run = 0;
      while (c + run < mm.width && mm.at(r, c + run)) ++run;
      paper.Fill(x0 + c * mw, top + r * rh, run * mw, rh);
      c += run;
    }
  }
  MarkDrawn(e, x0, top, width, mm.rows * rh);
  paper.Advance(mm.rows * rh);
  e.addNote("PDF417 printed, " + std::to_string(mm.rows) + " rows of " + std::to_string(mm.width) + " modules");
}

}  // namespace vprinter::detail
