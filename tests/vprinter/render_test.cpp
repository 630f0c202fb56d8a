// The renderer: fonts and text attributes, layout, images bit for bit, symbols' geometry.
#include <algorithm>

#include <gtest/gtest.h>

#include "test_support.h"
#include "tests/support/temp_folder.h"
#include "vprinter/decoder.h"
#include "vprinter/renderer.h"

namespace {

using velpra::testing::TempFolder;
using vprinter::Bitmap;
using vprinter::Event;
using vprinter::Op;
using vptest::Bytes;
using vptest::Stream;

struct Printed {
  Bitmap paper;
  std::vector<Event> events;
  std::vector<std::string> notes;
};

Printed Print(const Bytes& bytes, int width = 576, vprinter::ImageStore* images = nullptr) {
  Printed out;
  out.events = vprinter::Decode(bytes);
  vprinter::PrinterModel model;
  vprinter::RenderOptions options;
  options.paperWidth = width;
  options.images = images;
  vprinter::RenderResult result = vprinter::Render(out.events, model, options);
  out.paper = std::move(result.paper);
  out.notes = std::move(result.notes);
  return out;
}

struct Box {
  int left = 0, top = 0, right = 0, bottom = 0;  // right and bottom exclusive; empty when equal
  bool empty() const { return right <= left; }
};

Box Ink(const Bitmap& b, int x0 = 0, int y0 = 0, int x1 = -1, int y1 = -1) {
  if (x1 < 0) x1 = b.width;
  if (y1 < 0) y1 = b.height;
  Box box{x1, y1, x0, y0};
  for (int y = y0; y < std::min(y1, b.height); ++y)
    for (int x = x0; x < std::min(x1, b.width); ++x)
      if (b.at(x, y)) {
        box.left = std::min(box.left, x);
        box.right = std::max(box.right, x + 1);
        box.top = std::min(box.top, y);
        box.bottom = std::max(box.bottom, y + 1);
      }
  if (box.right <= box.left) return Box{};
  return box;
}

int InkCount(const Bitmap& b) { return static_cast<int>(std::count(b.dots.begin(), b.dots.end(), 1)); }

// The w x h cell at (x, y) as a picture.
Bitmap Cell(const Bitmap& b, int x, int y, int w, int h) {
  Bitmap cell(w, h);
  for (int r = 0; r < h; ++r)
    for (int c = 0; c < w; ++c) cell.row(r)[c] = b.at(x + c, y + r) ? 1 : 0;
  return cell;
}

const Event* Find(const std::vector<Event>& events, Op op) {
  for (const Event& e : events)
    if (e.op == op) return &e;
  return nullptr;
}

TEST(RenderText, CharacterCellsAndLineLengthsMatchTheFonts) {
  // Font A is 12 x 24 (48 columns on 576 dots), font B 9 x 17 (64 columns).
  const Box cellA = Ink(Print(Stream().text("M\n")).paper);
  EXPECT_LE(cellA.right, 12);
  EXPECT_LE(cellA.bottom, 24);
  EXPECT_GT(cellA.bottom - cellA.top, 12);

  const Printed a = Print(Stream().text(std::string(49, 'M')).raw({0x0A}));
  EXPECT_EQ(a.paper.height, 60);  // the 49th M wrapped to a second line
  EXPECT_EQ(Ink(a.paper, 0, 0, 576, 30).right, 47 * 12 + cellA.right);
  EXPECT_EQ(Ink(a.paper, 0, 30, 576, 60).right, cellA.right);

  const Printed b = Print(Stream().raw({0x1B, 'M', 1}).text(std::string(65, 'M')).raw({0x0A}));
  EXPECT_EQ(b.paper.height, 60);
  const Box cellB = Ink(b.paper, 0, 30, 576, 60);
  EXPECT_LE(cellB.right, 9);
  EXPECT_LE(cellB.bottom - 30, 17);
  EXPECT_EQ(Ink(b.paper, 0, 0, 576, 30).right, 63 * 9 + cellB.right);
}

TEST(RenderText, AttributesTransformTheGlyphExactly) {
  const Bitmap plain = Cell(Print(Stream().text("Rg\n")).paper, 0, 0, 24, 24);
  ASSERT_GT(InkCount(plain), 40);

  // Double width and height from GS ! and from ESC ! are the same state and the same picture.
  const Bitmap big = Print(Stream().raw({0x1D, '!', 0x11}).text("Rg\n")).paper;
  const Bitmap bigEsc = Print(Stream().raw({0x1B, '!', 0x30}).text("Rg\n")).paper;
  EXPECT_EQ(big.dots, bigEsc.dots);
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 48; ++x) ASSERT_EQ(big.at(x, y), plain.at(x / 2, y / 2)) << x << "," << y;

