// Parsing of one command from the start of a byte run (used by the incremental decoder).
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
    std::size_t size = 0;     // kNeed: bytes needed at least; kDone: bytes used; kSkip: header bytes used
    std::uint64_t skip = 0;   // kSkip: payload bytes to pass over without storing them
};

// Parses the command that starts with the control byte b[0] (below 0x20) from the n bytes
// available. On kDone it appends the command's events to `out`; on kSkip it fills
// `skipEvent` (offset, command, note) for the caller to report once the payload has passed;
// on kNeed it appends nothing.
Step ParseCommand(const std::uint8_t* b, std::size_t n, std::uint64_t offset,
                  std::vector<Event>& out, Event& skipEvent);

// "GS ( k", "ESC 0x5A", "DLE EOT": the name of the command starting at b.
std::string Mnemonic(const std::uint8_t* b, std::size_t n);

}  // namespace vprinter::detail
