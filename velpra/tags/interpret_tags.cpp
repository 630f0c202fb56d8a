#include "velpra/tags/interpret_tags.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "velpra/commands/commands.h"
#include "velpra/tags/tag_table.h"

namespace velpra {
namespace {

// The state of one text. Contents are never copied while the text is scanned: only where
// they start is kept, and a content is taken from the text when its closing tag comes.
struct Scan {
  std::string_view text;
  // The output area is sized ahead and filled through `used`; it grows by doubling when a
  // text needs more, and is cut to what was written at the end.
  std::vector<uint8_t>& out;
  size_t used = 0;
  size_t position = 0;
  uint8_t printMode = 0;
  bool suppress = false;
  size_t symbolStart = 0;
  size_t qrDataMark = 0;  // 0: the QR data is not cut yet; else where the cut data ended
  std::string_view symbolData = {};
  size_t keyStart = 0;
  size_t pathStart = 0;
  size_t spacingStart = 0;
  size_t moduleSizeStart = 0;
  size_t correctionStart = 0;
  std::string_view moduleSize = {};  // kept for every later QR Code symbol of the text
  std::string_view correction = {};

  void Room(size_t more) {
    if (out.size() - used < more) out.resize(std::max(out.size() * 2, used + more));
  }
  void Append(const void* bytes, size_t count) {
    if (count == 0) return;
    Room(count);
    std::memcpy(out.data() + used, bytes, count);
    used += count;
  }
  void Append(std::string_view bytes) { Append(bytes.data(), bytes.size()); }
  void Append(std::initializer_list<uint8_t> bytes) { Append(bytes.begin(), bytes.size()); }
  void Byte(uint8_t b) {
    Room(1);
    out[used++] = b;
  }

  // The text between a start position and the `<` of a closing tag.
  std::string_view Content(size_t start, size_t closingTagStart) const {
    if (start >= closingTagStart) return {};
    return text.substr(start, closingTagStart - start);
  }
};

// A decimal number as the C library's atoi reads it (leading white space, a sign, digits),
// kept to its low 8 bits. Digits beyond the range of int wrap instead of being undefined,
// so both builds read every text alike.
uint8_t LowByteOfNumber(std::string_view s) {
  size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || (s[i] >= '\t' && s[i] <= '\r'))) ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  uint32_t value = 0;
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) value = value * 10u + static_cast<uint32_t>(s[i] - '0');
  if (negative) value = 0u - value;
  return static_cast<uint8_t>(value & 0xFFu);
}

void CutQrData(Scan& s, size_t tagStart) {
  if (s.qrDataMark != 0) return;
  s.symbolData = s.Content(s.symbolStart, tagStart);
  s.qrDataMark = tagStart;
}

void CloseBarcode(Scan& s, const TagRow& row, size_t tagStart) {
  s.suppress = false;
  const std::string_view data = s.Content(s.symbolStart, tagStart);
  s.symbolStart = 0;
  s.qrDataMark = 0;
  if (data.size() > (row.counted ? kMaxCountedData : kMaxSymbolData)) return;
  s.Append({0x1D, 0x6B, row.set});
  if (row.counted) s.Append({static_cast<uint8_t>(data.size())});
  s.Append(data);
  s.Append({0x0A});
}

void CloseQrCode(Scan& s, size_t tagStart) {
  CutQrData(s, tagStart);
  const std::string_view data = s.symbolData;
  s.suppress = false;
  // Each QR Code element takes its own data, even after one whose data was empty.
  s.qrDataMark = 0;
  s.symbolStart = 0;
  if (data.size() > kMaxSymbolData) return;
  s.Append({0x1D, 0x28, 0x6B, 0x04, 0x00, 0x31, 0x41, 0x32, 0x00});
  if (!s.moduleSize.empty()) s.Append({0x1D, 0x28, 0x6B, 0x03, 0x00, 0x31, 0x43, LowByteOfNumber(s.moduleSize)});
  if (!s.correction.empty()) {
    const std::string_view c = s.correction;
    const uint8_t level = c == "L" ? 0x30 : c == "M" ? 0x31 : c == "Q" ? 0x32 : 0x33;
    s.Append({0x1D, 0x28, 0x6B, 0x03, 0x00, 0x31, 0x45, level});
  }
  if (data.empty()) return;
  const size_t count = data.size() + 3;
  s.Append({0x1D, 0x28, 0x6B, static_cast<uint8_t>(count & 0xFF), static_cast<uint8_t>(count >> 8), 0x31, 0x50, 0x30});
  s.Append(data);
  s.Append({0x1D, 0x28, 0x6B, 0x03, 0x00, 0x31, 0x51, 0x30, 0x0C, 0x0C});
}

void SetOption(std::string_view& option, size_t& start, const Scan& s, size_t tagStart) {
  const std::string_view value = s.Content(start, tagStart);
  if (value.size() <= kMaxOptionText) option = value;
  start = 0;
}