  // Emphasis strikes every dot again one dot to the right, within the cell.
  const Bitmap bold = Cell(Print(Stream().raw({0x1B, 'E', 1}).text("Rg\n")).paper, 0, 0, 24, 24);
  for (int y = 0; y < 24; ++y)
    for (int x = 0; x < 24; ++x) {
      const bool expected = plain.at(x, y) || (x % 12 != 0 && plain.at(x - 1, y));
      ASSERT_EQ(bold.at(x, y), expected) << x << "," << y;
    }

  // Underline of 2 dots: the two bottom rows of both cells, the rest unchanged.
  const Bitmap under = Cell(Print(Stream().raw({0x1B, '-', 2}).text("Rg\n")).paper, 0, 0, 24, 24);
  for (int y = 0; y < 24; ++y)
    for (int x = 0; x < 24; ++x) ASSERT_EQ(under.at(x, y), y >= 22 || plain.at(x, y)) << x << "," << y;

  // Reverse: white on black.
  const Bitmap reverse = Cell(Print(Stream().raw({0x1D, 'B', 1}).text("Rg\n")).paper, 0, 0, 24, 24);
  for (int y = 0; y < 24; ++y)
    for (int x = 0; x < 24; ++x) ASSERT_NE(reverse.at(x, y), plain.at(x, y)) << x << "," << y;

  // ESC ! 0 also ends emphasis and underline.
  const Bitmap reset = Cell(Print(Stream().raw({0x1B, '!', 0x88, 0x1B, '!', 0}).text("Rg\n")).paper, 0, 0, 24, 24);
  EXPECT_EQ(reset.dots, plain.dots);
}

TEST(RenderText, CodeTable16PrintsWindows1252) {
  auto glyph = [](int table, std::uint8_t byte) {
    return Cell(Print(Stream().raw({0x1B, 't', table, byte, 0x0A})).paper, 0, 0, 12, 24);
  };
  // 0xE9 is e-acute in Windows-1252 and Theta in PC437; 0x80 is the euro sign.
  EXPECT_NE(glyph(16, 0xE9).dots, glyph(0, 0xE9).dots);
  EXPECT_NE(glyph(16, 0xE9).dots, glyph(16, 'e').dots);
  EXPECT_GT(InkCount(glyph(16, 0xE9)), InkCount(glyph(16, 'e')));  // the accent adds dots
  EXPECT_GT(InkCount(glyph(16, 0x80)), 10);
  EXPECT_EQ(glyph(16, 'e').dots, glyph(0, 'e').dots);
}

TEST(RenderLayout, AlignmentAppliesFromTheStartOfALine) {
  const Box centred = Ink(Print(Stream().raw({0x1B, 'a', 1}).text("MM\n")).paper);
  EXPECT_GE(centred.left, 276);
  EXPECT_LE(centred.right, 300);
  const Box right = Ink(Print(Stream().raw({0x1B, 'a', 2}).text("MM\n")).paper);
  EXPECT_GE(right.left, 552);

  // Given inside a line, ESC a applies from the next line.
  const Printed p = Print(Stream().text("MM").raw({0x1B, 'a', 2}).text("MM\nMM\n"));
  EXPECT_LE(Ink(p.paper, 0, 0, 576, 30).right, 48);
  EXPECT_GE(Ink(p.paper, 0, 30, 576, 60).left, 552);
  EXPECT_NE(Find(p.events, Op::Align)->note.find("next line"), std::string::npos);
}

