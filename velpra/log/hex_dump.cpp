#include "velpra/log/hex_dump.h"

#include <cstdio>

#include "velpra/log/log_channel.h"

namespace velpra {
namespace {

constexpr int kRow = 16;

void AppendRow(std::string& out, const uint8_t* row, int rowBytes, long offset) {
  char cell[32];
  std::snprintf(cell, sizeof cell, "\t%3.3ld: ", offset);
  out += cell;
  for (int i = 0; i < kRow; ++i) {
    if (i < rowBytes) {
      std::snprintf(cell, sizeof cell, "%2.2X ", row[i]);
      out += cell;
    } else {
      out += "   ";
    }
  }
  out += ' ';
  for (int i = 0; i < rowBytes; ++i) {
    out += (row[i] >= 0x20 && row[i] <= 0x7E) ? static_cast<char>(row[i]) : '.';
  }
}

}  // namespace

void AppendHexDump(std::string& out, const uint8_t* bytes, int32_t count) {
  if (count <= 0 || bytes == nullptr) {
    AppendRow(out, nullptr, 0, 0);
    return;
  }
  const int32_t shown = count > kHexDumpMaxBytes ? kHexDumpMaxBytes : count;
  out.reserve(out.size() + static_cast<size_t>(shown / kRow + 1) * 76 + 64);
  for (int32_t offset = 0; offset < shown; offset += kRow) {
    if (offset > 0) out += '\n';
    const int32_t left = shown - offset;
    AppendRow(out, bytes + offset, left < kRow ? static_cast<int>(left) : kRow, offset);
  }
  if (shown < count) {
    char note[64];
    std::snprintf(note, sizeof note, "\n\t... %ld more bytes not shown", static_cast<long>(count - shown));
    out += note;
  }
}

}  // namespace velpra
