// The commands the virtual printer knows, as one table. A row gives the bytes that select
// a command, how its arguments are laid out, the operation it drives, the values its
// argument may take, the state it sets and the names the job files give it. The parser,
// the renderer's settings and the event list read their knowledge of commands from here;
// what a row cannot say (variable-length payloads) is a small function the row points at.
#pragma once

#include <cstddef>
#include <cstdint>

#include "vprinter/event.h"
#include "vprinter/renderer.h"

namespace vprinter::detail {

struct Command;
struct Emitter;
struct Step;

constexpr std::uint8_t kHt = 0x09, kLf = 0x0A, kFf = 0x0C, kCr = 0x0D, kEot = 0x04, kEnq = 0x05, kDle = 0x10,
                       kDc4 = 0x14, kEsc = 0x1B, kFs = 0x1C, kGs = 0x1D;

// Printers take the digit characters for small choices too: 0 and '0' (48), 1 and '1'.
constexpr int DigitValue(int n) { return n >= 48 ? n - 48 : n; }

// The values an argument byte may take; a printer ignores the others and keeps the
// previous state. The default admits every byte.
struct Range {
  int lo = 0, hi = 255;
  bool digits = false;   // '0', '1' ... count as 0, 1 ... (see DigitValue)
  bool zeroToo = false;  // 0 is valid besides lo..hi (PDF417 rows: chosen automatically)

  constexpr int value(int n) const { return digits ? DigitValue(n) : n; }
  constexpr bool contains(int n) const {
    const int v = value(n);
    return (v >= lo && v <= hi) || (zeroToo && v == 0);
  }
};

// How the bytes after a row's key are laid out.
enum class Args : std::uint8_t {
  Fixed,    // `count` argument bytes (ESC E n: 1, ESC p m t1 t2: 3)
  Count16,  // pL pH, then pL + 256 pH bytes (ESC (, FS (, GS ( families)
  Count32,  // p1 p2 p3 p4, then that many bytes (GS 8 L)
  Data,     // inside a count: m, then data to the end of the count (symbol data)
  Own,      // a length only the command's own function can tell (bit images, bar codes)
};

// Where a row's key is looked for: at the start of a command, or, for the functions of
// GS ( k and of GS ( L / GS 8 L, in the two bytes that follow the count (cn fn, m fn).
enum class Family : std::uint8_t { Top, Symbol, Graphics };

struct Key {
  Family family = Family::Top;
  std::uint8_t length = 0;
  std::uint8_t bytes[3] = {};
  bool anyLast = false;  // the last byte may be anything (ESC ( A, GS ( E ...)
};

// A state a command sets from its first argument: a value checked against the row's
// range, or a flag from bit 0.
struct Setting {
  int PrinterModel::*value = nullptr;
  bool PrinterModel::*flag = nullptr;
  const char* label = nullptr;  // names the value in the note when it is out of range
  bool fromNextLine = false;    // given inside a line it applies from the next line (noted)
};

// The bytes inside a count: params points at the first byte after the count.
struct Counted {
  const std::uint8_t* params;
  std::uint64_t count;
  std::size_t total;  // of the whole command
};

struct Command {
  Key key;
  Args args = Args::Fixed;
  std::uint8_t count = 0;  // Fixed: argument bytes
  Op op = Op::Ignored;
  const char* name = "";       // the operation's name in the event list
  const char* params[6] = {};  // names of Event::p[]; each takes its argument byte
  Range range;                 // the values its first argument may take
  Setting setting;
  Step (*own)(Emitter&, const Command&) = nullptr;                      // Own: parses from the first byte
  void (*inCount)(Emitter&, const Command&, const Counted&) = nullptr;  // what lies inside a count
  const char* note = "";  // the note its events carry, when always the same
};

struct Commands {
  const Command* begin_;
  const Command* end_;
  const Command* begin() const { return begin_; }
  const Command* end() const { return end_; }
};

// Every row, top-level commands first, then the functions of each family.
Commands AllCommands();

// The row of the command at b[0..n). Returns null either when the bytes name no command
// (need stays 0) or when more bytes are needed to tell (need is then the fewest bytes that
// could complete any command still possible).
const Command* FindCommand(const std::uint8_t* b, std::size_t n, std::size_t& need);

// The function of a family selected by the two bytes after the count, or null.
const Command* FindFunction(Family family, int first, int second);

// The row of an operation: the first one that drives it. Rows that share an operation
// share its names; a row with a setting is the only one of its operation.
const Command* CommandFor(Op op);

// Bytes up to and including the count (Count16, Count32) or the arguments (Fixed).
std::size_t HeaderSize(const Command& row);

// True for the bytes that begin commands of several bytes (ESC, GS, FS, DLE).
bool Introduces(std::uint8_t first);

// Bytes of a command that no row names: an introducer and the byte after it (ESC Z), but
// a DLE alone, which without a real-time function is an ordinary control byte.
std::size_t UnknownLength(std::uint8_t first);

// GS V m n with m = 65, 66, 97, 98, 103 or 104 feeds the paper n dots past the cutter
// position before cutting; GS V 0, 1, 48 and 49, ESC i and ESC m cut where the paper
// stands. The parser reads n for these modes and the renderer feeds for them, from an
// Op::Cut event's p[0] (its m; ESC i and ESC m give their own letter, which is none of these).
bool CutFeedsFirst(int m);

// The names of Event::p[] in the event list (empty for operations without parameters).
const char* const* ParamNames(Op op);

}  // namespace vprinter::detail
