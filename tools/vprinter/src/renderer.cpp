/*
 * Draws the events of one job on paper. Render() builds a Printer on the caller's PrinterModel,
 * applies the events in order and collects paper and notes in finish(). A command whose table row
 * names a setting only changes the model; the others go through the switch in apply(), mostly to
 * the drawing functions of marks.h. The order of events matters, because a mark is drawn with the
 * settings that earlier events left in the model.
 */
#include "vprinter/renderer.h"

#include <string>

#include "codepage.h"
#include "command_table.h"
#include "fonts.h"
#include "marks.h"

namespace vprinter {
namespace {

using detail::RenderState;

// Runs one job's events: the settings change the printer's state here, and each kind of
// mark is drawn by its own function (marks.h).
class Printer {
 public:
  Printer(PrinterModel& model, const RenderOptions& options) : s_(model, options) {}

  void apply(Event& e);
  RenderResult finish();

 private:
  void setValue(Event& e, int& target, int value, bool valid, const char* what);
  void set(Event& e, const detail::Command& row);
  void initialize(Event& e);
  void codeTable(Event& e);
  void printMode(Event& e);
  void charSize(Event& e);
  void drawerPulse(Event& e, const detail::Command& row);

  RenderState s_;
};

// An invalid value changes nothing; the note on the event names the value that stays in force.
void Printer::setValue(Event& e, int& target, int value, bool valid, const char* what) {
  if (valid) {
    target = value;
  } else {
    e.addNote(std::string(what) + " out of range: ignored, " + std::to_string(target) + " stays");
  }
}

// A setting command: the row says which state it sets and which values it takes.
void Printer::set(Event& e, const detail::Command& row) {
  PrinterModel& m = s_.model;
  const int n = e.p[0];
  const detail::Setting& setting = row.setting;
  // A flag takes bit 0 only and has no range check: n = 3 switches it on, n = 2 switches it off.
  if (setting.flag != nullptr) {
    m.*setting.flag = n & 1;
    return;
  }
  const bool valid = row.range.contains(n);
  // The converted value is computed for an invalid n too, but setValue() stores it only when valid
  // is true.
  setValue(e, m.*setting.value, row.range.value(n), valid, setting.label);
  // The value is already stored at this point; the note only explains why the line being filled
  // does not show it.
  if (valid && setting.fromNextLine && !m.line.empty()) e.addNote("given inside a line: applies from the next line");
}

// Puts the whole model back to its defaults, including symbol data that was stored but not yet
// printed. The characters must be counted before the reset empties the line. Paper already printed
// stays.
void Printer::initialize(Event& e) {
  PrinterModel& m = s_.model;
  if (!m.line.empty()) e.addNote(std::to_string(m.line.size()) + " characters in the line buffer discarded");
  m = PrinterModel{};
}

// The number is stored even when the table is not modelled; only the glyphs fall back, and the
// note says so.
void Printer::codeTable(Event& e) {
  const int n = e.p[0];
  s_.model.codeTable = n;
  if (!CodeTableModelled(n)) e.addNote("code table " + std::to_string(n) + " not modelled: Windows-1252 glyphs used");
}

// One byte sets all five properties, so a bit that is 0 switches its property off. n = 0x38 gives
// font 0, bold, double height and double width, and ends any underline.
void Printer::printMode(Event& e) {
  PrinterModel& m = s_.model;
  const int n = e.p[0];
  m.font = n & 1;
  m.bold = (n & 0x08) != 0;
  m.heightMul = (n & 0x10) ? 2 : 1;
  m.widthMul = (n & 0x20) ? 2 : 1;
  m.underline = (n & 0x80) ? 1 : 0;
}

// The high half of n is the width, the low half the height, each stored plus one: n = 0x12 gives
// width 2 and height 3. If either half is above 7, as in 0x80, both old sizes stay.
void Printer::charSize(Event& e) {
  const int n = e.p[0];
  const int w = (n >> 4) & 0x0F, h = n & 0x0F;
  if (w > 7 || h > 7) {
    e.addNote("size out of range: ignored");
    return;
  }
  s_.model.widthMul = w + 1;
  s_.model.heightMul = h + 1;
}

// Leaves only a note, no mark on the paper. Times come in units of 2 ms: p[1] = 25 and p[2] = 250
// are noted as 50 ms on and 500 ms off.
void Printer::drawerPulse(Event& e, const detail::Command& row) {
  const int n = e.p[0];
  if (!row.range.contains(n)) {
    e.addNote("connector m=" + std::to_string(n) + " not valid: ignored");
    return;
  }
  const int pin = row.range.value(n) == 0 ? 2 : 5;
  e.addNote("drawer pulse on pin " + std::to_string(pin) + ": " + std::to_string(e.p[1] * 2) + " ms on, " +
            std::to_string(e.p[2] * 2) + " ms off");
}

void Printer::apply(Event& e) {
  const detail::Command* row = detail::CommandFor(e.op);
  // Rows with a setting are done here and never reach the switch. row may be null, so the cases
  // below that use *row rely on their op having an entry in the command table.
  if (row != nullptr && (row->setting.value != nullptr || row->setting.flag != nullptr)) {
    set(e, *row);
    return;
  }
  PrinterModel& m = s_.model;
  switch (e.op) {
    case Op::CarriageReturn:
    case Op::FormFeed:
    case Op::StatusRequest:
    case Op::RealTime:
    case Op::Ignored:
    case Op::Unknown:
    case Op::Dropped:
      // These leave nothing on the paper. Status requests were answered by the session while the
      // bytes were arriving.
      break;
    case Op::ControlBytes:
      e.addNote("control bytes ignored");
      break;
    case Op::Initialize:
      initialize(e);
      break;
    case Op::CodeTable:
      codeTable(e);
      break;
    case Op::PrintMode:
      printMode(e);
      break;
    case Op::CharSize:
      charSize(e);
      break;
    case Op::DefaultLineSpacing:
      m.lineSpacing = 30;
      break;
    case Op::TabStops:
      // Replaces the earlier list as a whole, so a command without data clears all tab stops.
      m.tabStops.assign(e.data.begin(), e.data.end());
      break;
    case Op::DrawerPulse:
      drawerPulse(e, *row);
      break;
    // Text and the line buffer
    case Op::Text:
      detail::AddText(s_, e);
      break;
    case Op::Tab:
      detail::Tab(s_, e);
      break;
    case Op::LineFeed:
      detail::LineFeed(s_, m.lineSpacing);
      break;
    // Paper motion
    case Op::FeedDots:
      detail::FeedDots(s_, e);
      break;
    case Op::FeedLines:
      detail::FeedLines(s_, e);
      break;
    case Op::Cut:
      detail::Cut(s_, e);
      break;
    // Bar codes and symbols
    case Op::Barcode:
      detail::PrintBarcode(s_, e);
      break;
    case Op::QrStore:
      // Storing and printing are separate commands: the data waits in the model until the print
      // event, and an Initialize in between discards it.
      detail::StoreSymbolData(e, *row, m.qrData);
      break;
    case Op::QrPrint:
      detail::PrintQr(s_, e, *row);
      break;
    case Op::Pdf417ErrorLevel:
      detail::SetPdf417Level(s_, e);
      break;
    case Op::Pdf417Options:
      detail::SetPdf417Options(s_, e, *row);
      break;
    case Op::Pdf417Store:
      detail::StoreSymbolData(e, *row, m.pdfData);
      break;
    case Op::Pdf417Print:
      detail::PrintPdf417(s_, e, *row);
      break;
    // Images
    case Op::GraphicsStore:
      detail::StoreGraphics(s_, e);
      break;
    case Op::GraphicsPrint:
      detail::PrintGraphics(s_, e);
      break;
    case Op::StoredImagePrint:
      detail::PrintStoredImage(s_, e);
      break;
    case Op::BitImage:
      detail::AddBitImage(s_, e);
      break;
    case Op::DownloadImageStore:
      detail::StoreDownload(s_, e);
      break;
    case Op::DownloadImagePrint:
      detail::PrintDownload(s_, e, *row);
      break;
    case Op::RasterImage:
      detail::PrintRaster(s_, e);
      break;
    default:
      // An op that has neither a setting row nor a case of its own also ends here, without a note
      // or a compiler warning.
      break;  // the settings, done above from their rows
  }
}

// Characters still waiting are reported but neither printed nor removed from the model. The
// clipping is read from the paper before Take() hands it over.
RenderResult Printer::finish() {
  const PrinterModel& m = s_.model;
  RenderResult result;
  if (!m.line.empty())
    result.notes.push_back(std::to_string(m.line.size()) +
                           " characters wait in the line buffer: not printed before the end of the job (no LF)");
  if (s_.paper.Clipped()) result.notes.push_back("the paper was cut off at " + detail::Dots(s_.paper.Limit()));
  // Fetched only for its error text, so that a problem with the fonts appears in the job's notes.
  const GlyphSet& glyphs = Glyphs(0, 0);
  if (!glyphs.error.empty()) result.notes.push_back(glyphs.error);
  result.paper = s_.paper.Take();
  return result;
}

}  // namespace

// The events are taken by reference because apply() writes its notes into them.
RenderResult Render(std::vector<Event>& events, PrinterModel& model, const RenderOptions& options) {
  Printer printer(model, options);
  for (Event& e : events) printer.apply(e);
  return printer.finish();
}

}  // namespace vprinter
