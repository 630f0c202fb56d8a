// Commands whose length depends on their own bytes, from the command's first byte.
#include "command_payloads.h"

#include "vprinter/decoder.h"

namespace vprinter::detail {
namespace {

// Bar code data bytes accepted by the NUL-terminated forms (m = 0 to 6).
bool InSymbology(int m, std::uint8_t c) {
  const bool digit = c >= '0' && c <= '9';
  // Lower-case letters are refused for m = 4, while m = 6 takes a to d in either case.
  switch (m) {
    case 0:
    case 1:
    case 2:
    case 3:
    case 5:
      return digit;
    case 4:
      return digit || (c >= 'A' && c <= 'Z') || c == ' ' || c == '$' || c == '%' || c == '*' || c == '+' || c == '-' ||
             c == '.' || c == '/';
    case 6:
      return digit || (c >= 'A' && c <= 'D') || (c >= 'a' && c <= 'd') || c == '$' || c == '+' || c == '-' ||
             c == '.' || c == '/' || c == ':';
    default:
      return false;
  }
}

// Counts data bytes only, without the header or the NUL. ParseBarcode also reads 255 as "no fixed
// length" when it words its note.
std::size_t MaxSymbolLength(int m) {
  switch (m) {
    case 0:
      return 12;  // UPC-A: the symbol ends after 12 digits
    case 1:
      return 12;  // UPC-E: 6, 7, 8, 11 or 12 digits
    case 2:
      return 13;  // EAN-13
    case 3:
      return 8;  // EAN-8
    default:
      return 255;
  }
}

}  // namespace

Step ParseTabStops(Emitter& em, const Command& row) {
  const std::uint8_t* b = em.b;
  const std::size_t n = em.n;
  // Up to 32 ascending stops ended by NUL; a stop not above the previous one ends the
  // list and is processed as data.
  std::size_t i = 2;
  // Starting from 0 lets any stop but NUL come first.
  int last = 0;
  for (;;) {
    // The length is not known ahead, so one more byte is asked for at a time; after 32 stops none
    // is needed.
    if (i - 2 < 32 && i >= n) return Need(i + 1);
    const bool full = i - 2 == 32;
    if (!full && b[i] == 0) {
      em.emit(row.op, i + 1).data.assign(b + 2, b + i);
      return Done(i + 1);
    }
    // full is tested before b[i], which may not have arrived yet. For stops 8, 16, 12 the event
    // ends at i = 4 with 8 and 16 as its data, and the 12 is left to be decoded next.
    if (full || b[i] <= last) {
      Event& e = em.emit(row.op, i);
      e.data.assign(b + 2, b + i);
      e.note = full ? "32 stops: list ended" : "a stop not above the previous one ended the list";
      return Done(i);
    }
    last = b[i];
    ++i;
  }
}

Step ParseBitImage(Emitter& em, const Command& row) {
  const std::uint8_t* b = em.b;
  const std::size_t n = em.n;
  if (n < 5) return Need(5);
  // 8-dot single and double density (0, 1) and 24-dot (32, 33); the others differ from
  // printer to printer.
  const int m = b[2];
  // Without a valid mode the size of the data is unknown, so only the three bytes read so far are
  // dropped.
  if (m != 0 && m != 1 && m != 32 && m != 33) {
    em.emit(Op::Dropped, 3).note = "bit image mode m=" + std::to_string(m) + " not valid";
    return Done(3);
  }
  const unsigned columns = Le16(b + 3);
  // A column takes three bytes in the 24-dot modes and one in the 8-dot modes: 100 columns make
  // 305 bytes with m = 33 and 105 with m = 0.
  const std::size_t total = 5 + std::size_t{columns} * (m >= 32 ? 3u : 1u);
  if (n < total) return Need(total);
  Event& e = em.emit(row.op, total, m);
  e.p[1] = static_cast<int>(columns);
  e.data.assign(b + 5, b + total);
  return Done(total);
}

Step ParseUserCharacters(Emitter& em, const Command& row) {
  const std::uint8_t* b = em.b;
  const std::size_t n = em.n;
  if (n < 5) return Need(5);
  const int y = b[2], c1 = b[3], c2 = b[4];
  if (y < 1 || y > 3 || c1 < 32 || c2 > 126 || c1 > c2) {
    em.emit(Op::Dropped, 5).note = "user-defined characters: parameters out of range";
    return Done(5);
  }
  std::size_t i = 5;
  for (int ch = c1; ch <= c2; ++ch) {
    // Each character starts with its own width byte, which must be there before it can be read.
    // With y = 3 and a width of 12, the character takes 1 + 36 bytes.
    if (i >= n) return Need(i + 1);
    i += 1 + std::size_t(y) * b[i];
  }
  // The loop can step past the end on the last character's dots, so the full length is checked
  // once more.
  if (n < i) return Need(i);
  em.emit(row.op, i).note = row.note;
  return Done(i);
}

// This form has no mode byte: the command's second byte goes into p[0], and p[2] = 1 makes Cut
// report a partial cut. The caller must already have two bytes.
Step ParsePartialCut(Emitter& em, const Command& row) {
  Event& e = em.emit(row.op, 2, em.b[1]);
  e.p[2] = 1;
  return Done(2);
}

Step ParseBarcode(Emitter& em, const Command& row) {
  const std::uint8_t* b = em.b;
  const std::size_t n = em.n;
  if (n < 3) return Need(3);
  const int m = b[2];
  if (m <= 6) {
    const std::size_t maxLength = MaxSymbolLength(m);
    std::size_t i = 3;
    for (;;) {
      // Tested before the next byte is read, so a full symbol does not wait for more input: EAN-13
      // ends at i = 16, and a NUL after it is not part of the command.
      if (i - 3 == maxLength) {
        Event& e = em.emit(row.op, i, m);
        e.data.assign(b + 3, b + i);
        e.note = maxLength == 255 ? "ended after 255 data bytes" : "ended at the fixed length";
        return Done(i);
      }
      if (i >= n) return Need(i + 1);
      const std::uint8_t c = b[i];
      if (c == 0) {
        Event& e = em.emit(row.op, i + 1, m);
        e.data.assign(b + 3, b + i);
        e.note = "ended by NUL";
        return Done(i + 1);
      }
      // The byte that ended the data is not consumed; the event's length stops just before it.
      if (!InSymbology(m, c)) {
        Event& e = em.emit(row.op, i, m);
        e.data.assign(b + 3, b + i);
        e.note = "ended by " + Hex(c) + ", outside the symbology, which is processed as data";
        return Done(i);
      }
      ++i;
    }
  }
  if (m < 65) {
    em.emit(Op::Unknown, 3, m).note =
        "unknown symbology m=" + std::to_string(m) + "; the bytes that follow are processed as data";
    return Done(3);
  }
  if (n < 4) return Need(4);
  // From m = 65 on, a count byte replaces the terminator, so NUL may be part of the data and the
  // symbology is not checked here. p[1] = 1 marks this form; a count of 10 makes 14 bytes.
  const std::size_t count = b[3];
  if (n < 4 + count) return Need(4 + count);
  Event& e = em.emit(row.op, 4 + count, m);
  e.p[1] = 1;
  e.data.assign(b + 4, b + 4 + count);
  return Done(4 + count);
}

// Both ParseCut, to know whether a feed byte follows, and Cut, to know whether to feed, ask this,
// so parsing and drawing agree on the modes.
bool CutFeedsFirst(int m) { return m == 65 || m == 66 || m == 97 || m == 98 || m == 103 || m == 104; }

Step ParseCut(Emitter& em, const Command& row) {
  const std::uint8_t* b = em.b;
  const std::size_t n = em.n;
  if (n < 3) return Need(3);
  // 0 and 1 (or '0' and '1') cut where the paper stands; 65, 97 and 103 (full) and 66,
  // 98 and 104 (partial) feed by n dots to the cutter first.
  const int m = b[2];
  if (m == 0 || m == 1 || m == 48 || m == 49) {
    Event& e = em.emit(row.op, 3, m);
    // The low bit tells the cuts apart: 0 and 48 are full, 1 and 49 partial.
    e.p[2] = m & 1;
    return Done(3);
  }
  if (CutFeedsFirst(m)) {
    if (n < 4) return Need(4);
    Event& e = em.emit(row.op, 4, m);
    e.p[1] = b[3];
    e.p[2] = (m == 66 || m == 98 || m == 104) ? 1 : 0;
    return Done(4);
  }
  em.emit(Op::Dropped, 3, m).note = "cut mode m=" + std::to_string(m) + " not valid";
  return Done(3);
}

Step ParseRasterImage(Emitter& em, const Command& row) {
  const std::uint8_t* b = em.b;
  const std::size_t n = em.n;
  if (n < 8) return Need(8);
  const int m = b[3];
  const unsigned xBytes = Le16(b + 4), y = Le16(b + 6);
  const std::uint64_t total = 8 + std::uint64_t{xBytes} * y;
  // Tested before asking for the rest, so an oversized image is never waited for as a whole. A
  // 72-byte row and 100 rows make 7208 bytes.
  if (total > Decoder::kMaxCommandBytes) return SkipLarge(em, 8, total);
  if (n < total) return Need(static_cast<std::size_t>(total));
  const std::size_t size = static_cast<std::size_t>(total);
  // A refused image is still consumed whole, so its dots are not taken for text or commands.
  if (!row.range.contains(m) || xBytes == 0 || y == 0) {
    em.emit(Op::Dropped, size, m).note = "raster bit image: mode or size out of range";
    return Done(size);
  }
  Event& e = em.emit(row.op, size, row.range.value(m));
  e.p[1] = static_cast<int>(xBytes);
  e.p[2] = static_cast<int>(y);
  e.data.assign(b + 8, b + size);
  return Done(size);
}

Step ParseDownloadImage(Emitter& em, const Command& row) {
  const std::uint8_t* b = em.b;
  const std::size_t n = em.n;
  if (n < 4) return Need(4);
  const int x = b[2], y = b[3];
  // x counts groups of eight columns and y the bytes in each column: x = 10 and y = 4 make 4 + 320
  // bytes.
  const std::size_t total = 4 + std::size_t(x) * std::size_t(y) * 8u;
  if (n < total) return Need(total);
  if (x == 0 || y == 0 || y > 48) {
    em.emit(Op::Dropped, total).note = "downloaded bit image: size " + std::to_string(x) + "x" + std::to_string(y) +
                                       " out of range (x 1 to 255, y 1 to 48)";
    return Done(total);
  }
  Event& e = em.emit(row.op, total, x);
  e.p[1] = y;
  e.data.assign(b + 4, b + total);
  return Done(total);
}

Step ParseRealTimeRequest(Emitter& em, const Command& row) {
  if (em.n < 3) return Need(3);
  Event& e = em.emit(row.op, 3, em.b[1]);
  e.p[1] = em.b[2];
  e.note = row.note;
  return Done(3);
}

Step ParseRealTimeCommand(Emitter& em, const Command& row) {
  const std::uint8_t* b = em.b;
  const std::size_t n = em.n;
  if (n < 3) return Need(3);
  std::size_t total = 3;
  // The function byte alone fixes the command's length, and an unknown function takes just the
  // three bytes read.
  switch (b[2]) {
    case 1:
    case 2:
      total = 5;
      break;
    case 7:
      total = 4;
      break;
    case 8:
      total = 10;
      break;
    default:
      break;
  }
  if (n < total) return Need(total);
  Event& e = em.emit(row.op, total, b[1]);
  e.p[1] = b[2];
  // Each known function sets a length above 3, so 3 here means the default case.
  e.note = total == 3 ? "unknown real-time function" : "real-time command not modelled";
  return Done(total);
}

}  // namespace vprinter::detail
