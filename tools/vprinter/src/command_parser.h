// Parsing of one command from the start of a byte run (used by the incremental decoder).
// Which commands exist and how their bytes are laid out is the command table's; this is
// the engine that reads the layouts and emits the events.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "vprinter/event.h"

namespace vprinter::detail {

struct Step {
  enum Kind { kNeed, kDone, kSkip };
  Kind kind = kDone;
  std::size_t size = 0;    // kNeed: bytes needed at least; kDone: bytes used; kSkip: header bytes used
  std::uint64_t skip = 0;  // kSkip: payload bytes to pass over without storing them
};

inline Step Need(std::size_t size) { return Step{Step::kNeed, size, 0}; }
inline Step Done(std::size_t size) { return Step{Step::kDone, size, 0}; }

struct Command;

// Appends the events of the command at b[0..n), named from its first bytes.
struct Emitter {
  std::vector<Event>& out;
  std::uint64_t offset;
  const std::uint8_t* b;
  std::size_t n;
  Event& skipEvent;
  const Command* row = nullptr;  // the row ParseCommand found for b, null when none names it

  Event& emit(Op op, std::size_t length);
  Event& emit(Op op, std::size_t length, int p0) {
    Event& e = emit(op, length);
    e.p[0] = p0;
    return e;
  }
};

// A command whose payload is too large to keep: pass over it and report it as dropped.
Step SkipLarge(Emitter& em, std::size_t header, std::uint64_t total);

// Parses the command that starts with the control byte b[0] (below 0x20) from the n bytes
// available. On kDone it appends the command's events to `out`; on kSkip it fills
// `skipEvent` (offset, command, note) for the caller to report once the payload has passed;
// on kNeed it appends nothing.
Step ParseCommand(const std::uint8_t* b, std::size_t n, std::uint64_t offset, std::vector<Event>& out,
                  Event& skipEvent);

// "GS ( k", "ESC 0x5A", "DLE EOT": the name of the command starting at b.
std::string Mnemonic(const std::uint8_t* b, std::size_t n);
// The same, from the row found for b[0..n) (null when none names it) without a lookup.
std::string Mnemonic(const Command* row, const std::uint8_t* b, std::size_t n);

// "0x1B": a byte in hexadecimal, as notes and names show it.
std::string Hex(unsigned value);

unsigned Le16(const std::uint8_t* b);

}  // namespace vprinter::detail
