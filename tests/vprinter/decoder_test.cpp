// The decoder: the same events however the stream is split, and the command boundaries a
// printer uses (fixed lengths, terminators, counts).
#include <gtest/gtest.h>

#include "test_support.h"
#include "tests/support/golden.h"
#include "tests/support/temp_folder.h"
#include "vprinter/decoder.h"

namespace {

using velpra::testing::ReadBytes;
using velpra::testing::UpdatingGolden;
using velpra::testing::WriteFile;
using vprinter::Decode;
using vprinter::Decoder;
using vprinter::Event;
using vprinter::Op;
using vptest::Bytes;
using vptest::Stream;

// "op:length" for each event, with "=data" for text and symbol data.
std::string Summary(const std::vector<Event>& events) {
  std::string out;
  for (const Event& e : events) {
    // A space goes between events but not before the first, so no events give an empty string.
    if (!out.empty()) out += ' ';
    out += vprinter::OpName(e.op);
    // The length is that of the whole command with header and terminator, not of the data alone.
    out += ':' + std::to_string(e.length);
    // Data of other kinds, PDF417 included, is left out and shows only in the length.
    if (e.op == Op::Text || e.op == Op::Barcode || e.op == Op::QrStore)
      out += '=' + std::string(e.data.begin(), e.data.end());
  }
  return out;
}

// Loads the recorded receipt and its expected event text for each test. The tests then vary how
// the stream is cut, while the events must stay the same.
class GoldenStream : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string bin = vptest::SourceDir() + "/golden/receipt.bin";
    const std::string json = vptest::SourceDir() + "/golden/receipt.events.json";
    // In update mode both files are rewritten before they are read. The events come from the file
    // just written, so stream and expectation belong together.
    if (UpdatingGolden()) {
      WriteFile(bin, vptest::GoldenReceipt());
      WriteFile(json, vptest::EventsText(Decode(ReadBytes(bin))));
    }
    stream_ = ReadBytes(bin);
    expected_ = ReadBytes(json);
    // A fatal failure in SetUp keeps the test body from running, so a missing or cut recording
    // cannot pass by comparing almost nothing.
    ASSERT_GT(stream_.size(), 300u) << bin;
  }
  Bytes stream_;
  Bytes expected_;
};

TEST_F(GoldenStream, WholeStreamGivesTheRecordedEvents) {
  const std::string events = vptest::EventsText(Decode(stream_));
  EXPECT_EQ(events, std::string(expected_.begin(), expected_.end()));
}

TEST_F(GoldenStream, ByteByByteGivesTheSameEvents) {
  Decoder decoder;
  // The pointer is to a loop variable that is gone after the round, so the decoder has to copy
  // what it keeps between calls.
  for (std::uint8_t b : stream_) decoder.feed(&b, 1);
  decoder.finish();
  EXPECT_EQ(vptest::EventsText(decoder.events()), vptest::EventsText(Decode(stream_)));
}

TEST_F(GoldenStream, SplitAtEveryOffsetGivesTheSameEvents) {
  const std::string whole = vptest::EventsText(Decode(stream_));
  // The first and last rounds pass one empty piece, which must change nothing. Each cut needs a
  // new decoder, as the old one is finished.
  for (std::size_t cut = 0; cut <= stream_.size(); ++cut) {
    Decoder decoder;
    decoder.feed(stream_.data(), cut);
    decoder.feed(stream_.data() + cut, stream_.size() - cut);
    decoder.finish();
    ASSERT_EQ(vptest::EventsText(decoder.events()), whole) << "split at " << cut;
  }
}

struct BoundaryCase {
  const char* name;
  Bytes bytes;
  // Expected text in the form Summary gives; the lengths show which event each byte went to.
  const char* summary;
};

