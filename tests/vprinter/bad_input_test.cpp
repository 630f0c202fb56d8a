// Any byte stream: truncated commands, absurd counts, garbage. No crash, bounded memory,
// every byte accounted for in the event list, and what was dropped is named.
#include <dirent.h>

#include <gtest/gtest.h>

#include "test_support.h"
#include "tests/support/temp_folder.h"
#include "vprinter/decoder.h"
#include "vprinter_fuzz_check.h"

// Sends damaged and hostile streams through the decoder and checks that each ends in events with
// its bytes accounted for. Streams too varied to predict go to CheckStream, which returns a
// verdict and fills `why` for the failure message; the hand-made streams are compared with exact
// events and lengths. Random runs from fixed seeds, so a failing round can be produced again. The
// fuzz entry point is declared here by hand because a test calls it as a plain function, so its
// definition must be linked into this test program.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

using velpra::testing::ReadBytes;
using vprinter::Decode;
using vprinter::Decoder;
using vprinter::Event;
using vprinter::Op;
using vptest::Bytes;
using vptest::Stream;

class Random {
 public:
  // A zero state would stay zero through every shift and xor, so seed 0 is replaced by 1.
  explicit Random(std::uint32_t seed) : x_(seed ? seed : 1) {}
  // A xorshift step: the order of the three shifts is part of the sequence, and changing it
  // changes all later streams. From state 1 the first result is 270369.
  std::uint32_t next() {
    x_ ^= x_ << 13;
    x_ ^= x_ >> 17;
    x_ ^= x_ << 5;
    return x_;
  }
  // Gives 0 to n - 1. For n = 0 it returns 0 without dividing or advancing the state, so a caller
  // that needs a valid index must check for an empty buffer first.
  std::size_t below(std::size_t n) { return n ? next() % n : 0; }

 private:
  std::uint32_t x_;
};

TEST(BadInput, EveryPrefixOfTheGoldenStreamIsHandled) {
  const Bytes golden = vptest::GoldenReceipt();
  // Both ends count: size 0 is the empty stream and the last round is the whole receipt.
  for (std::size_t size = 0; size <= golden.size(); ++size) {
    std::string why;
    ASSERT_TRUE(vprinter::CheckStream(golden.data(), size, &why)) << "prefix of " << size << ": " << why;
  }
  // A prefix that stops inside a command names it as truncated.
  const std::vector<Event> cut = Decode(golden.data(), golden.size() - 1);
  // Stops here when there are no events, since back() on an empty vector is undefined.
  ASSERT_FALSE(cut.empty());
  EXPECT_EQ(cut.back().op, Op::Dropped);
  EXPECT_EQ(cut.back().command, "GS V");
  EXPECT_NE(cut.back().note.find("truncated"), std::string::npos);
}

struct CountCase {
  const char* name;
  Bytes bytes;
  // Length of the whole dropped command, its header plus the data that arrived, not the length it
  // announced.
  std::uint64_t droppedLength;
  const char* note;
};

TEST(BadInput, AbsurdCountsAreDroppedWithoutHoldingTheirData) {
  // Filler for the oversized counts. GS 8 L has a 7-byte header, so 7 + 1000 gives 1007; GS v 0
  // has 8, giving 1008. The 65535 x 65535 case also needs a product of 4294836225, too large for a
  // signed 32-bit integer.
  Bytes filler(1000, 'x');
  const CountCase cases[] = {
      {"GS 8 L count of 4 GiB, 1000 bytes follow", Stream().raw({0x1D, '8', 'L', 0xFF, 0xFF, 0xFF, 0xFF}).raw(filler),
       1007, "exceeds the limit"},
      {"GS 8 L count larger than what follows", Stream().raw({0x1D, '8', 'L', 100, 0, 0, 0, 48, 112}).raw(Bytes(10, 1)),
       19, "truncated"},
      {"GS ( k count of 65535, 10 bytes follow",
       Stream().raw({0x1D, '(', 'k', 0xFF, 0xFF, 49, 80, 48}).raw(Bytes(10, 'q')), 18, "truncated"},
      {"GS v 0 of 65535 x 65535 bytes", Stream().raw({0x1D, 'v', '0', 0, 0xFF, 0xFF, 0xFF, 0xFF}).raw(filler), 1008,
       "exceeds the limit"},
      {"ESC * with its data missing", Stream().raw({0x1B, '*', 33, 0xFF, 0xFF}).raw(filler), 1005, "truncated"},
  };
  for (const CountCase& c : cases) {
    const std::vector<Event> events = Decode(c.bytes);
    // Exactly one event: the filler belongs to the dropped command and must not come back as text.
    ASSERT_EQ(events.size(), 1u) << c.name;
    EXPECT_EQ(events[0].op, Op::Dropped) << c.name;
    EXPECT_EQ(events[0].length, c.droppedLength) << c.name;
    EXPECT_NE(events[0].note.find(c.note), std::string::npos) << c.name << ": " << events[0].note;
  }
}

