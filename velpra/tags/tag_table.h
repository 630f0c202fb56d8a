// The vocabulary of the tag markup of ImprimeTextoTag: one row per tag, its text, the bytes
// it puts into the output where it stands and the action the interpreter carries out.
#pragma once
#include <cstdint>
#include <string_view>

namespace velpra {

enum class TagAction : uint8_t {
  Inert,           // accepted, no effect (the same as a tag that matches nothing)
  Bytes,           // only the row's bytes
  PrintMode,       // ESC ! with M = (M AND keep) OR set
  EndAlignment,    // an LF right after the tag moves in front of the row's bytes (ESC a 0)
  SymbolOpen,      // the row's bytes (GS w 3), symbol start, suppress
  Suppress,        // suppress only: the opening tags of symbols the printer is not sent
  BarcodeClose,    // GS k: the row's symbol byte, the data, LF
  DropClose,       // clears the suppress flag; the data is dropped
  QrOpen,          // symbol start, suppress
  QrClose,         // the QR Code commands
  ModuleSizeOpen,  // cuts the QR data if not cut yet
  ModuleSizeClose,
  CorrectionOpen,  // cuts the QR data if not cut yet
  CorrectionClose,
  ContentOpen,  // <bmp>, <ibmp>, <cespl>: remembers where the content starts, suppress
  StoredImageClose,
  FileImageClose,
  LineSpacingClose,
};

// Which content an opening tag starts and its closing tag ends.
enum class Content : uint8_t { None, Key, Path, Spacing };

struct TagRow {
  std::string_view text;  // the whole tag, brackets included, matched byte for byte
  TagAction action;
  std::string_view bytes;  // appended where the tag stands (after the LF of EndAlignment)
  uint8_t keep = 0xFF;     // PrintMode: the bits of M that stay
  uint8_t set = 0;         // PrintMode: the bits added; BarcodeClose: the GS k symbol byte
  bool counted = false;    // BarcodeClose: GS k m n d1..dn rather than GS k m d1..dk
  Content content = Content::None;
};

// The longest tag the language has room for, brackets included.
constexpr size_t kMaxTagLength = 32;

// The row whose text is exactly `tag`, or null.
const TagRow* FindTag(std::string_view tag);

// Every row, in the order of the reference tables (for documentation and tests).
struct TagTable {
  const TagRow* rows;
  size_t count;
};
TagTable AllTags();

}  // namespace velpra
