// The printer model: executes decoded events on the printer's state and draws the paper.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "vprinter/bitmap.h"
#include "vprinter/event.h"
#include "vprinter/image_store.h"

namespace vprinter {

struct RenderOptions {
  int paperWidth = 576;        // dots: 576 for 80 mm paper, 384 for 58 mm
  int maxPaperHeight = 65536;  // the paper of one job is cut off there, with a note
  ImageStore* images = nullptr;
  // Memory of an earlier paper for this one to draw on (its dots are not kept): a replay
  // draws thousands of jobs, and a fresh large block for each costs more than the drawing.
  std::vector<std::uint8_t>* spare = nullptr;
};

// One character waiting in the line buffer.
struct LineCell {
  std::uint8_t code = 0;
  bool isTab = false;
  int x = 0, width = 0, height = 0;
  int font = 0, table = 0, underline = 0, widthMul = 1, heightMul = 1;
  bool bold = false, reverse = false;
  std::shared_ptr<const Bitmap> image;  // an ESC * bit image in the line, drawn as it is
};

// Everything the printer remembers between commands (and between jobs on one printer).
// Power-on values; ESC @ brings them back.
struct PrinterModel {
  // Characters
  int font = 0;               // 0 font A, 1 font B
  bool bold = false;          // ESC E
  bool doubleStrike = false;  // ESC G
  int underline = 0;          // dots: 0, 1, 2
  bool reverse = false;
  int widthMul = 1, heightMul = 1;
  int align = 0;  // 0 left, 1 centre, 2 right
  int lineSpacing = 30;
  int codeTable = 0;
  std::vector<int> tabStops = {8, 16, 24, 32, 40, 48, 56, 64, 72, 80, 88, 96};  // in character widths
  // One-dimensional bar codes
  int barHeight = 162, barWidth = 3, hriPosition = 0, hriFont = 0;
  // QR Code
  int qrModel = 50, qrModuleSize = 3, qrLevel = 48;
  std::vector<std::uint8_t> qrData;
  // PDF417
  int pdfColumns = 0, pdfRows = 0, pdfModuleWidth = 3, pdfRowHeight = 3;
  int pdfLevelMode = 49, pdfLevel = 1;  // m = 49: ratio n x 10 %; m = 48: level n - 48
  bool pdfTruncated = false;
  std::vector<std::uint8_t> pdfData;
  // Graphics in the print buffer (GS 8 L / GS ( L function 112)
  bool hasGraphics = false;
  int graphicsWidth = 0, graphicsHeight = 0, graphicsScaleX = 1, graphicsScaleY = 1;
  std::vector<std::uint8_t> graphics;
  // The downloaded bit image (GS *), as rows of (width + 7) / 8 bytes
  int downloadWidth = 0, downloadHeight = 0;
  std::vector<std::uint8_t> download;
  // The line buffer
  std::vector<LineCell> line;
  int lineWidth = 0;
  int lineAlign = 0;
};

struct RenderResult {
  Bitmap paper;
  std::vector<std::string> notes;  // about the job as a whole
};

// Executes the events of one job on the model and returns its paper. Each event gets a
// note when it had no effect or printed nothing, and the place it was drawn when it drew.
RenderResult Render(std::vector<Event>& events, PrinterModel& model, const RenderOptions& options);

}  // namespace vprinter