TEST(BadInput, DecodingGoesOnAfterAPassedOverCommand) {
  // 20 MB of image data announced and delivered: passed over in pieces, never stored,
  // and what follows is decoded as usual.
  const std::uint32_t count = 20u << 20;
  Decoder decoder;
  decoder.feed(Stream().raw(
      {0x1D, '8', 'L', int(count & 0xFF), int((count >> 8) & 0xFF), int((count >> 16) & 0xFF), int(count >> 24)}));
  const Bytes chunk(1 << 20, 0x10);  // DLE bytes: nothing in skipped data is a command
  // Twenty pieces of 1 MiB. The decoder must still be inside the command before each one and out
  // of it right after the last, which pins the end of the skipped data to the exact byte.
  for (std::uint32_t sent = 0; sent < count; sent += 1 << 20) {
    EXPECT_TRUE(decoder.inCommand());
    decoder.feed(chunk);
  }
  EXPECT_FALSE(decoder.inCommand());
  decoder.feed(Stream().text("ok\n"));
  decoder.finish();
  const std::vector<Event>& events = decoder.events();
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[0].op, Op::Dropped);
  // The header counts too: 7 + 20971520 = 20971527, which is also the offset where the text
  // starts.
  EXPECT_EQ(events[0].length, 7u + count);
  EXPECT_TRUE(events[0].data.empty());
  EXPECT_EQ(events[1].op, Op::Text);
  EXPECT_EQ(events[1].offset, 7u + count);
  EXPECT_EQ(events[2].op, Op::LineFeed);
}

TEST(BadInput, GarbageIsDecodedRenderedAndAccountedFor) {
  Random random(20240611);
  Bytes noise(1 << 20);
  // Takes the top eight bits of each 32-bit number.
  for (auto& b : noise) b = static_cast<std::uint8_t>(random.next() >> 24);
  std::string why;
  EXPECT_TRUE(vprinter::CheckStream(noise.data(), noise.size(), &why)) << why;

  // Streams made mostly of command introducers, so that commands are cut everywhere.
  const std::uint8_t alphabet[] = {0x1B, 0x1D, 0x10, 0x1C, 0x04, 0x0A, '(', 'k', 'L', '8', 'v', '0', 'D',  '&',
                                   0,    1,    2,    48,   49,   50,   65,  67,  69,  80,  81,  112, 0xFF, 'A'};
  // Lengths run from 0 to 2999, so an empty stream is possible. The generator carries on from the
  // noise above, so changing the noise size changes these rounds as well.
  for (int round = 0; round < 300; ++round) {
    Bytes s(random.below(3000));
    for (auto& b : s) b = alphabet[random.below(sizeof alphabet)];
    ASSERT_TRUE(vprinter::CheckStream(s.data(), s.size(), &why)) << "round " << round << ": " << why;
  }
}

// Collects the golden receipt and each .bin file of the seeds folder, in the order readdir gives
// them. A folder that cannot be opened leaves just the receipt, which the caller's minimum of five
// then reports.
std::vector<Bytes> Seeds() {
  std::vector<Bytes> seeds = {ReadBytes(vptest::SourceDir() + "/golden/receipt.bin")};
  const std::string folder = vptest::SourceDir() + "/seeds";
  if (DIR* dir = ::opendir(folder.c_str())) {
    while (const dirent* entry = ::readdir(dir)) {
      const std::string name = entry->d_name;
      // The size check comes first because size() - 4 would wrap for shorter names and make substr
      // throw.
      if (name.size() > 4 && name.substr(name.size() - 4) == ".bin") seeds.push_back(ReadBytes(folder + "/" + name));
    }
    ::closedir(dir);
  }
  return seeds;
}

TEST(BadInput, FuzzEntryPointRunsOverTheSeedsAndTheirMutations) {
  const std::vector<Bytes> seeds = Seeds();
  ASSERT_GE(seeds.size(), 5u);
  Random random(7);
  std::string why;
  for (std::size_t i = 0; i < seeds.size(); ++i) {
    const Bytes& seed = seeds[i];
    EXPECT_EQ(LLVMFuzzerTestOneInput(seed.data(), seed.size()), 0);
    for (int m = 0; m < 40; ++m) {
      Bytes mutant = seed;
      const int edits = 1 + static_cast<int>(random.below(8));
      // Deleting or cutting can empty the mutant; the loop then ends, as there is no position left
      // to edit.
      for (int k = 0; k < edits && !mutant.empty(); ++k) {
        const std::size_t at = random.below(mutant.size());
        switch (random.below(4)) {
          case 0:
            mutant[at] = static_cast<std::uint8_t>(random.next());
            break;
          case 1:
            mutant.erase(mutant.begin() + static_cast<std::ptrdiff_t>(at));
            break;
          case 2:
            // Inserts before an existing byte, so this edit does not append at the end.
            mutant.insert(mutant.begin() + static_cast<std::ptrdiff_t>(at), static_cast<std::uint8_t>(random.next()));
            break;
          default:
            // Cuts the stream at the chosen position; position 0 leaves nothing.
            mutant.resize(at);
            break;
        }
      }
      ASSERT_TRUE(vprinter::CheckStream(mutant.data(), mutant.size(), &why))
          << "seed " << i << ", mutant " << m << ": " << why;
    }
  }
}

}  // namespace