TEST(RenderLayout, LineSpacingAndFeeds) {
  EXPECT_EQ(Print(Stream().text("A\nB\n")).paper.height, 60);  // default 30 dots
  const Printed spaced = Print(Stream().raw({0x1B, '3', 50}).text("A\nB\n"));
  EXPECT_EQ(spaced.paper.height, 100);
  EXPECT_GE(Ink(spaced.paper, 0, 50, 576, 100).top, 50);
  EXPECT_EQ(Print(Stream().raw({0x1B, '3', 50, 0x1B, '2'}).text("A\n")).paper.height, 30);
  EXPECT_EQ(Print(Stream().raw({0x1B, 'J', 100})).paper.height, 100);
  EXPECT_EQ(Print(Stream().raw({0x1B, 'd', 3})).paper.height, 90);
  // A double-height line is never overprinted by the next one.
  EXPECT_EQ(Print(Stream().raw({0x1D, '!', 0x01}).text("A\n")).paper.height, 48);
  // Tabs: every 8 characters by default.
  const Printed tabbed = Print(Stream().text("A\tB\n"));
  EXPECT_GE(Ink(tabbed.paper, 90, 0, 576, 30).left, 96);
  EXPECT_LT(Ink(tabbed.paper, 90, 0, 576, 30).left, 108);
}

TEST(RenderLayout, TextWithoutLineFeedStaysInTheBuffer) {
  const Printed p = Print(Stream().text("waiting"));
  EXPECT_EQ(InkCount(p.paper), 0);
  ASSERT_EQ(p.notes.size(), 1u);
  EXPECT_NE(p.notes[0].find("line buffer"), std::string::npos);
}

void ExpectBits(const Bitmap& paper, int x0, int y0, const Bytes& rows, int width, int height, int sx, int sy) {
  const int bytesPerRow = (width + 7) / 8;
  for (int y = 0; y < height * sy; ++y)
    for (int x = 0; x < width * sx; ++x) {
      const int bx = x / sx, by = y / sy;
      const bool bit = (rows[std::size_t(by * bytesPerRow + bx / 8)] >> (7 - bx % 8)) & 1;
      ASSERT_EQ(paper.at(x0 + x, y0 + y), bit) << "dot " << x << "," << y;
    }
}

TEST(RenderImages, RasterGraphicsArePrintedBitForBit) {
  const int w = 100, h = 37;
  const Bytes rows = vptest::PatternRows(w, h, 12345);
  // After one empty line (30 dots), left aligned.
  const Printed left = Print(Stream().raw({0x0A}).raster(w, h, rows));
  ASSERT_EQ(left.paper.height, 30 + h);
  ExpectBits(left.paper, 0, 30, rows, w, h, 1, 1);
  int inkInImage = 0;
  for (int y = 30; y < 30 + h; ++y)
    for (int x = 0; x < w; ++x) inkInImage += left.paper.at(x, y);
  EXPECT_EQ(InkCount(left.paper), inkInImage);  // nothing drawn elsewhere

  // Centred and at double scale.
  const Printed scaled = Print(Stream().raw({0x1B, 'a', 1}).raster(w, h, rows, 2, 2));
  ASSERT_EQ(scaled.paper.height, 2 * h);
  ExpectBits(scaled.paper, (576 - 2 * w) / 2, 0, rows, w, h, 2, 2);

  // GS v 0 takes its width in bytes.
  const Printed gsv = Print(Stream().raw({0x1D, 'v', '0', 0, (w + 7) / 8, 0, h, 0}).raw(rows));
  ExpectBits(gsv.paper, 0, 0, rows, (w + 7) / 8 * 8, h, 1, 1);

  // The PNG holds the same dots.
  TempFolder dir;
  std::string error;
  ASSERT_TRUE(vprinter::WritePng(dir.file("p.png"), left.paper, &error)) << error;
  Bitmap back;
  ASSERT_TRUE(vprinter::ReadPng(dir.file("p.png"), back, &error)) << error;
  EXPECT_EQ(back.width, left.paper.width);
  EXPECT_EQ(back.height, left.paper.height);
  EXPECT_EQ(back.dots, left.paper.dots);
}

TEST(RenderImages, GraphicsPrintWithoutStoredDataPrintsNothing) {
  const Printed p = Print(Stream().raw({0x1D, '(', 'L', 2, 0, 48, 50}));
  EXPECT_EQ(InkCount(p.paper), 0);
  EXPECT_NE(p.events[0].note.find("nothing printed"), std::string::npos);
}