void Carry(Scan& s, const TagRow& row, size_t tagStart) {
  switch (row.action) {
    case TagAction::Inert:
      break;
    case TagAction::Bytes:
      s.Append(row.bytes);
      break;
    case TagAction::PrintMode:
      s.printMode = static_cast<uint8_t>((s.printMode & row.keep) | row.set);
      s.Append({0x1B, 0x21, s.printMode});
      break;
    case TagAction::EndAlignment:
      // ESC a takes effect at the start of a line, so the line end goes first.
      if (s.position < s.text.size() && s.text[s.position] == '\n') {
        s.Append({0x0A});
        ++s.position;
      }
      s.Append(row.bytes);
      break;
    case TagAction::SymbolOpen:
      s.symbolStart = s.position;
      s.Append(row.bytes);
      s.suppress = true;
      break;
    case TagAction::Suppress:
      s.suppress = true;
      break;
    case TagAction::BarcodeClose:
      CloseBarcode(s, row, tagStart);
      break;
    case TagAction::DropClose:
      s.suppress = false;
      break;
    case TagAction::QrOpen:
      s.symbolStart = s.position;
      s.suppress = true;
      break;
    case TagAction::QrClose:
      CloseQrCode(s, tagStart);
      break;
    case TagAction::ModuleSizeOpen:
      s.moduleSizeStart = s.position;
      CutQrData(s, tagStart);
      break;
    case TagAction::ModuleSizeClose:
      SetOption(s.moduleSize, s.moduleSizeStart, s, tagStart);
      break;
    case TagAction::CorrectionOpen:
      s.correctionStart = s.position;
      CutQrData(s, tagStart);
      break;
    case TagAction::CorrectionClose:
      SetOption(s.correction, s.correctionStart, s, tagStart);
      break;
    case TagAction::ContentOpen:
      if (row.content == Content::Key) s.keyStart = s.position;
      if (row.content == Content::Path) s.pathStart = s.position;
      if (row.content == Content::Spacing) s.spacingStart = s.position;
      s.suppress = true;
      break;
    case TagAction::StoredImageClose: {
      s.suppress = false;
      const std::string_view key = s.Content(s.keyStart, tagStart);
      uint8_t kc1 = 32, kc2 = 32;
      if (key.size() == 5) {
        kc1 = LowByteOfNumber(key.substr(0, 3));
        kc2 = LowByteOfNumber(key.substr(3, 2));
        s.keyStart = 0;
      }
      s.Append({0x1D, 0x28, 0x4C, 0x06, 0x00, 0x30, 0x45, kc1, kc2, 0x01, 0x01});
      break;
    }
    case TagAction::FileImageClose: {
      s.suppress = false;
      const std::string_view path = s.Content(s.pathStart, tagStart);
      s.pathStart = 0;
      if (!path.empty() && path.size() <= kMaxImagePath) {
        s.out.resize(s.used);
        AppendBmpFileCommands(std::string(path).c_str(), s.out);
        s.used = s.out.size();
      }
      break;
    }
    case TagAction::LineSpacingClose: {
      s.suppress = false;
      const std::string_view value = s.Content(s.spacingStart, tagStart);
      s.spacingStart = 0;
      if (value.size() <= kMaxOptionText) s.Append({0x1B, 0x33, LowByteOfNumber(value)});
      break;
    }
  }
}

}  // namespace

void InterpretTags(std::string_view text, std::vector<uint8_t>& out) {
  const size_t end = text.find('\0');
  if (end != std::string_view::npos) text = text.substr(0, end);

  Scan s{text, out};
  s.used = out.size();
  out.resize(s.used + std::max(kInitialOutputSize, text.size() + text.size() / 4));
  const char* const base = text.data();
  const size_t size = text.size();
  while (s.position < size) {
    // Characters up to the next `<` go out in one piece.
    const void* lt = std::memchr(base + s.position, '<', size - s.position);
    const size_t tagStart = lt ? static_cast<size_t>(static_cast<const char*>(lt) - base) : size;
    if (!s.suppress) s.Append(base + s.position, tagStart - s.position);
    s.position = tagStart;
    if (tagStart == size) break;

    // A tag ends at the first `>` within its 32 characters. A `<` without one is no tag:
    // it is an ordinary character, and the scan goes on right after it.
    const size_t limit = tagStart + std::min(kMaxTagLength, size - tagStart);
    size_t gt = tagStart + 1;
    while (gt < limit && base[gt] != '>') ++gt;
    if (gt == limit) {
      if (!s.suppress) s.Byte('<');
      ++s.position;
      continue;
    }
    s.position = gt + 1;
    if (const TagRow* row = FindTag(text.substr(tagStart, s.position - tagStart))) Carry(s, *row, tagStart);
  }
  out.resize(s.used);
}

}  // namespace velpra
