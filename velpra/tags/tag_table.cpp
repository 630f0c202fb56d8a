#include "velpra/tags/tag_table.h"

#include <array>

namespace velpra {
namespace {

using namespace std::string_view_literals;

constexpr auto kGsW3 = "\x1D\x77\x03"sv;  // module width 3, sent by most bar code opening tags

constexpr TagRow Mode(std::string_view text, uint8_t keep, uint8_t set) {
  return TagRow{text, TagAction::PrintMode, {}, keep, set};
}
constexpr TagRow Plain(std::string_view text, TagAction action, std::string_view bytes = {}) {
  return TagRow{text, action, bytes};
}
constexpr TagRow Barcode(std::string_view text, uint8_t symbol, bool counted) {
  return TagRow{text, TagAction::BarcodeClose, {}, 0xFF, symbol, counted};
}
constexpr TagRow Opens(std::string_view text, Content content) {
  return TagRow{text, TagAction::ContentOpen, {}, 0xFF, 0, false, content};
}

constexpr TagRow kRows[] = {
    // Print attributes: every one sends ESC ! with the new print mode.
    Mode("<b>", 0xFF, 0x08),
    Mode("<s>", 0xFF, 0x80),
    Mode("<e>", 0xFF, 0x20),
    Mode("<c>", 0xFF, 0x01),
    Mode("<da>", 0xFF, 0x10),
    Mode("<xl>", 0xFF, 0x30),
    Mode("<n>", 0xFF, 0x00),
    Mode("</n>", 0x01, 0x00),
    Mode("</b>", 0x00, 0x00),
    Mode("</s>", 0x00, 0x00),
    Mode("</e>", 0x00, 0x00),
    Mode("</c>", 0x00, 0x00),
    Mode("</da>", 0x00, 0x00),
    Mode("</xl>", 0x00, 0x00),

    // Layout and device actions.
    Plain("<ad>", TagAction::Bytes, "\x1B\x61\x02"sv),
    Plain("<ce>", TagAction::Bytes, "\x1B\x61\x01"sv),
    Plain("</ad>", TagAction::EndAlignment, "\x1B\x61\x00"sv),
    Plain("</ce>", TagAction::EndAlignment, "\x1B\x61\x00"sv),
    Plain("<l>", TagAction::Bytes, "\x0A"sv),
    Plain("<g>", TagAction::Bytes, "\x1B\x70\x00\x19\xFA\x1B\x70\x01\x19\xFA"sv),
    Plain("<gui>", TagAction::Bytes, "\x1D\x56\x41\x00"sv),

    // Content elements with a parameter.
    Opens("<cespl>", Content::Spacing),
    Plain("</cespl>", TagAction::LineSpacingClose),
    Opens("<bmp>", Content::Key),
    Plain("</bmp>", TagAction::StoredImageClose),
    Opens("<ibmp>", Content::Path),
    Plain("</ibmp>", TagAction::FileImageClose),

    // One-dimensional bar codes.
    Plain("<upc-a>", TagAction::SymbolOpen, kGsW3),
    Barcode("</upc-a>", 0x00, false),
    Plain("<ean13>", TagAction::SymbolOpen, kGsW3),
    Barcode("</ean13>", 0x02, false),
    Plain("<ean8>", TagAction::SymbolOpen, kGsW3),
    Barcode("</ean8>", 0x03, false),
    Plain("<code39>", TagAction::SymbolOpen, kGsW3),
    Barcode("</code39>", 0x04, false),
    Plain("<code93>", TagAction::SymbolOpen, kGsW3),
    Barcode("</code93>", 0x48, true),
    Plain("<codabar>", TagAction::SymbolOpen, kGsW3),
    Barcode("</codabar>", 0x47, true),
    Plain("<i2of5>", TagAction::SymbolOpen, kGsW3),
    Barcode("</i2of5>", 0x46, true),
    // Standard 2 of 5 has no command of its own: it prints as interleaved 2 of 5.
    Plain("<s2of5>", TagAction::SymbolOpen, kGsW3),
    Barcode("</s2of5>", 0x46, true),
    // Accepted, but the printer is sent no symbol: the data is dropped.
    Plain("<code128>", TagAction::SymbolOpen, kGsW3),
    Plain("</code128>", TagAction::DropClose),
    Plain("<pdf>", TagAction::SymbolOpen, kGsW3),
    Plain("</pdf>", TagAction::DropClose),
    Plain("<msi>", TagAction::Suppress),
    Plain("</msi>", TagAction::DropClose),
    Plain("<code11>", TagAction::Suppress),
    Plain("</code11>", TagAction::DropClose),

    // QR Code and its options.
    Plain("<qrcode>", TagAction::QrOpen),
    Plain("</qrcode>", TagAction::QrClose),
    Plain("<lmodulo>", TagAction::ModuleSizeOpen),
    Plain("</lmodulo>", TagAction::ModuleSizeClose),
    Plain("<correcao>", TagAction::CorrectionOpen),
    Plain("</correcao>", TagAction::CorrectionClose),

    // Inert: accepted without effect.
    Plain("<i>", TagAction::Inert),
    Plain("</i>", TagAction::Inert),
    Plain("</l>", TagAction::Inert),
    Plain("<sl>", TagAction::Inert),
    Plain("</sl>", TagAction::Inert),
    Plain("<tc>", TagAction::Inert),
    Plain("</tc>", TagAction::Inert),
    Plain("<dt>", TagAction::Inert),
    Plain("</dt>", TagAction::Inert),
    Plain("<hr>", TagAction::Inert),
    Plain("</hr>", TagAction::Inert),
    Plain("<sp>", TagAction::Inert),
    Plain("</sp>", TagAction::Inert),
    Plain("<tb>", TagAction::Inert),
    Plain("</tb>", TagAction::Inert),
    Plain("<fe>", TagAction::Inert),
    Plain("</fe>", TagAction::Inert),
    Plain("<slm>", TagAction::Inert),
    Plain("</slm>", TagAction::Inert),
    Plain("<dti>", TagAction::Inert),
    Plain("</dti>", TagAction::Inert),
    Plain("<hri>", TagAction::Inert),
    Plain("</hri>", TagAction::Inert),
    Plain("<sn>", TagAction::Inert),
    Plain("</sn>", TagAction::Inert),
    Plain("</g>", TagAction::Inert),
    Plain("<a>", TagAction::Inert),
    Plain("</a>", TagAction::Inert),
    Plain("</gui>", TagAction::Inert),
    Plain("<confgui>", TagAction::Inert),
    Plain("</confgui>", TagAction::Inert),
    Plain("<bm>", TagAction::Inert),
    Plain("</bm>", TagAction::Inert),
    Plain("<mg>", TagAction::Inert),
    Plain("</mg>", TagAction::Inert),
};

constexpr size_t kRowCount = sizeof(kRows) / sizeof(kRows[0]);

// Open addressing over a table with at least twice as many slots as rows. The hash looks
// at the length and three letters only, so a lookup costs a few instructions and usually
// one comparison; every tag of the table is at least three characters long.
constexpr size_t kSlots = 256;
static_assert(kRowCount * 2 <= kSlots, "the tag index needs more slots");

constexpr size_t Hash(std::string_view s) {
  const size_t n = s.size();
  return ((n * 37) ^ (static_cast<uint8_t>(s[1]) * 31u) ^ (static_cast<uint8_t>(s[2]) * 7u) ^
          (static_cast<uint8_t>(s[n - 2]) * 3u)) %
         kSlots;
}

struct Index {
  std::array<int16_t, kSlots> slot{};
  constexpr Index() {
    for (auto& s : slot) s = -1;
    for (size_t row = 0; row < kRowCount; ++row) {
      size_t i = Hash(kRows[row].text);
      while (slot[i] >= 0) i = (i + 1) % kSlots;
      slot[i] = static_cast<int16_t>(row);
    }
  }
};

constexpr Index kIndex;

}  // namespace

const TagRow* FindTag(std::string_view tag) {
  if (tag.size() < 3) return nullptr;
  for (size_t i = Hash(tag);; i = (i + 1) % kSlots) {
    const int16_t row = kIndex.slot[i];
    if (row < 0) return nullptr;
    if (kRows[row].text == tag) return &kRows[row];
  }
}

TagTable AllTags() { return TagTable{kRows, kRowCount}; }

}  // namespace velpra