TEST(RenderImages, StoredImagesComeFromTheFolderAndUnknownKeysShowAPlaceholder) {
  TempFolder dir;
  Bitmap logo(40, 10);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 40; ++x) logo.row(y)[x] = static_cast<std::uint8_t>((x / 4 + y) % 3 == 0);
  std::string error;
  ASSERT_TRUE(vprinter::WritePng(dir.file("65-66.png"), logo, &error)) << error;
  vprinter::ImageStore images(dir.path());

  const Printed found = Print(Stream().raw({0x1D, '(', 'L', 6, 0, 48, 69, 'A', 'B', 2, 1}), 576, &images);
  ASSERT_EQ(found.paper.height, 10);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 80; ++x) ASSERT_EQ(found.paper.at(x, y), logo.at(x / 2, y) != 0) << x << "," << y;

  const Printed missing = Print(Stream().raw({0x1D, '(', 'L', 6, 0, 48, 69, 'Z', 'Z', 1, 1}), 576, &images);
  EXPECT_NE(missing.events[0].note.find("placeholder"), std::string::npos);
  const Box box = Ink(missing.paper);
  EXPECT_EQ(box.right - box.left, 240);
  EXPECT_EQ(box.bottom - box.top, 80);
}

// Widths of the dark runs in one row of the paper.
std::vector<int> DarkRuns(const Bitmap& b, int y) {
  std::vector<int> runs;
  for (int x = 0; x < b.width;) {
    if (!b.at(x, y)) {
      ++x;
      continue;
    }
    int run = 0;
    while (x < b.width && b.at(x, y)) ++run, ++x;
    runs.push_back(run);
  }
  return runs;
}

TEST(RenderBarcodes, ModuleWidthAndHeightAreTheStoredSettings) {
  // CODE39 has two element widths: narrow 3 and wide 8 dots at GS w 3.
  const Printed c39 = Print(Stream().raw({0x1D, 'h', 50, 0x1D, 'w', 3}).barcode(69, "AB1"));
  const Event* bar = Find(c39.events, Op::Barcode);
  ASSERT_NE(bar, nullptr);
  ASSERT_EQ(bar->drawnHeight, 50) << bar->note;  // no HRI by default
  std::vector<int> runs = DarkRuns(c39.paper, 10);
  std::sort(runs.begin(), runs.end());
  runs.erase(std::unique(runs.begin(), runs.end()), runs.end());
  EXPECT_EQ(runs, (std::vector<int>{3, 8}));
  EXPECT_EQ(Ink(c39.paper).bottom, 50);

  const Printed narrow = Print(Stream().raw({0x1D, 'w', 2}).barcode(69, "AB1"));
  runs = DarkRuns(narrow.paper, 10);
  std::sort(runs.begin(), runs.end());
  runs.erase(std::unique(runs.begin(), runs.end()), runs.end());
  EXPECT_EQ(runs, (std::vector<int>{2, 5}));
  EXPECT_EQ(Ink(narrow.paper).bottom, 162);  // default height

  // CODE128: every element a whole number of 4-dot modules; HRI below adds text.
  const Printed c128 = Print(Stream().raw({0x1D, 'w', 4, 0x1D, 'H', 2, 0x1D, 'h', 40}).barcode(73, "{BVelpra"));
  bar = Find(c128.events, Op::Barcode);
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->drawnWidth % 4, 0);
  for (int run : DarkRuns(c128.paper, 5)) EXPECT_EQ(run % 4, 0);
  EXPECT_EQ(bar->drawnHeight, 40 + 4 + 24);
  EXPECT_FALSE(Ink(c128.paper, 0, 44, 576, 68).empty());
}