TEST(DecoderBoundaries, CommandsEndWhereAPrinterEndsThem) {
  // UPC-A shows how endings count: the header is 3 bytes, so 12 digits give 15 and a following LF
  // is separate. With 11 digits a NUL belongs to the command, again 15, while an LF does not,
  // giving 14. The raster that is too small announces 12 bytes, 10 of them parameters; 16 x 2 dots
  // need 4 data bytes but 2 remain, so all 5 + 12 = 17 bytes are dropped. GS * of 1 x 49 is
  // dropped with its 4 + 392 = 396 bytes, and decoding resumes at the text.
  const BoundaryCase cases[] = {
      {"UPC-A ends at its fixed length; the LF is a line feed",
       Stream().raw({0x1D, 'k', 0}).text("012345678905").raw({0x0A}), "barcode:15=012345678905 line_feed:1"},
      {"UPC-A with 11 digits ends at NUL", Stream().raw({0x1D, 'k', 0}).text("01234567890").raw({0}),
       "barcode:15=01234567890"},
      {"UPC-A with 11 digits ends at the LF, which stays data",
       Stream().raw({0x1D, 'k', 0}).text("01234567890").raw({0x0A}), "barcode:14=01234567890 line_feed:1"},
      {"EAN-13 ends after 13 digits; the 14th digit is text", Stream().raw({0x1D, 'k', 2}).text("40063813339310"),
       "barcode:16=4006381333931 text:1=0"},
      {"EAN-8 ends after 8 digits", Stream().raw({0x1D, 'k', 3}).text("963850741"), "barcode:11=96385074 text:1=1"},
      {"CODE39 ends at a byte outside its set", Stream().raw({0x1D, 'k', 4}).text("AB-1c").raw({0}),
       "barcode:7=AB-1 text:1=c control_bytes:1"},
      {"CODABAR takes its start and stop letters", Stream().raw({0x1D, 'k', 6}).text("A123B").raw({0}),
       "barcode:9=A123B"},
      {"counted CODE128 takes exactly its count", Stream().raw({0x1D, 'k', 73, 5}).text("{B1234"),
       "barcode:9={B123 text:1=4"},
      {"an unknown symbology leaves its data as text", Stream().raw({0x1D, 'k', 7}).text("12"), "unknown:3 text:2=12"},
      {"unknown ESC command", Stream().raw({0x1B, 'Z'}).text("x"), "unknown:2 text:1=x"},
      {"tab stops end at NUL", Stream().raw({0x1B, 'D', 4, 10, 20, 0}), "tab_stops:6"},
      {"a tab stop not above the last ends the list", Stream().raw({0x1B, 'D', 4, 3}), "tab_stops:3 control_bytes:1"},
      {"cut with feed", Stream().raw({0x1D, 'V', 65, 3}), "cut:4"},
      {"cut without feed", Stream().raw({0x1D, 'V', 1}), "cut:3"},
      {"cut with a mode no printer knows", Stream().raw({0x1D, 'V', 2}), "dropped:3"},
      {"DLE EOT inside QR Code data is data", Stream().symbolCommand(49, 80, {48, 0x10, 0x04, 0x02, 'x'}),
       "qr_store:12=\x10\x04\x02x"},
      {"DLE before another byte is a lone control byte", Stream().raw({0x10}).text("A"), "control_bytes:1 text:1=A"},
      {"two-dimensional symbol types other than QR Code and PDF417 are passed over",
       Stream().symbolCommand(50, 65, {1}).text("z"), "ignored:8 text:1=z"},
      {"raster count too small for its image",
       Stream().raw({0x1D, '(', 'L', 12, 0, 48, 112, 48, 1, 1, 49, 16, 0, 2, 0, 0xFF, 0xFF}), "dropped:17"},
      {"status requests with their number", Stream().raw({0x10, 0x04, 1, 0x10, 0x04, 9}),
       "status_request:3 status_request:3"},
      {"ESC * in 8-dot mode takes a byte a column, in 24-dot mode three",
       Stream().raw({0x1B, '*', 1, 2, 0, 0x0A, 0x1B}).raw({0x1B, '*', 33, 1, 0, 0x1B, 0x0A, 0}).text("x"),
       "bit_image:7 bit_image:8 text:1=x"},
      {"GS * takes x * y * 8 bytes; GS / one", Stream().raw({0x1D, '*', 1, 2}).raw(Bytes(16, 0x1D)).raw({0x1D, '/', 3}),
       "download_image_store:20 download_image_print:3"},
      {"GS * taller than 48 bytes a column is dropped whole",
       Stream().raw({0x1D, '*', 1, 49}).raw(Bytes(392, 0x41)).text("y"), "dropped:396 text:1=y"},
      {"CR, FF, HT and LF", Stream().raw({0x0D, 0x0C, 0x09, 0x0A}), "carriage_return:1 form_feed:1 tab:1 line_feed:1"},
  };
  for (const BoundaryCase& c : cases) {
    EXPECT_EQ(Summary(Decode(c.bytes)), c.summary) << c.name;
  }
}

