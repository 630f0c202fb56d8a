/*
 * Reads the text in one pass, with a pointer that the part reader advances past each number. Range
 * checks wait until the parts are counted, because the count decides how many bits the last one
 * may fill.
 */
#include "velpra/transport/ipv4_address.h"

namespace velpra {
namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// Gives -1 both for a non-digit and for a digit too large for the base, so either one ends a part.
int DigitValue(char c, uint32_t base) {
  int v = -1;
  if (c >= '0' && c <= '9')
    v = c - '0';
  else if (c >= 'a' && c <= 'f')
    v = c - 'a' + 10;
  else if (c >= 'A' && c <= 'F')
    v = c - 'A' + 10;
  return v >= 0 && static_cast<uint32_t>(v) < base ? v : -1;
}

// Reads one part at `p`; false when it has no digit or does not fit 32 bits.
bool ReadPart(const char*& p, uint32_t& value) {
  uint32_t base = 10;
  if (*p == '0') {
    // The zero is not skipped, so a lone "0" still has a digit to read.
    base = 8;
    if (p[1] == 'x' || p[1] == 'X') {
      base = 16;
      p += 2;
      if (DigitValue(*p, 16) < 0) return false;
    }
  }
  if (DigitValue(*p, base) < 0) return false;
  uint64_t v = 0;
  for (int d; (d = DigitValue(*p, base)) >= 0; ++p) {
    v = v * base + static_cast<uint32_t>(d);
    // Checked at each digit, so the 64-bit value cannot overflow however long the part is.
    if (v > 0xFFFFFFFFu) return false;
  }
  // "09" is not an octal number.
  if (base == 8 && *p >= '8' && *p <= '9') return false;
  value = static_cast<uint32_t>(v);
  return true;
}

}  // namespace

bool ParseIpv4Address(const char* text, uint32_t& address) {
  if (text == nullptr) return false;
  uint32_t parts[4] = {};
  int count = 0;
  const char* p = text;
  for (;;) {
    // Stops a fifth part before it is stored beyond the array.
    if (count == 4) return false;
    if (!ReadPart(p, parts[count])) return false;
    ++count;
    if (*p != '.') break;
    ++p;
  }
  if (*p != '\0' && !IsSpace(*p)) return false;
  uint32_t value = 0;
  switch (count) {
    case 1:
      value = parts[0];
      break;
    case 2:
      if (parts[0] > 0xFF || parts[1] > 0xFFFFFF) return false;
      value = parts[0] << 24 | parts[1];
      break;
    case 3:
      if (parts[0] > 0xFF || parts[1] > 0xFF || parts[2] > 0xFFFF) return false;
      // "10.1.258" gives 0x0A010102, which is 10.1.1.2.
      value = parts[0] << 24 | parts[1] << 16 | parts[2];
      break;
    default:
      if (parts[0] > 0xFF || parts[1] > 0xFF || parts[2] > 0xFF || parts[3] > 0xFF) return false;
      value = parts[0] << 24 | parts[1] << 16 | parts[2] << 8 | parts[3];
      break;
  }
  // Written only on success; a failure leaves the caller's value untouched.
  address = value;
  return true;
}

}  // namespace velpra
