// The functions inside the counts of GS ( k (two-dimensional symbols) and GS ( L / GS 8 L
// (graphics). The count has been read and the whole command is there; the rows of the
// command table say which functions exist and how their arguments are laid out.
#include "command_payloads.h"

namespace vprinter::detail {
namespace {

// Called only with 48 or 49, so the fallback to PDF417 stands for 48 alone.
const char* SymbolName(int cn) { return cn == 49 ? "QR Code" : "PDF417"; }

}  // namespace

// Finds the row for cn and fn, then lets its op and argument layout decide how the rest is read.
// Each path emits exactly one event covering c.total bytes: what is not modelled becomes Ignored,
// and a count too short for its function becomes Dropped.
void SymbolFunctions(Emitter& em, const Command&, const Counted& c) {
  const std::uint8_t* b = c.params;
  const std::uint64_t p = c.count;
  // Must come before b[0] and b[1] are read, since a shorter count does not cover both.
  if (p < 2) {
    em.emit(Op::Dropped, c.total).note = "parameter count " + std::to_string(p) + " is too small";
    return;
  }
  const int cn = b[0], fn = b[1];
  const Command* row = FindFunction(Family::Symbol, cn, fn);
  if (row == nullptr) {
    // For a known symbol type the event keeps the function number; for an unknown type it keeps
    // cn, because fn has no meaning there.
    if (cn == 49 || cn == 48) {
      em.emit(Op::Ignored, c.total, fn).note =
          std::string(SymbolName(cn)) + " function " + std::to_string(fn) + " not modelled";
    } else {
      em.emit(Op::Ignored, c.total, cn).note = "two-dimensional symbol type cn=" + std::to_string(cn) + " not modelled";
    }
    return;
  }
  // A row may exist just to give a function a fixed note of its own.
  if (row->op == Op::Ignored) {
    em.emit(Op::Ignored, c.total, fn).note = row->note;
    return;
  }
  if (row->args == Args::Data) {
    if (p < 3) {
      em.emit(Op::Dropped, c.total).note = "store without the m byte";
      return;
    }
    // The m byte goes into the event and the data starts after it: a count of 8 leaves 5 data
    // bytes, a count of 3 leaves none.
    Event& e = em.emit(row->op, c.total, b[2]);
    e.data.assign(b + 3, b + p);
    return;
  }
  // The count includes cn and fn, so a row with one argument expects 3. A count of 5 would then
  // still run, with two extra bytes noted.
  const std::size_t expected = 2u + row->count;
  if (p < expected) {
    em.emit(Op::Dropped, c.total).note =
        "fn=" + std::to_string(fn) + ": parameter count " + std::to_string(p) + ", needs " + std::to_string(expected);
    return;
  }
  Event& e = em.emit(row->op, c.total);
  for (int k = 0; k < row->count; ++k) e.p[k] = b[2 + k];
  if (p > expected)
    e.note =
        "parameter count " + std::to_string(p) + ", expected " + std::to_string(expected) + "; extra bytes ignored";
}

void GraphicsFunctions(Emitter& em, const Command&, const Counted& c) {
  const std::uint8_t* b = c.params;
  const std::uint64_t p = c.count;
  // Tested before the length, so a one-byte count with another m is reported as not modelled. An
  // empty count falls through to the next check.
  if (p >= 1 && b[0] != 48) {
    em.emit(Op::Ignored, c.total).note = "graphics m=" + std::to_string(b[0]) + " not modelled";
    return;
  }
  if (p < 2) {
    em.emit(Op::Dropped, c.total).note = "parameter count " + std::to_string(p) + " is too small";
    return;
  }
  const int fn = b[1];
  const Command* row = FindFunction(Family::Graphics, b[0], fn);
  if (row == nullptr) {
    em.emit(Op::Ignored, c.total, fn).note = "graphics function fn=" + std::to_string(fn) + " not modelled";
    return;
  }
  // Functions with a payload check their own count; only m and fn are known to be present here.
  if (row->inCount != nullptr) {
    row->inCount(em, *row, c);
    return;
  }
  // The print functions take no arguments; the event keeps which fn asked.
  em.emit(row->op, c.total, fn);
}

// Takes m and fn as already matched and reads from b[2]: four single bytes, two 16-bit sizes, then
// the image from b[10].
void StoreRaster(Emitter& em, const Command& row, const Counted& c) {
  const std::uint8_t* b = c.params;
  const std::uint64_t p = c.count;
  // Besides guarding the header reads, this keeps the unsigned p - 10 below from wrapping.
  if (p < 10) {
    em.emit(Op::Dropped, c.total).note =
        "raster store: parameter count " + std::to_string(p) + ", needs 10 and the data";
    return;
  }
  const int a = b[2], bx = b[3], by = b[4], colour = b[5];
  const unsigned x = Le16(b + 6), y = Le16(b + 8);
  if (a != 48) {
    em.emit(Op::Ignored, c.total, a).note =
        "raster store: tone a=" + std::to_string(a) + " (multiple tone) not modelled";
    return;
  }
  if ((bx != 1 && bx != 2) || (by != 1 && by != 2) || x == 0 || y == 0) {
    em.emit(Op::Dropped, c.total).note = "raster store: scale " + std::to_string(bx) + "x" + std::to_string(by) +
                                         " or size " + std::to_string(x) + "x" + std::to_string(y) + " out of range";
    return;
  }
  // Each row is padded to whole bytes: 12 x 3 dots need 2 bytes a row, 6 in all. A count of 15
  // leaves 5 and is dropped; 20 leaves 10, and the last 4 are ignored with a note.
  const std::uint64_t bytes = std::uint64_t{(x + 7) / 8} * y;
  if (p - 10 < bytes) {
    em.emit(Op::Dropped, c.total).note = "raster store: " + std::to_string(x) + "x" + std::to_string(y) + " needs " +
                                         std::to_string(bytes) + " data bytes, the count leaves " +
                                         std::to_string(p - 10);
    return;
  }
  Event& e = em.emit(row.op, c.total, a);
  e.p[1] = bx;
  e.p[2] = by;
  e.p[3] = colour;
  e.p[4] = static_cast<int>(x);
  e.p[5] = static_cast<int>(y);
  e.data.assign(b + 10, b + 10 + bytes);
  if (p - 10 > bytes) e.note = std::to_string(p - 10 - bytes) + " bytes beyond the image ignored";
  // Appended with addNote so that a note about extra bytes survives.
  if (colour != 49) e.addNote("colour c=" + std::to_string(colour) + " printed in black");
}

// The 6 bytes are m, fn and the four values copied into p[0] to p[3]; a larger count is accepted
// without a note.
void PrintStoredImage(Emitter& em, const Command& row, const Counted& c) {
  const std::uint8_t* b = c.params;
  if (c.count < 6) {
    em.emit(Op::Dropped, c.total).note = "stored image print: parameter count " + std::to_string(c.count) + ", needs 6";
    return;
  }
  Event& e = em.emit(row.op, c.total, b[2]);
  e.p[1] = b[3];
  e.p[2] = b[4];
  e.p[3] = b[5];
}

}  // namespace vprinter::detail
