#include "command_table.h"

#include <algorithm>
#include <iterator>

#include "command_payloads.h"
#include "command_rows.h"

namespace vprinter::detail {
namespace {

using namespace rows;

constexpr Command kCommands[] = {
    // Single control bytes
    Row(Bytes(kLf), Fixed(0), Op::LineFeed, "line_feed"),
    Row(Bytes(kCr), Fixed(0), Op::CarriageReturn, "carriage_return"),
    Row(Bytes(kFf), Fixed(0), Op::FormFeed, "form_feed").withNote("ignored in standard mode on roll paper"),
    Row(Bytes(kHt), Fixed(0), Op::Tab, "tab"),

    // ESC: characters, lines and paper
    Row(Bytes(kEsc, '@'), Fixed(0), Op::Initialize, "initialize"),
    Row(Bytes(kEsc, 't'), Fixed(1), Op::CodeTable, "code_table").with("n"),
    Row(Bytes(kEsc, 'E'), Fixed(1), Op::Bold, "bold").with("n").flag(&M::bold),
    Row(Bytes(kEsc, 'G'), Fixed(1), Op::DoubleStrike, "double_strike").with("n").flag(&M::doubleStrike),
    Row(Bytes(kEsc, '-'), Fixed(1), Op::Underline, "underline")
        .with("n")
        .valid(Digits(0, 2))
        .sets(&M::underline, "underline"),
    Row(Bytes(kEsc, 'M'), Fixed(1), Op::Font, "font").with("n").valid(Digits(0, 1)).sets(&M::font, "font"),
    Row(Bytes(kEsc, '!'), Fixed(1), Op::PrintMode, "print_mode").with("n"),
    Row(Bytes(kEsc, 'a'), Fixed(1), Op::Align, "align")
        .with("n")
        .valid(Digits(0, 2))
        .sets(&M::align, "alignment")
        .fromNextLine(),
    Row(Bytes(kEsc, '3'), Fixed(1), Op::LineSpacing, "line_spacing").with("n").sets(&M::lineSpacing, "line spacing"),
    Row(Bytes(kEsc, '2'), Fixed(0), Op::DefaultLineSpacing, "default_line_spacing"),
    Row(Bytes(kEsc, 'J'), Fixed(1), Op::FeedDots, "feed_dots").with("n"),
    Row(Bytes(kEsc, 'd'), Fixed(1), Op::FeedLines, "feed_lines").with("n"),
    Row(Bytes(kEsc, 'D'), Own(ParseTabStops), Op::TabStops, "tab_stops"),
    Row(Bytes(kEsc, 'p'), Fixed(3), Op::DrawerPulse, "drawer_pulse").with("m", "t1", "t2").valid(Digits(0, 1)),
    Row(Bytes(kEsc, '*'), Own(ParseBitImage), Op::BitImage, "bit_image").with("m", "columns"),
    Row(Bytes(kEsc, 'i'), Own(ParsePartialCut), Op::Cut, "cut").with("m", "n", "partial"),
    Row(Bytes(kEsc, 'm'), Own(ParsePartialCut), Op::Cut, "cut").with("m", "n", "partial"),
    Row(Bytes(kEsc, '&'), Own(ParseUserCharacters), Op::Ignored, "ignored")
        .withNote("user-defined characters not modelled"),
    Row(AnyAfter(kEsc, '('), Count16(), Op::Ignored, "ignored").withNote("not modelled"),
    Ignored(Bytes(kEsc, ' '), 1),
    Ignored(Bytes(kEsc, 'R'), 1),
    Ignored(Bytes(kEsc, 'V'), 1),
    Ignored(Bytes(kEsc, '{'), 1),
    Ignored(Bytes(kEsc, 'U'), 1),
    Ignored(Bytes(kEsc, '='), 1),
    Ignored(Bytes(kEsc, 'r'), 1),
    Ignored(Bytes(kEsc, '%'), 1),
    Ignored(Bytes(kEsc, 'T'), 1),
    Ignored(Bytes(kEsc, '?'), 1),
    Ignored(Bytes(kEsc, 'u'), 1),
    Ignored(Bytes(kEsc, 'e'), 1),
    Ignored(Bytes(kEsc, 'K'), 1),
    Ignored(Bytes(kEsc, 'k'), 1),
    Ignored(Bytes(kEsc, 'f'), 1),
    Ignored(Bytes(kEsc, '$'), 2),
    Ignored(Bytes(kEsc, '\\'), 2),
    Ignored(Bytes(kEsc, 'c'), 2),
    Ignored(Bytes(kEsc, 'W'), 8),
    Ignored(Bytes(kEsc, 'L'), 0),
    Ignored(Bytes(kEsc, 'S'), 0),
    Ignored(Bytes(kEsc, '<'), 0),
    Ignored(Bytes(kEsc, 'v'), 0),
    Ignored(Bytes(kEsc, 'F'), 0),
    Ignored(Bytes(kEsc, 'O'), 0),

    // GS: sizes, bar codes, symbols, images, cuts
    Row(Bytes(kGs, '!'), Fixed(1), Op::CharSize, "char_size").with("n"),  // each nibble 0 to 7: the renderer checks
    Row(Bytes(kGs, 'B'), Fixed(1), Op::Reverse, "reverse").with("n").flag(&M::reverse),
    Row(Bytes(kGs, 'h'), Fixed(1), Op::BarcodeHeight, "barcode_height")
        .with("n")
        .valid(Between(1, 255))
        .sets(&M::barHeight, "bar code height"),
    Row(Bytes(kGs, 'w'), Fixed(1), Op::BarcodeWidth, "barcode_width")
        .with("n")
        .valid(Between(2, 6))
        .sets(&M::barWidth, "module width"),
    Row(Bytes(kGs, 'H'), Fixed(1), Op::HriPosition, "hri_position")
        .with("n")
        .valid(Digits(0, 3))
        .sets(&M::hriPosition, "HRI position"),
    Row(Bytes(kGs, 'f'), Fixed(1), Op::HriFont, "hri_font").with("n").valid(Digits(0, 1)).sets(&M::hriFont, "HRI font"),
    Row(Bytes(kGs, 'k'), Own(ParseBarcode), Op::Barcode, "barcode").with("m", "counted"),
    Row(Bytes(kGs, 'V'), Own(ParseCut), Op::Cut, "cut").with("m", "n", "partial"),
    Row(Bytes(kGs, '(', 'k'), Count16(SymbolFunctions), Op::Ignored, "ignored"),
    Row(Bytes(kGs, '(', 'L'), Count16(GraphicsFunctions), Op::Ignored, "ignored"),
    Row(AnyAfter(kGs, '('), Count16(), Op::Ignored, "ignored").withNote("not modelled"),
    Row(Bytes(kGs, '8', 'L'), Count32(GraphicsFunctions), Op::Ignored, "ignored"),
    Row(Bytes(kGs, 'v', '0'), Own(ParseRasterImage), Op::RasterImage, "raster_image")
        .with("m", "width_bytes", "height")
        .valid(Digits(0, 3)),
    Row(Bytes(kGs, '*'), Own(ParseDownloadImage), Op::DownloadImageStore, "download_image_store").with("x", "y"),
    Row(Bytes(kGs, '/'), Fixed(1), Op::DownloadImagePrint, "download_image_print").with("m").valid(Digits(0, 3)),
    Ignored(Bytes(kGs, 'a'), 1),
    Ignored(Bytes(kGs, 'b'), 1),
    Ignored(Bytes(kGs, 'T'), 1),
    Ignored(Bytes(kGs, 'r'), 1),
    Ignored(Bytes(kGs, 'I'), 1),
    Ignored(Bytes(kGs, 'j'), 1),
    Ignored(Bytes(kGs, 'J'), 1),
    Ignored(Bytes(kGs, 'L'), 2),
    Ignored(Bytes(kGs, 'W'), 2),
    Ignored(Bytes(kGs, 'P'), 2),
    Ignored(Bytes(kGs, '$'), 2),
    Ignored(Bytes(kGs, '\\'), 2),
    Ignored(Bytes(kGs, '^'), 3),
    Ignored(Bytes(kGs, ':'), 0),

    // FS: recognised, not modelled
    Ignored(Bytes(kFs, '&'), 0),
    Ignored(Bytes(kFs, '.'), 0),
    Ignored(Bytes(kFs, '!'), 1),
    Ignored(Bytes(kFs, '-'), 1),
    Ignored(Bytes(kFs, 'C'), 1),
    Ignored(Bytes(kFs, 'W'), 1),
    Ignored(Bytes(kFs, 'p'), 2),
    Ignored(Bytes(kFs, 'S'), 2),
    Row(AnyAfter(kFs, '('), Count16(), Op::Ignored, "ignored").withNote("not modelled"),

    // DLE: real-time, answered or noted as soon as they arrive
    Row(Bytes(kDle, kEot), Fixed(1), Op::StatusRequest, "status_request").with("n"),
    Row(Bytes(kDle, kEnq), Own(ParseRealTimeRequest), Op::RealTime, "real_time")
        .with("function", "n")
        .withNote("real-time request not modelled"),
    Row(Bytes(kDle, kDc4), Own(ParseRealTimeCommand), Op::RealTime, "real_time").with("function", "n"),

    // GS ( k functions: cn fn (49 QR Code, 48 PDF417)
    Row(Function(kSymbol, 49, 65), Fixed(2), Op::QrModel, "qr_model")
        .with("n1", "n2")
        .valid(Between(49, 50))
        .sets(&M::qrModel, "QR Code model"),
    Row(Function(kSymbol, 49, 67), Fixed(1), Op::QrModuleSize, "qr_module_size")
        .with("n")
        .valid(Between(1, 16))
        .sets(&M::qrModuleSize, "QR Code module size"),
    Row(Function(kSymbol, 49, 69), Fixed(1), Op::QrErrorLevel, "qr_error_level")
        .with("n")
        .valid(Between(48, 51))
        .sets(&M::qrLevel, "QR Code error level"),
    Row(Function(kSymbol, 49, 80), kData, Op::QrStore, "qr_store").with("m").valid(Between(48, 48)),
    Row(Function(kSymbol, 49, 81), Fixed(1), Op::QrPrint, "qr_print").with("m").valid(Between(48, 48)),
    Row(Function(kSymbol, 49, 82), Fixed(0), Op::Ignored, "ignored")
        .withNote("QR Code size request: nothing is sent back"),
    Row(Function(kSymbol, 48, 65), Fixed(1), Op::Pdf417Columns, "pdf417_columns")
        .with("n")
        .valid(Between(0, 30))
        .sets(&M::pdfColumns, "PDF417 columns (this printer takes 0 to 30)"),
    Row(Function(kSymbol, 48, 66), Fixed(1), Op::Pdf417Rows, "pdf417_rows")
        .with("n")
        .valid(ZeroOr(3, 90))
        .sets(&M::pdfRows, "PDF417 rows"),
    Row(Function(kSymbol, 48, 67), Fixed(1), Op::Pdf417ModuleWidth, "pdf417_module_width")
        .with("n")
        .valid(Between(2, 8))
        .sets(&M::pdfModuleWidth, "PDF417 module width"),
    Row(Function(kSymbol, 48, 68), Fixed(1), Op::Pdf417RowHeight, "pdf417_row_height")
        .with("n")
        .valid(Between(2, 8))
        .sets(&M::pdfRowHeight, "PDF417 row height"),
    // m = 48 with levels 48 to 56, or m = 49 with a ratio of 1 to 40: the renderer checks the pair.
    Row(Function(kSymbol, 48, 69), Fixed(2), Op::Pdf417ErrorLevel, "pdf417_error_level").with("m", "n"),
    Row(Function(kSymbol, 48, 70), Fixed(1), Op::Pdf417Options, "pdf417_options").with("m").valid(Digits(0, 1)),
    Row(Function(kSymbol, 48, 80), kData, Op::Pdf417Store, "pdf417_store").with("m").valid(Between(48, 48)),
    Row(Function(kSymbol, 48, 81), Fixed(1), Op::Pdf417Print, "pdf417_print").with("m").valid(Between(48, 48)),

    // GS ( L and GS 8 L functions: m = 48, fn
    Row(Function(kGraphics, 48, 112), Own(StoreRaster), Op::GraphicsStore, "graphics_store")
        .with("a", "bx", "by", "c", "width", "height"),
    Row(Function(kGraphics, 48, 50), Fixed(0), Op::GraphicsPrint, "graphics_print").with("fn"),
    Row(Function(kGraphics, 48, 2), Fixed(0), Op::GraphicsPrint, "graphics_print").with("fn"),
    Row(Function(kGraphics, 48, 69), Own(PrintStoredImage), Op::StoredImagePrint, "stored_image_print")
        .with("kc1", "kc2", "x", "y"),
};

// What the event list calls the pieces of a stream that no row names.
struct OtherName {
  Op op;
  const char* name;
};
constexpr OtherName kOtherNames[] = {
    {Op::Text, "text"}, {Op::ControlBytes, "control_bytes"}, {Op::Unknown, "unknown"}, {Op::Dropped, "dropped"}};

// Op::Dropped is the last operation.
constexpr std::size_t kOps = static_cast<std::size_t>(Op::Dropped) + 1;

constexpr bool Same(const char* a, const char* b) {
  if (a == nullptr || b == nullptr) return a == b;
  while (*a != 0 && *a == *b) ++a, ++b;
  return *a == *b;
}

constexpr int ParamCount(const Command& row) {
  int count = 0;
  while (count < 6 && row.params[count] != nullptr) ++count;
  return count;
}

constexpr bool SameKey(const Key& a, const Key& b) {
  if (a.family != b.family || a.length != b.length || a.anyLast != b.anyLast) return false;
  for (int i = 0; i < a.length; ++i)
    if (a.bytes[i] != b.bytes[i]) return false;
  return true;
}

// The row index of each operation's first row, -1 for the operations no row drives.
struct OpIndex {
  int row[kOps];
};
constexpr OpIndex IndexOperations() {
  OpIndex index{};
  for (int& r : index.row) r = -1;
  for (std::size_t i = 0; i < std::size(kCommands); ++i) {
    int& r = index.row[static_cast<std::size_t>(kCommands[i].op)];
    if (r < 0) r = static_cast<int>(i);
  }
  return index;
}
constexpr OpIndex kByOp = IndexOperations();

// Each key names one command; otherwise a later row could never be reached.
constexpr bool KeysAreUnique() {
  for (std::size_t i = 0; i < std::size(kCommands); ++i)
    for (std::size_t j = i + 1; j < std::size(kCommands); ++j)
      if (SameKey(kCommands[i].key, kCommands[j].key)) return false;
  return true;
}
static_assert(KeysAreUnique(), "two rows with the same bytes");

// No top-level key begins another: FindCommand decides as soon as a key has matched.
constexpr bool NoKeyBeginsAnother() {
  for (const Command& a : kCommands)
    for (const Command& b : kCommands) {
      if (&a == &b || a.key.family != Family::Top || b.key.family != Family::Top || a.key.length >= b.key.length)
        continue;
      bool begins = true;
      for (int i = 0; i < a.key.length; ++i) begins = begins && a.key.bytes[i] == b.key.bytes[i];
      if (begins) return false;
    }
  return true;
}
static_assert(NoKeyBeginsAnother(), "a key that begins another");

// The event list names an operation once, whatever command drove it.
constexpr bool SharedOperationsShareNames() {
  for (const Command& row : kCommands) {
    const Command& first = kCommands[kByOp.row[static_cast<std::size_t>(row.op)]];
    if (!Same(row.name, first.name)) return false;
    for (int k = 0; k < 6; ++k)
      if (!Same(row.params[k], first.params[k])) return false;
    if (row.setting.value != nullptr || row.setting.flag != nullptr) {
      if (&row != &first) return false;  // a setting is found by its operation
    }
  }
  return true;
}
static_assert(SharedOperationsShareNames(), "rows of one operation disagree on its names, or a setting is shared");

// Rows whose arguments the engine copies name each argument byte (ignored ones none); the
// layouts are complete; the ( families keep their function letter in the key.
constexpr bool LayoutsAreComplete() {
  for (const Command& row : kCommands) {
    const bool top = row.key.family == Family::Top;
    if (row.args == Args::Fixed && row.own == nullptr && row.inCount == nullptr && row.key.family != kGraphics &&
        row.op != Op::Ignored && ParamCount(row) != row.count)
      return false;
    if (row.op == Op::Ignored && ParamCount(row) != 0) return false;
    if (row.args == Args::Own && row.own == nullptr && row.inCount == nullptr) return false;
    if (top && (row.args == Args::Data || (row.args == Args::Own && row.own == nullptr))) return false;
    if (!top && (row.args == Args::Count16 || row.args == Args::Count32 || row.own != nullptr)) return false;
    if (row.args == Args::Count16 && row.key.length != 3) return false;
  }
  return true;
}
static_assert(LayoutsAreComplete(), "a row whose layout the parser cannot follow");

constexpr bool EveryOperationHasAName() {
  for (std::size_t op = 0; op < kOps; ++op) {
    bool named = kByOp.row[op] >= 0;
    for (const OtherName& other : kOtherNames) named = named || static_cast<std::size_t>(other.op) == op;
    if (!named) return false;
  }
  return true;
}
static_assert(EveryOperationHasAName(), "an operation without a row or a name");

// The functions of the ( families follow every top-level row: FindFunction looks among them only.
constexpr std::size_t FirstFunction() {
  std::size_t i = 0;
  while (i < std::size(kCommands) && kCommands[i].key.family == Family::Top) ++i;
  return i;
}
constexpr std::size_t kFirstFunction = FirstFunction();
constexpr bool FunctionsComeLast() {
  for (std::size_t i = kFirstFunction; i < std::size(kCommands); ++i)
    if (kCommands[i].key.family == Family::Top) return false;
  return true;
}
static_assert(FunctionsComeLast(), "a top-level row after the first function");

// The top-level rows grouped by their first byte: the decoder looks a command up for every
// control byte it meets, and most of those start no command at all.
struct FirstByteIndex {
  std::uint16_t rows[std::size(kCommands)] = {};
  std::uint16_t start[257] = {};  // rows[start[b] .. start[b + 1]) are those that begin with b
};
constexpr FirstByteIndex IndexFirstBytes() {
  FirstByteIndex index;
  for (const Command& row : kCommands)
    if (row.key.family == Family::Top) ++index.start[row.key.bytes[0] + 1];
  for (std::size_t b = 1; b < 257; ++b)
    index.start[b] = static_cast<std::uint16_t>(index.start[b] + index.start[b - 1]);
  std::uint16_t next[256] = {};
  for (std::size_t i = 0; i < std::size(kCommands); ++i) {
    const Key& key = kCommands[i].key;
    if (key.family != Family::Top) continue;
    index.rows[index.start[key.bytes[0]] + next[key.bytes[0]]++] = static_cast<std::uint16_t>(i);
  }
  return index;
}
constexpr FirstByteIndex kByFirstByte = IndexFirstBytes();

// The top-level rows of keys of two bytes or more grouped by their first two bytes: after
// its first byte, an introducer (ESC, GS, FS, DLE) still leaves dozens of rows, while the
// second byte leaves one or two. The second byte of such a key is never "any".
constexpr std::size_t kIntroducers = 4;
struct PairIndex {
  std::int8_t slot[256] = {};  // first byte -> 1 + its slot, 0 for none
  std::uint16_t rows[std::size(kCommands)] = {};
  std::uint16_t start[kIntroducers][257] = {};  // rows of (first, second) in the first's slot
};
constexpr PairIndex IndexPairs() {
  PairIndex index;
  int slots = 0;
  for (const Command& row : kCommands) {
    if (row.key.family != Family::Top || row.key.length < 2) continue;
    std::int8_t& slot = index.slot[row.key.bytes[0]];
    if (slot == 0) slot = static_cast<std::int8_t>(++slots);
  }
  for (const Command& row : kCommands)
    if (row.key.family == Family::Top && row.key.length >= 2)
      ++index.start[index.slot[row.key.bytes[0]] - 1][row.key.bytes[1] + 1];
  std::uint16_t total = 0;
  std::uint16_t next[kIntroducers][256] = {};
  for (std::size_t s = 0; s < kIntroducers; ++s) {
    for (std::size_t b = 0; b < 256; ++b) {
      const std::uint16_t count = index.start[s][b + 1];
      index.start[s][b] = total;
      next[s][b] = total;
      total = static_cast<std::uint16_t>(total + count);
    }
    index.start[s][256] = total;
  }
  for (std::size_t i = 0; i < std::size(kCommands); ++i) {
    const Key& key = kCommands[i].key;
    if (key.family != Family::Top || key.length < 2) continue;
    index.rows[next[index.slot[key.bytes[0]] - 1][key.bytes[1]]++] = static_cast<std::uint16_t>(i);
  }
  return index;
}
constexpr PairIndex kByPair = IndexPairs();

constexpr bool PairIndexHoldsEveryKey() {
  int introducers = 0;
  for (int slot : kByPair.slot) introducers += slot != 0;
  if (introducers > static_cast<int>(kIntroducers)) return false;
  for (const Command& row : kCommands)
    if (row.key.family == Family::Top && row.key.length >= 2 && row.key.anyLast && row.key.length < 3) return false;
  return true;
}
static_assert(PairIndexHoldsEveryKey(), "more introducers than the pair index has slots, or an \"any\" second byte");

struct RowsFrom {
  const std::uint16_t* begin_;
  const std::uint16_t* end_;
  const std::uint16_t* begin() const { return begin_; }
  const std::uint16_t* end() const { return end_; }
};
RowsFrom StartingWith(std::uint8_t first) {
  return {kByFirstByte.rows + kByFirstByte.start[first], kByFirstByte.rows + kByFirstByte.start[first + 1]};
}

// The rows that can name the bytes b[0..n): with two bytes or more after an introducer,
// those of its first two bytes; else those of its first byte.
RowsFrom Candidates(const std::uint8_t* b, std::size_t n) {
  const int slot = kByPair.slot[b[0]];
  if (n < 2 || slot == 0) return StartingWith(b[0]);
  const std::uint16_t* start = kByPair.start[slot - 1];
  return {kByPair.rows + start[b[1]], kByPair.rows + start[b[1] + 1]};
}

bool Matches(const Key& key, const std::uint8_t* b, std::size_t n) {
  for (std::size_t i = 0; i < key.length && i < n; ++i) {
    if (key.anyLast && i + 1 == key.length) continue;
    if (b[i] != key.bytes[i]) return false;
  }
  return true;
}

}  // namespace

Commands AllCommands() { return {std::begin(kCommands), std::end(kCommands)}; }

const Command* FindCommand(const std::uint8_t* b, std::size_t n, std::size_t& need) {
  need = 0;
  const Command* found = nullptr;
  bool open = false;   // some key is longer than the bytes there are
  bool every = false;  // one of those takes any value of the next byte
  std::size_t fewest = 0;
  for (std::uint16_t i : Candidates(b, n)) {
    const Command& row = kCommands[i];
    if (!Matches(row.key, b, n)) continue;
    if (row.key.length <= n) {
      if (found == nullptr || (found->key.anyLast && !row.key.anyLast)) found = &row;
      continue;
    }
    open = true;
    every = every || (row.key.anyLast && row.key.length == n + 1);
    const std::size_t size = HeaderSize(row);
    if (fewest == 0 || size < fewest) fewest = size;
  }
  if (!open) return found;
  // Wait for the fewest bytes that could complete any command still possible; when the
  // next byte may also name no command at all, that byte decides.
  need = every ? fewest : std::min(fewest, n + 1);
  return nullptr;
}

const Command* FindFunction(Family family, int first, int second) {
  for (std::size_t i = kFirstFunction; i < std::size(kCommands); ++i) {
    const Command& row = kCommands[i];
    if (row.key.family == family && row.key.bytes[0] == first && row.key.bytes[1] == second) return &row;
  }
  return nullptr;
}

const Command* CommandFor(Op op) {
  const std::size_t i = static_cast<std::size_t>(op);
  if (i >= kOps || kByOp.row[i] < 0) return nullptr;
  return &kCommands[kByOp.row[i]];
}

std::size_t HeaderSize(const Command& row) {
  switch (row.args) {
    case Args::Fixed:
      return row.key.length + std::size_t{row.count};
    case Args::Count16:
      return row.key.length + 2u;
    case Args::Count32:
      return row.key.length + 4u;
    case Args::Data:
    case Args::Own:
      break;
  }
  return row.key.length;
}

bool Introduces(std::uint8_t first) {
  for (std::uint16_t i : StartingWith(first))
    if (kCommands[i].key.length > 1) return true;
  return false;
}

std::size_t UnknownLength(std::uint8_t first) {
  // DLE alone is an ordinary byte to a printer; only its real-time functions make it a
  // command. The other introducers take the next byte as the command's letter.
  return Introduces(first) && first != kDle ? 2 : 1;
}

const char* const* ParamNames(Op op) {
  static constexpr const char* kNone[6] = {};
  const Command* row = CommandFor(op);
  return row != nullptr ? row->params : kNone;
}

}  // namespace vprinter::detail

namespace vprinter {

const char* OpName(Op op) {
  if (const detail::Command* row = detail::CommandFor(op)) return row->name;
  for (const detail::OtherName& other : detail::kOtherNames)
    if (other.op == op) return other.name;
  return "?";
}

}  // namespace vprinter