TEST(DecoderBoundaries, GraphicsDataMayHoldAnyByte) {
  // Every byte value, DLE EOT and GS included, inside the raster rows.
  Bytes rows;
  // 64 dots are 8 bytes a row, and 32 rows of them are exactly the 256 values.
  for (int i = 0; i < 256; ++i) rows.push_back(static_cast<std::uint8_t>(i));
  const std::vector<Event> events = Decode(Stream().raster(64, 32, rows));
  // 273 is 17 bytes of header and parameters plus the 256 of data; the print command that follows
  // is an event of its own.
  ASSERT_EQ(Summary(events), "graphics_store:273 graphics_print:7");
  // The event keeps the rows alone, without the parameters in front of them.
  EXPECT_EQ(events[0].data, rows);
  EXPECT_EQ(events[0].p[4], 64);
  EXPECT_EQ(events[0].p[5], 32);
}

TEST(DecoderStatus, RequestIsHandledAsSoonAsItsThirdByteArrives) {
  std::vector<int> asked;
  // The handler gets the event by reference and writes the answer into it; the decoder must keep
  // that same answer in its list.
  Decoder decoder([&](Event& e) {
    asked.push_back(e.p[0]);
    e.reply = 0x12;
  });
  const Bytes first = Stream().text("AB").raw({0x10, 0x04});
  decoder.feed(first);
  // Two of the three bytes are not yet a request, so the handler must not have run.
  EXPECT_TRUE(asked.empty());
  // The rest of the request and the start of a command still incomplete.
  const Bytes rest = Stream().raw({0x02, 0x1D, '(', 'k', 10, 0, 49});
  decoder.feed(rest);
  // The request is answered during feed, without waiting for finish or for the unfinished command
  // behind it.
  ASSERT_EQ(asked, std::vector<int>{2});
  EXPECT_TRUE(decoder.inCommand());
  // The text and the request are listed; the GS ( k command, with 1 of its 10 bytes here, is not
  // yet an event.
  ASSERT_EQ(decoder.events().size(), 2u);
  EXPECT_EQ(decoder.events()[1].reply, 0x12);
}

TEST(DecoderStatus, RequestInsideCommandDataIsNotAnswered) {
  int calls = 0;
  Decoder decoder([&](Event&) { ++calls; });
  // Both commands carry a complete DLE EOT request in their data. Only their announced lengths
  // tell the decoder that these bytes are not commands.
  decoder.feed(Stream().symbolCommand(48, 80, {48, 0x10, 0x04, 0x04}).raster(8, 3, {0x10, 0x04, 0x01}));
  decoder.finish();
  EXPECT_EQ(calls, 0);
  // The lengths confirm that the data stayed whole: 7 + 4 = 11 for the PDF417 store and 17 + 3 =
  // 20 for the graphics store.
  EXPECT_EQ(Summary(decoder.events()), "pdf417_store:11 graphics_store:20 graphics_print:7");
}

}  // namespace