TEST(RenderBarcodes, RejectedDataPrintsNothingAndSaysWhy) {
  struct Case {
    const char* name;
    Bytes bytes;
    const char* reason;
  };
  const Case cases[] = {
      {"EAN-13 with a wrong check digit", Stream().barcode(67, "4006381333932"), "EAN-13"},
      {"UPC-A with letters", Stream().barcode(65, "01234567890A"), "UPC-A"},
      {"CODABAR without start and stop", Stream().barcode(71, "12345"), "start and stop"},
      {"CODE128 without a code set", Stream().barcode(73, "12345"), "{A, {B or {C"},
      {"a symbol wider than the paper", Stream().raw({0x1D, 'w', 6}).barcode(73, "{B" + std::string(40, 'x')), "wide"},
      {"QR Code with nothing stored", Stream().symbolCommand(49, 81, {48}), "no data"},
  };
  for (const Case& c : cases) {
    const Printed p = Print(c.bytes);
    EXPECT_EQ(InkCount(p.paper), 0) << c.name;
    std::string notes;
    for (const Event& e : p.events) notes += e.note;
    EXPECT_NE(notes.find("not printed"), std::string::npos) << c.name << ": " << notes;
    EXPECT_NE(notes.find(c.reason), std::string::npos) << c.name << ": " << notes;
  }
}

TEST(RenderSymbols, QrCodeUsesTheStoredModuleSize) {
  const Printed p = Print(Stream().qr("A", 4, 0));
  const Event* qr = Find(p.events, Op::QrPrint);
  ASSERT_NE(qr, nullptr);
  EXPECT_EQ(qr->drawnWidth, 21 * 4) << qr->note;  // version 1
  const Box ink = Ink(p.paper);
  EXPECT_EQ(ink.right - ink.left, 84);
  EXPECT_EQ(ink.bottom - ink.top, 84);

  // Module sizes out of range are ignored: the previous size stays.
  const Printed kept = Print(Stream()
                                 .symbolCommand(49, 67, {7})
                                 .symbolCommand(49, 67, {17})
                                 .symbolCommand(49, 80, {48, 'A'})
                                 .symbolCommand(49, 81, {48}));
  EXPECT_EQ(Find(kept.events, Op::QrPrint)->drawnWidth, 21 * 7);
}

TEST(RenderPaper, CutIsADashedLineAtTheEndAndWidthIsSelectable) {
  const Printed p = Print(Stream().text("x\n").raw({0x1D, 'V', 65, 10}));
  ASSERT_EQ(p.paper.height, 30 + 64 + 10 + 2);
  const std::vector<int> dashes = DarkRuns(p.paper, p.paper.height - 1);
  EXPECT_GT(dashes.size(), 40u);
  EXPECT_EQ(Ink(p.paper, 0, 30, 576, p.paper.height - 2).empty(), true);

  // Only GS V's feeding modes feed to the cutter first; ESC i and ESC m (whose letters
  // stand where GS V has its mode) cut where the paper stands.
  const struct {
    Bytes command;
    int feed;
  } cuts[] = {{{0x1D, 'V', 104, 5}, 64 + 5}, {{0x1D, 'V', 49}, 0}, {{0x1B, 'i'}, 0}, {{0x1B, 'm'}, 0}};
  for (const auto& c : cuts) {
    SCOPED_TRACE(vptest::EventsText(vprinter::Decode(c.command)));
    EXPECT_EQ(Print(Stream().text("x\n").raw(c.command)).paper.height, 30 + c.feed + 2);
  }

  const Printed narrow = Print(Stream().text(std::string(33, 'M')).raw({0x0A}), 384);
  EXPECT_EQ(narrow.paper.width, 384);
  EXPECT_EQ(narrow.paper.height, 60);  // 32 columns of font A, the 33rd wraps
}

// ESC * in each density: the dot at (x, y) of the band is bit y / sy of column x / sx,
// counted from the top bit of the column's first byte.
TEST(RenderImages, BitImagesInEveryDensityArePrintedDotForDot) {
  struct Case {
    int m, bytesPerColumn, sx, sy;
  };
  const Case cases[] = {{0, 1, 2, 3}, {1, 1, 1, 3}, {32, 3, 2, 1}, {33, 3, 1, 1}};
  const int columns = 61;
  for (const Case& c : cases) {
    SCOPED_TRACE("ESC * m=" + std::to_string(c.m));
    const Bytes data = vptest::PatternRows(columns * c.bytesPerColumn * 8, 1, 99u + static_cast<unsigned>(c.m));
    Stream s;
    s.raw({0x1B, '3', 24});  // bands touch, as applications print them
    for (int band = 0; band < 2; ++band) s.raw({0x1B, '*', c.m, columns, 0}).raw(data).raw({0x0A});
    const Printed p = Print(s);
    ASSERT_EQ(p.paper.height, 48);
    ASSERT_NE(Find(p.events, Op::BitImage), nullptr);
    for (int band = 0; band < 2; ++band)
      for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 576; ++x) {
          const int column = x / c.sx, bit = y / c.sy;
          bool expected = false;
          if (column < columns)
            expected = (data[std::size_t(column * c.bytesPerColumn + bit / 8)] >> (7 - bit % 8)) & 1;
          ASSERT_EQ(p.paper.at(x, band * 24 + y), expected) << "dot " << x << "," << y;
        }
  }
}

