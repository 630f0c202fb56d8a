// One decoded command or run of text of a print job, with where it lies in the byte stream.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vprinter {

// What a piece of the stream asks the printer to do. The meaning of Event::p[] for each
// kind is given beside it; kinds without a list use no parameters.
enum class Op : std::uint8_t {
  Text,                // data: printable bytes (0x20-0xFF), merged while contiguous
  LineFeed,            // LF: print the line buffer and feed one line
  CarriageReturn,      // CR: ignored, auto line feed is off
  FormFeed,            // FF: ignored in standard mode on roll paper
  Tab,                 // HT: move to the next tab stop
  ControlBytes,        // data: other control bytes, ignored (merged while contiguous)
  Initialize,          // ESC @
  CodeTable,           // ESC t n            p0 = n
  Bold,                // ESC E n            p0 = n (bit 0)
  DoubleStrike,        // ESC G n            p0 = n (bit 0), printed like bold
  Underline,           // ESC - n            p0 = n (0, 1, 2 or 48, 49, 50)
  Font,                // ESC M n            p0 = n
  PrintMode,           // ESC ! n            p0 = n
  Align,               // ESC a n            p0 = n
  LineSpacing,         // ESC 3 n            p0 = n
  DefaultLineSpacing,  // ESC 2
  FeedDots,            // ESC J n            p0 = n
  FeedLines,           // ESC d n            p0 = n
  TabStops,            // ESC D n1..nk NUL   data = the stops
  DrawerPulse,         // ESC p m t1 t2      p0 = m, p1 = t1, p2 = t2
  Reverse,             // GS B n             p0 = n
  CharSize,            // GS ! n             p0 = n
  Cut,                 // GS V m [n], ESC i, ESC m   p0 = m, p1 = n (feed), p2 = 1 when partial
  BarcodeHeight,       // GS h n             p0 = n
  BarcodeWidth,        // GS w n             p0 = n
  HriPosition,         // GS H n             p0 = n
  HriFont,             // GS f n             p0 = n
  Barcode,             // GS k               p0 = m, p1 = 1 for the counted form; data = symbol data
  QrModel,             // GS ( k cn=49 fn=65 p0 = n1, p1 = n2
  QrModuleSize,        // GS ( k cn=49 fn=67 p0 = n
  QrErrorLevel,        // GS ( k cn=49 fn=69 p0 = n
  QrStore,             // GS ( k cn=49 fn=80 p0 = m; data
  QrPrint,             // GS ( k cn=49 fn=81 p0 = m
  Pdf417Columns,       // GS ( k cn=48 fn=65 p0 = n
  Pdf417Rows,          // GS ( k cn=48 fn=66 p0 = n
  Pdf417ModuleWidth,   // GS ( k cn=48 fn=67 p0 = n
  Pdf417RowHeight,     // GS ( k cn=48 fn=68 p0 = n
  Pdf417ErrorLevel,    // GS ( k cn=48 fn=69 p0 = m, p1 = n
  Pdf417Options,       // GS ( k cn=48 fn=70 p0 = m
  Pdf417Store,         // GS ( k cn=48 fn=80 p0 = m; data
  Pdf417Print,         // GS ( k cn=48 fn=81 p0 = m
  GraphicsStore,     // GS 8 L / GS ( L fn=112   p0 = a, p1 = bx, p2 = by, p3 = c, p4 = width, p5 = height; data = rows
  GraphicsPrint,     // GS ( L fn=50 (or 2)
  StoredImagePrint,  // GS ( L fn=69      p0 = kc1, p1 = kc2, p2 = x, p3 = y
  RasterImage,       // GS v 0 m xL xH yL yH   p0 = m, p1 = width in bytes, p2 = height; data = rows
  BitImage,          // ESC * m nL nH      p0 = m, p1 = columns; data = columns of 1 or 3 bytes
  DownloadImageStore,  // GS * x y           p0 = x, p1 = y (in units of 8 dots); data = columns of y bytes
  DownloadImagePrint,  // GS / m             p0 = m
  StatusRequest,       // DLE EOT n          p0 = n; reply = the byte sent back, -1 when none
  RealTime,            // DLE ENQ n, DLE DC4 ...  p0 = function
  Ignored,             // a known command whose effect is not modelled
  Unknown,             // a command this printer does not know; what follows is processed as data
  Dropped,             // a command that is malformed, truncated or too large; it has no effect
};

struct Event {
  std::uint64_t offset = 0;  // of the first byte, from the start of the job (or stream)
  std::uint64_t length = 0;  // bytes the command spans, skipped payload included
  Op op = Op::Ignored;
  std::string command;  // mnemonic, e.g. "GS ( k"
  int p[6] = {0, 0, 0, 0, 0, 0};
  std::vector<std::uint8_t> data;
  std::string note;  // why something was ignored, dropped or not printed
  int reply = -1;    // status reply byte sent, -1 when none was sent
  // Where the renderer drew this command on the paper, when it drew something.
  int drawnX = 0, drawnY = 0, drawnWidth = 0, drawnHeight = 0;

  void addNote(const std::string& text);
};

// Lower-case name of an operation as written to the event list ("barcode", "qr_print").
const char* OpName(Op op);

}  // namespace vprinter
