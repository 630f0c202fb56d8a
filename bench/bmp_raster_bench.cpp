// How long turning a 576 x 2,000 one-bit BMP into raster graphics commands takes, against a
// plain copy of the same file bytes, measured side by side in one run. Both sides allocate
// their output, as the library does. The ratio of the fastest rounds is the one to read: a
// round's copy can be several times slower when the allocator places source and target at
// the same offset within a page, which makes medians swing with the machine. Run it by hand:
//   build/native/tests/commands/bmp_raster_bench [rounds]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "velpra/commands/bmp_reader.h"
#include "velpra/commands/commands.h"

namespace {

using Bytes = std::vector<uint8_t>;
using Clock = std::chrono::steady_clock;

void PutLe(Bytes& b, uint32_t value, int count) {
  for (int i = 0; i < count; ++i) b.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// A bottom-up file with the classic 40-byte header and the given first colour entry.
Bytes MakeFile(uint32_t width, uint32_t height, uint32_t firstColour) {
  const uint32_t stride = (width + 31) / 32 * 4;
  Bytes b = {'B', 'M'};
  PutLe(b, 62 + stride * height, 4);
  PutLe(b, 0, 4);
  PutLe(b, 62, 4);
  PutLe(b, 40, 4);
  PutLe(b, width, 4);
  PutLe(b, height, 4);
  PutLe(b, 1, 2);
  PutLe(b, 1, 2);
  for (int i = 0; i < 6; ++i) PutLe(b, 0, 4);
  PutLe(b, firstColour, 4);
  PutLe(b, firstColour ^ 0x00FFFFFFu, 4);
  for (uint32_t i = 0; i < stride * height; ++i) b.push_back(static_cast<uint8_t>(i * 2654435761u >> 24));
  return b;
}

double Microseconds(Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); }

// The fastest of `rounds` alternating timings of each side, so both see the same machine load.
void Compare(const char* what, const Bytes& file, int rounds) {
  std::vector<double> convert, copy;
  size_t sink = 0;
  for (int r = 0; r < rounds; ++r) {
    auto start = Clock::now();
    Bytes commands;
    velpra::AppendBmpCommands(file.data(), file.size(), commands);
    convert.push_back(Microseconds(Clock::now() - start));
    sink += commands.size();

    start = Clock::now();
    Bytes plain(file.begin(), file.end());
    copy.push_back(Microseconds(Clock::now() - start));
    sink += plain.size();
  }
  const double best = *std::min_element(convert.begin(), convert.end());
  const double bestCopy = *std::min_element(copy.begin(), copy.end());
  std::sort(convert.begin(), convert.end());
  std::sort(copy.begin(), copy.end());
  const double median = convert[convert.size() / 2], medianCopy = copy[copy.size() / 2];
  std::printf("%-24s fastest: convert %6.1f us, copy %6.1f us, ratio %4.2f x   medians: %6.1f us, %6.1f us  [%zu]\n",
              what, best, bestCopy, best / bestCopy, median, medianCopy, sink % 10);
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
  std::printf("576 x 2000 one-bit BMP (%d rounds a side; goal: fastest ratio within 5 x)\n", rounds);
  Compare("white first colour", MakeFile(576, 2000, 0x00FFFFFF), rounds);
  Compare("black first (inverted)", MakeFile(576, 2000, 0x00000000), rounds);
  Compare("odd width 571, black", MakeFile(571, 2000, 0x00000000), rounds);
  return 0;
}
