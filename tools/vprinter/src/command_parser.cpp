/*
 * Parses one command at a time from the front of a byte run. ParseCommand looks up the table row,
 * and the row's layout picks the fixed, counted or own parser; bytes no row names go to
 * ParseUnknown. Fixed and counted layouts check that enough bytes are there before they emit, so
 * the caller can retry with a longer run without duplicate events. Events go through
 * Emitter::emit, which also names them from the row.
 */
#include "command_parser.h"

#include <algorithm>
#include <cstdio>

#include "command_table.h"
#include "vprinter/decoder.h"

namespace vprinter::detail {
namespace {

// A space comes out as 0x20, since names are themselves joined with spaces.
std::string ByteName(std::uint8_t c) {
  if (c > 0x20 && c < 0x7F) return std::string(1, static_cast<char>(c));
  return Hex(c);
}

// The names of the control characters that appear in the names of commands.
std::string ControlName(std::uint8_t c) {
  static const char* const kNames[32] = {"NUL", "SOH", "STX", "ETX", "EOT", "ENQ", "ACK", "BEL", "BS",  "HT",  "LF",
                                         "VT",  "FF",  "CR",  "SO",  "SI",  "DLE", "DC1", "DC2", "DC3", "DC4", "NAK",
                                         "SYN", "ETB", "CAN", "EM",  "SUB", "ESC", "FS",  "GS",  "RS",  "US"};
  return c < 32 ? kNames[c] : ByteName(c);
}

// Widening before the shifts keeps a high top byte out of the sign bit of an int.
std::uint64_t Le32(const std::uint8_t* b) {
  return b[0] + (std::uint64_t{b[1]} << 8) + (std::uint64_t{b[2]} << 16) + (std::uint64_t{b[3]} << 24);
}

// ESC p has a two-byte key and three arguments, so total is 5 and p[0] to p[2] take m, t1 and t2.
// Ignored rows name no parameters, so their arguments are consumed but not copied.
Step ParseFixed(Emitter& em, const Command& row) {
  const std::size_t total = HeaderSize(row);
  if (em.n < total) return Need(total);
  Event& e = em.emit(row.op, total);
  for (std::size_t k = 0; k < row.count && row.params[k] != nullptr; ++k) e.p[k] = em.b[row.key.length + k];
  e.note = row.note;
  return Done(total);
}

Step ParseCounted(Emitter& em, const Command& row) {
  const std::size_t header = HeaderSize(row);
  if (em.n < header) return Need(header);
  const std::uint8_t* count = em.b + row.key.length;
  const std::uint64_t p = row.args == Args::Count32 ? Le32(count) : Le16(count);
  // Summed in 64 bits: a 32-bit count near its maximum plus the header could wrap a 32-bit size_t.
  const std::uint64_t total = header + p;
  // Must come before the Need below, or the caller would be asked to buffer an oversized payload.
  if (total > Decoder::kMaxCommandBytes) return SkipLarge(em, header, total);
  if (em.n < total) return Need(static_cast<std::size_t>(total));
  const std::size_t size = static_cast<std::size_t>(total);
  if (row.inCount != nullptr) {
    row.inCount(em, row, Counted{em.b + header, p, size});
  } else {
    em.emit(row.op, size).note = row.note;
  }
  return Done(size);
}

Step ParseUnknown(Emitter& em) {
  // An unmatched DLE uses up one byte, so the byte after it is parsed afresh.
  if (UnknownLength(em.b[0]) == 1) {
    Event& e = em.emit(Op::ControlBytes, 1);
    e.data.assign(em.b, em.b + 1);
    return Done(1);
  }
  em.emit(Op::Unknown, 2).note = "unknown command; the bytes that follow are processed as data";
  return Done(2);
}

}  // namespace

std::string Hex(unsigned value) {
  char text[8];
  std::snprintf(text, sizeof text, "0x%02X", value & 0xFFu);
  return text;
}

unsigned Le16(const std::uint8_t* b) { return b[0] + 256u * b[1]; }

// The returned reference lasts until the next emit, which may reallocate the vector.
Event& Emitter::emit(Op op, std::size_t length) {
  out.emplace_back();
  Event& e = out.back();
  e.offset = offset;
  e.length = length;
  e.op = op;
  // The row found when the command was parsed names it: a command is looked up once. An
  // event shorter than the row's key (none is) would be named from its own bytes.
  const std::size_t count = length < n ? length : n;
  e.command = row == nullptr || count >= row->key.length ? Mnemonic(row, b, count) : Mnemonic(b, count);
  return e;
}

Step SkipLarge(Emitter& em, std::size_t header, std::uint64_t total) {
  Event& skip = em.skipEvent;
  skip = Event{};
  skip.offset = em.offset;
  skip.op = Op::Dropped;
  skip.command = Mnemonic(em.b, header);
  skip.note = "command of " + std::to_string(total) + " bytes exceeds the limit of " +
              std::to_string(Decoder::kMaxCommandBytes) + " bytes; passed over unread";
  // For GS 8 L the header is 7 bytes, so skip equals the count itself.
  return Step{Step::kSkip, header, total - header};
}

std::string Mnemonic(const std::uint8_t* b, std::size_t n) {
  if (n == 0) return "";
  std::size_t need = 0;
  // The need is dropped: an unfinished key such as "GS (" finds no row and is named from its
  // bytes.
  return Mnemonic(FindCommand(b, n, need), b, n);
}

std::string Mnemonic(const Command* row, const std::uint8_t* b, std::size_t n) {
  if (n == 0) return "";
  // A known command is named by its key, with control characters by their names ("DLE
  // EOT"); an unknown one by the bytes an unknown command spans ("ESC 0x5A").
  if (row == nullptr && !Introduces(b[0])) return b[0] < 0x20 ? Hex(b[0]) : "text";
  const std::size_t length = row != nullptr ? row->key.length : std::min(n, UnknownLength(b[0]));
  std::string name = ControlName(b[0]);
  for (std::size_t i = 1; i < length; ++i) {
    // The "any" letter is data, so a control value there shows in hexadecimal.
    const bool keyByte = row != nullptr && !(row->key.anyLast && i + 1 == length);
    name += ' ';
    name += keyByte ? ControlName(b[i]) : ByteName(b[i]);
  }
  return name;
}

// Needs n of at least 1, because the lookup reads b[0] at once.
Step ParseCommand(const std::uint8_t* b, std::size_t n, std::uint64_t offset, std::vector<Event>& out,
                  Event& skipEvent) {
  std::size_t need = 0;
  const Command* row = FindCommand(b, n, need);
  // Tested before the row, which is null both for an unfinished command and for an unknown one.
  if (need > 0) return Need(need);
  Emitter em{out, offset, b, n, skipEvent, row};
  if (row == nullptr) return ParseUnknown(em);
  switch (row->args) {
    case Args::Fixed:
      return ParseFixed(em, *row);
    case Args::Count16:
    case Args::Count32:
      return ParseCounted(em, *row);
    case Args::Own:
      return row->own(em, *row);
    case Args::Data:
      break;  // only inside a count
  }
  return ParseUnknown(em);
}

}  // namespace vprinter::detail