TEST(RenderImages, BitImagesShareTheLineWithTextAndFollowAlignment) {
  // A 10-column double-density band after two characters, the line centred.
  const Bytes column = {0xFF, 0xFF, 0xFF};
  Stream s;
  s.raw({0x1B, 'a', 1}).text("AB").raw({0x1B, '*', 33, 10, 0});
  for (int i = 0; i < 10; ++i) s.raw(column);
  s.raw({0x0A});
  const Printed p = Print(s);
  const int lineWidth = 2 * 12 + 10;
  const int x0 = (576 - lineWidth) / 2;
  const Box band = Ink(p.paper, x0 + 24, 0, x0 + lineWidth + 5, 30);
  EXPECT_EQ(band.left, x0 + 24);
  EXPECT_EQ(band.right, x0 + 34);
  EXPECT_EQ(band.top, 0);
  EXPECT_EQ(band.bottom, 24);

  // A band wider than what is left of the line loses its right part, and says so.
  Stream wide;
  wide.text(std::string(40, 'x')).raw({0x1B, '*', 33, 0, 1});  // 256 columns, 96 dots left
  for (int i = 0; i < 256; ++i) wide.raw(column);
  wide.raw({0x0A});
  const Printed cut = Print(wide);
  EXPECT_EQ(Ink(cut.paper, 480, 0, 576, 30).right, 576);
  const Event* e = Find(cut.events, Op::BitImage);
  ASSERT_NE(e, nullptr);
  EXPECT_NE(e->note.find("discarded"), std::string::npos) << e->note;
}

TEST(RenderImages, DownloadedBitImageIsPrintedInItsFourSizes) {
  // GS * x=3 y=2: 24 x 16 dots sent column by column, two bytes a column.
  const int x = 3, y = 2, width = x * 8, height = y * 8;
  const Bytes columns = vptest::PatternRows(width * y * 8, 1, 4242);
  Bytes rows(std::size_t((width + 7) / 8 * height), 0);
  for (int c = 0; c < width; ++c)
    for (int r = 0; r < height; ++r)
      if ((columns[std::size_t(c * y + r / 8)] >> (7 - r % 8)) & 1)
        rows[std::size_t(r * ((width + 7) / 8) + c / 8)] |= static_cast<std::uint8_t>(0x80 >> (c % 8));
  for (int m : {0, 1, 2, 3, 48, 51}) {
    SCOPED_TRACE("GS / m=" + std::to_string(m));
    const int sx = (m & 1) ? 2 : 1, sy = (m & 2) ? 2 : 1;
    const Printed p = Print(Stream().raw({0x1D, '*', x, y}).raw(columns).raw({0x1D, '/', m}));
    ASSERT_EQ(p.paper.height, height * sy);
    ExpectBits(p.paper, 0, 0, rows, width, height, sx, sy);
    EXPECT_EQ(Ink(p.paper, width * sx, 0).right, 0);  // nothing beside it
  }
  // Printing before any definition, and after ESC @ cleared it, prints nothing.
  const Printed none = Print(Stream().raw({0x1D, '/', 0}));
  EXPECT_EQ(InkCount(none.paper), 0);
  EXPECT_NE(none.events[0].note.find("nothing printed"), std::string::npos);
  const Printed cleared = Print(Stream().raw({0x1D, '*', x, y}).raw(columns).raw({0x1B, '@', 0x1D, '/', 0}));
  EXPECT_EQ(InkCount(cleared.paper), 0);
}

}  // namespace
