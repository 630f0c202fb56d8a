// The hex dump of a byte run as the log shows it: rows of 16 cells after a TAB and the
// offset, then a column of printable characters.
#pragma once
#include <cstdint>
#include <string>

namespace velpra {

// Appends the dump of `count` bytes (rows joined by "\n", no final line break) to `out`.
// A count of zero or less gives one row of empty cells. Counts above kHexDumpMaxBytes are
// shown up to that many bytes, followed by a row that says how many were left out.
void AppendHexDump(std::string& out, const uint8_t* bytes, int32_t count);

}  // namespace velpra
