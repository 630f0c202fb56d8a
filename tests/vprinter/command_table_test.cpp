// The command table against the printer: every row the parser lays out by itself comes
// back from the byte stream as its own event, and the settings take exactly the values a
// printer takes (edges checked from the printer's documentation, not from the table).
#include <functional>

#include <gtest/gtest.h>

#include "command_table.h"
#include "test_support.h"
#include "vprinter/decoder.h"
#include "vprinter/renderer.h"

namespace {

using vprinter::Decode;
using vprinter::Decoder;
using vprinter::Event;
using vprinter::Op;
using vprinter::PrinterModel;
using vprinter::detail::Args;
using vprinter::detail::Command;
using vprinter::detail::Family;
using vptest::Bytes;
using vptest::Stream;

// Argument bytes at the edges of a row's range, both spellings when digits count (0 and
// 255 when any byte is taken).
std::vector<int> EdgeValues(const Command& row) {
  const vprinter::detail::Range& r = row.range;
  std::vector<int> values = {r.lo, r.hi};
  // The ASCII spelling of the same edges: a range of 0 to 2 gives 0, 2, 48 and 50.
  if (r.digits) values.insert(values.end(), {48 + r.lo, 48 + r.hi});
  if (r.zeroToo) values.push_back(0);
  return values;
}

// The bytes of one instance of a row whose layout the parser follows without the
// command's own function, the first argument being `first`.
Bytes Instance(const Command& row, int first) {
  Bytes args;
  // The first argument is the value under test and the others are fillers counted from 8: three
  // arguments starting with 2 become 2, 8, 9. A count of 0 leaves the list empty.
  if (row.args == Args::Fixed)
    for (int k = 0; k < row.count; ++k) args.push_back(static_cast<std::uint8_t>(k == 0 ? first : 7 + k));
  // The data holds DLE EOT 1, a complete status request, which must stay data and not become an
  // event of its own.
  if (row.args == Args::Data) args = {static_cast<std::uint8_t>(first), 'x', 0x10, 0x04, 0x01};
  const Bytes key(row.key.bytes, row.key.bytes + row.key.length);
  switch (row.key.family) {
    case Family::Top: {
      Bytes bytes = key;
      // The last key byte of such a row stands for any value, so a concrete one is put in its
      // place.
      if (row.key.anyLast) bytes.back() = 'E';
      // A 16-bit count, low byte first, announces three bytes. ESC and LF are among them, so a
      // parser that ignored the count would produce extra events.
      if (row.args == Args::Count16) return Stream().raw(bytes).raw({3, 0, first, 0x1B, 0x0A});
      return Stream().raw(bytes).raw(args);
    }
    case Family::Symbol:
      return Stream().symbolCommand(key[0], key[1], args);
    case Family::Graphics: {
      // The length covers the two key bytes and the arguments: five data bytes give 7. The high
      // byte is fixed at 0, so the sum must stay below 256.
      const int p = static_cast<int>(2 + args.size());
      return Stream().raw({0x1D, '(', 'L', p, 0}).raw(key).raw(args);
    }
  }
  // Reached only if the family matches none of the cases; the empty stream then fails the
  // one-event check in the caller.
  return {};
}

TEST(CommandTable, EveryRowComesBackAsItsOwnEventAtItsArgumentBounds) {
  for (const Command& row : vprinter::detail::AllCommands()) {
    if (row.own != nullptr || row.inCount != nullptr) continue;  // their own tests lay them out
    // Each edge value gets its own stream, so a wrong length shows up with the value that caused
    // it.
    for (int first : EdgeValues(row)) {
      const Bytes bytes = Instance(row, first);
      const std::vector<Event> events = Decode(bytes);
      const std::string what = std::string(row.name) + " " + vptest::EventsText(events);
      // Two events would mean the parser ended the command early and read its remaining bytes as
      // something else.
      ASSERT_EQ(events.size(), 1u) << what;
      const Event& e = events[0];
      EXPECT_EQ(e.length, bytes.size()) << what;
      EXPECT_EQ(std::string(vprinter::OpName(e.op)), row.name) << what;
      if (row.op != Op::Ignored) {
        EXPECT_EQ(e.op, row.op) << what;
        // The value is compared only where the row names a first parameter, and not for the
        // graphics family.
        if (row.params[0] != nullptr && row.key.family != Family::Graphics) {
          EXPECT_EQ(e.p[0], first) << what;
        }
      }
      // Fed a byte at a time the parser waits exactly long enough for the same event.
      Decoder pieces;
      for (std::uint8_t b : bytes) pieces.feed(&b, 1);
      pieces.finish();
      EXPECT_EQ(vptest::EventsText(pieces.events()), vptest::EventsText(events)) << what;
    }
  }
}

// Decodes and renders one stream into a new model and returns the settings as the last command
// left them. No state passes from one call to the next. The events are moved out only after Render
// has used them, since the move takes them from the local vector.
PrinterModel Print(const Bytes& bytes, std::vector<Event>* eventsOut = nullptr) {
  std::vector<Event> events = Decode(bytes);
  PrinterModel model;
  vprinter::RenderOptions options;
  vprinter::Render(events, model, options);
  if (eventsOut != nullptr) *eventsOut = std::move(events);
  return model;
}

struct SettingCase {
  const char* name;
  std::function<Bytes(int)> command;
  // A pointer to member lets one loop read whichever setting the row is about.
  int PrinterModel::*field;
  int before;                              // a valid value given first, so that a refusal shows
  std::vector<std::pair<int, int>> taken;  // argument byte, value it sets
  std::vector<int> refused;
};

// Builds a three-byte command around n. The returned function outlives this call, so it captures
// the introducer and letter by value.
std::function<Bytes(int)> Plain(int introducer, int letter) {
  return [=](int n) { return Stream().raw({introducer, letter, n}).bytes(); };
}

// The same for a symbol command with a single argument byte; a function with more arguments needs
// its own lambda.
std::function<Bytes(int)> Symbol(int cn, int fn) {
  return [=](int n) { return Stream().symbolCommand(cn, fn, {static_cast<std::uint8_t>(n)}).bytes(); };
}

TEST(CommandTable, SettingsTakeThePrintersValuesAndRefuseTheirNeighbours) {
  // Where a setting accepts digits, the byte and the stored value differ: 50 sets underline to 2.
  // The refused bytes sit just outside the ranges, such as 3 and 47 between the two spellings.
  // PDF417 rows has a gap: 0 is taken, 1 and 2 are not, and 3 is again.
  const SettingCase cases[] = {
      {"ESC - underline",
       Plain(0x1B, '-'),
       &PrinterModel::underline,
       1,
       {{0, 0}, {2, 2}, {48, 0}, {50, 2}},
       {3, 47, 51}},
      {"ESC M font", Plain(0x1B, 'M'), &PrinterModel::font, 1, {{0, 0}, {48, 0}, {49, 1}}, {2, 47, 50}},
      {"ESC a alignment", Plain(0x1B, 'a'), &PrinterModel::align, 1, {{0, 0}, {2, 2}, {48, 0}, {50, 2}}, {3, 51}},
      {"ESC 3 line spacing", Plain(0x1B, '3'), &PrinterModel::lineSpacing, 7, {{0, 0}, {255, 255}}, {}},
      {"GS h bar height", Plain(0x1D, 'h'), &PrinterModel::barHeight, 80, {{1, 1}, {255, 255}}, {0}},
      {"GS w module width", Plain(0x1D, 'w'), &PrinterModel::barWidth, 4, {{2, 2}, {6, 6}}, {1, 7, 50}},
      {"GS H HRI position",
       Plain(0x1D, 'H'),
       &PrinterModel::hriPosition,
       1,
       {{0, 0}, {3, 3}, {48, 0}, {51, 3}},
       {4, 47, 52}},
      {"GS f HRI font", Plain(0x1D, 'f'), &PrinterModel::hriFont, 1, {{0, 0}, {48, 0}, {49, 1}}, {2, 50}},
      {"QR Code model",
       [](int n) {
         // The model function carries a second byte, so Symbol does not fit.
         return Stream().symbolCommand(49, 65, {static_cast<std::uint8_t>(n), 0}).bytes();
       },
       &PrinterModel::qrModel,
       49,
       {{49, 49}, {50, 50}},
       {1, 2, 48, 51}},
      {"QR Code module size", Symbol(49, 67), &PrinterModel::qrModuleSize, 5, {{1, 1}, {16, 16}}, {0, 17}},
      {"QR Code error level", Symbol(49, 69), &PrinterModel::qrLevel, 50, {{48, 48}, {51, 51}}, {0, 47, 52}},
      {"PDF417 columns", Symbol(48, 65), &PrinterModel::pdfColumns, 5, {{0, 0}, {30, 30}}, {31}},
      {"PDF417 rows", Symbol(48, 66), &PrinterModel::pdfRows, 10, {{0, 0}, {3, 3}, {90, 90}}, {1, 2, 91}},
      {"PDF417 module width", Symbol(48, 67), &PrinterModel::pdfModuleWidth, 5, {{2, 2}, {8, 8}}, {1, 9}},
      {"PDF417 row height", Symbol(48, 68), &PrinterModel::pdfRowHeight, 5, {{2, 2}, {8, 8}}, {1, 9}},
  };
  for (const SettingCase& c : cases) {
    const Bytes first = c.command(c.before);
    // The starting value has to be accepted first, or the refusals below would prove nothing.
    ASSERT_EQ(Print(first).*c.field, c.before) << c.name;
    for (const auto& [byte, value] : c.taken) {
      std::vector<Event> events;
      // The new command follows the starting one in the same stream, so the result is what a
      // printer would hold after both.
      EXPECT_EQ(Print(Stream().raw(first).raw(c.command(byte)), &events).*c.field, value) << c.name << " " << byte;
      EXPECT_EQ(events.back().note, "") << c.name << " " << byte;
    }
    for (int byte : c.refused) {
      std::vector<Event> events;
      // A refused byte must leave the old value, neither reset nor clamped: module width 4
      // followed by 7 stays 4.
      EXPECT_EQ(Print(Stream().raw(first).raw(c.command(byte)), &events).*c.field, c.before) << c.name << " " << byte;
      EXPECT_NE(events.back().note.find("out of range"), std::string::npos) << c.name << " " << byte;
    }
  }
}

// The arguments whose range is checked by the command's own action: taken or refused, as
// each shows it.
struct ActionCase {
  const char* name;
  Bytes bytes;
  bool taken;
};

TEST(CommandTable, ActionsTakeThePrintersValuesAndRefuseTheirNeighbours) {
  auto pulse = [](int m) { return Stream().raw({0x1B, 'p', m, 10, 20}); };
  // The smallest image: one byte wide and one row high, so a single data byte completes it.
  auto raster = [](int m) { return Stream().raw({0x1D, 'v', '0', m, 1, 0, 1, 0, 0x80}); };
  // GS / prints a stored image, so a 1 x 1 image of 8 bytes is defined first. GS / then gives the
  // last event, the one the loop looks at.
  auto download = [](int m) { return Stream().raw({0x1D, '*', 1, 1}).raw(Bytes(8, 0xFF)).raw({0x1D, '/', m}); };
  auto qrStore = [](int m) { return Stream().symbolCommand(49, 80, {static_cast<std::uint8_t>(m), 'q'}); };
  auto pdfOption = [](int m) { return Stream().symbolCommand(48, 70, {static_cast<std::uint8_t>(m)}); };
  // The meaning of n depends on m: with 48 it is a level from 48 to 56, with 49 a ratio from 1 to
  // 40.
  auto pdfLevel = [](int m, int n) {
    return Stream().symbolCommand(48, 69, {static_cast<std::uint8_t>(m), static_cast<std::uint8_t>(n)});
  };
  // The high half of n is the width and the low half the height, each less one: 0x77 is 8 x 8 and
  // 0x08 asks for height 9.
  auto size = [](int n) { return Stream().raw({0x1D, '!', n}); };
  const ActionCase cases[] = {
      {"ESC p pin 2", pulse(0), true},
      {"ESC p pin 5", pulse(49), true},
      {"ESC p m=2", pulse(2), false},
      {"ESC p m=50", pulse(50), false},
      {"GS v 0 m=3", raster(3), true},
      {"GS v 0 m=48", raster(48), true},
      {"GS v 0 m=51", raster(51), true},
      {"GS v 0 m=4", raster(4), false},
      {"GS v 0 m=47", raster(47), false},
      {"GS v 0 m=52", raster(52), false},
      {"GS / m=0", download(0), true},
      {"GS / m=51", download(51), true},
      {"GS / m=4", download(4), false},
      {"GS / m=52", download(52), false},
      {"QR Code store m=48", qrStore(48), true},
      {"QR Code store m=49", qrStore(49), false},
      {"PDF417 options m=49", pdfOption(49), true},
      {"PDF417 options m=2", pdfOption(2), false},
      {"PDF417 options m=50", pdfOption(50), false},
      {"PDF417 level 48 48", pdfLevel(48, 48), true},
      {"PDF417 level 48 56", pdfLevel(48, 56), true},
      {"PDF417 level 48 57", pdfLevel(48, 57), false},
      {"PDF417 ratio 49 40", pdfLevel(49, 40), true},
      {"PDF417 ratio 49 0", pdfLevel(49, 0), false},
      {"PDF417 ratio 49 41", pdfLevel(49, 41), false},
      {"PDF417 level 50 48", pdfLevel(50, 48), false},
      {"GS ! 8 x 8", size(0x77), true},
      {"GS ! height 9", size(0x08), false},
      {"GS ! width 9", size(0x80), false},
  };
  for (const ActionCase& c : cases) {
    std::vector<Event> events;
    const PrinterModel model = Print(c.bytes, &events);
    // The command under test is the last in each stream, so its event is at the back.
    const Event& e = events.back();
    // An event of an unexpected kind counts as refused, which fails the rows that expect
    // acceptance.
    bool taken = false;
    switch (e.op) {
      case Op::DrawerPulse:
        taken = e.note.find("drawer pulse on pin") != std::string::npos;
        break;
      case Op::RasterImage:
      case Op::DownloadImagePrint:
        // A refused image draws nothing, so the drawn height tells the two apart.
        taken = e.drawnHeight > 0;
        break;
      case Op::QrStore:
        taken = !model.qrData.empty();
        break;
      case Op::Pdf417Options:
        // Works as proof for m = 49, the one accepted value in the table, because it turns the
        // flag on.
        taken = model.pdfTruncated;
        break;
      case Op::Pdf417ErrorLevel:
        // The model must hold exactly the pair that was sent; after a refusal it keeps its earlier
        // pair, which differs.
        taken = model.pdfLevelMode == e.p[0] && model.pdfLevel == e.p[1];
        break;
      case Op::CharSize:
        // Fits 0x77, the one accepted size here; a refused size must not leave both multipliers at
        // 8.
        taken = model.widthMul == 8 && model.heightMul == 8;
        break;
      default:
        break;
    }
    EXPECT_EQ(taken, c.taken) << c.name << ": " << vptest::EventsText(events);
    if (!c.taken) {
      EXPECT_FALSE(e.note.empty()) << c.name << ": a refusal says why";
    }
  }
}

}  // namespace
