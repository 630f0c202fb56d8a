#include "velpra/log/hex_dump.h"

#include <cstdio>

#include "velpra/log/log_channel.h"

namespace velpra {
namespace {

constexpr int kRow = 16;

// Every byte of the traffic passes through here when logging is on, so a row is composed
// in a local buffer by table instead of one formatted print per byte.
void AppendRow(std::string& out, const uint8_t* row, int rowBytes, long offset) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  char cell[32];
  std::snprintf(cell, sizeof cell, "\t%3.3ld: ", offset);
  out += cell;
  char line[kRow * 4 + 1];
  char* p = line;
  for (int i = 0; i < kRow; ++i) {
    if (i < rowBytes) {
      *p++ = kHex[row[i] >> 4];
      *p++ = kHex[row[i] & 0x0F];
    } else {
      *p++ = ' ';
      *p++ = ' ';
    }
    *p++ = ' ';
  }
  *p++ = ' ';
  for (int i = 0; i < rowBytes; ++i) *p++ = (row[i] >= 0x20 && row[i] <= 0x7E) ? static_cast<char>(row[i]) : '.';
  out.append(line, static_cast<size_t>(p - line));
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
