// Renders a long receipt (about 2,000 dots of paper: text, two bar codes, a QR Code and a
// 576 x 400 image) many times and prints how long decoding, rendering and writing the PNG
// take. Run it by hand: build/native/tools/vprinter/vprinter_bench [iterations]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "vprinter/bitmap.h"
#include "vprinter/decoder.h"
#include "vprinter/renderer.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using Clock = std::chrono::steady_clock;

void Add(Bytes& b, std::initializer_list<int> bytes) {
  for (int v : bytes) b.push_back(static_cast<std::uint8_t>(v));
}

// Copies the characters without a terminator; a char array passed here is taken up to its first
// zero byte.
void Add(Bytes& b, const std::string& text) { b.insert(b.end(), text.begin(), text.end()); }

// Each length byte in here must match the data that follows it, or the commands after it would be
// parsed from the wrong place.
Bytes Receipt() {
  Bytes b;
  Add(b, {0x1B, '@', 0x1B, 't', 16, 0x1B, 'a', 1, 0x1D, '!', 0x11});
  Add(b, "BENCH STORE\n");
  Add(b, {0x1D, '!', 0, 0x1B, 'a', 0});
  for (int i = 1; i <= 30; ++i) {
    char line[64];
    // The space after each hex escape ends it; a hex digit there would be read as part of the
    // escape.
    std::snprintf(line, sizeof line, "%02d Item n\xBA %04d  caf\xE9 x1\t%3d,%02d\n", i, i * 37, i * 3, i % 100);
    if (i % 5 == 0) Add(b, {0x1B, 'E', 1});
    Add(b, line);
    if (i % 5 == 0) Add(b, {0x1B, 'E', 0});
  }
  Add(b, {0x1B, 'a', 1, 0x1D, 'h', 80, 0x1D, 'w', 3, 0x1D, 'H', 2});
  // The 14 counts the data bytes that follow, including the {B prefix that selects the code set.
  Add(b, {0x1D, 'k', 73, 14});
  Add(b, "{BBENCH-000123");
  Add(b, {0x0A, 0x1D, 'k', 67, 13});
  Add(b, "4006381333931\n");
  const std::string qr = "https://example.org/receipt?id=000123&total=1234.56";
  Add(b, {0x1D, '(', 'k', 4, 0, 49, 65, 50, 0, 0x1D, '(', 'k', 3, 0, 49, 67, 5, 0x1D, '(', 'k', 3, 0, 49, 69, 49});
  // The length covers the three bytes 49, 80, 48 plus the text: 51 + 3 = 54 here. The high byte is
  // fixed at 0, so the text can be at most 252 bytes.
  Add(b, {0x1D, '(', 'k', static_cast<int>(qr.size() + 3), 0, 49, 80, 48});
  Add(b, qr);
  Add(b, {0x1D, '(', 'k', 3, 0, 49, 81, 48, 0x0A});
  const int w = 576, h = 400;
  // 72 bytes a row times 400 rows, plus the ten parameter bytes from 48 to the height: 28,810,
  // sent low byte first as 138, 112, 0, 0.
  const std::uint32_t count = static_cast<std::uint32_t>(w / 8 * h + 10);
  Add(b, {0x1D, '8', 'L', static_cast<int>(count & 0xFF), static_cast<int>(count >> 8), 0, 0, 48, 112, 48, 1, 1, 49,
          w & 0xFF, w >> 8, h & 0xFF, h >> 8});
  // Bytes alternate along a row and swap every eight rows, giving a checkerboard of 8-dot squares
  // shifted by four dots.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w / 8; ++x) b.push_back(static_cast<std::uint8_t>(((x + y / 8) % 2) ? 0xF0 : 0x0F));
  // The command above only stores the image; this one prints it.
  Add(b, {0x1D, '(', 'L', 2, 0, 48, 50, 0x1B, 'a', 0});
  for (int i = 0; i < 6; ++i) Add(b, "Thank you for your visit - totals and taxes\n");
  Add(b, {0x1D, 'V', 65, 0});
  return b;
}

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Sorts its own copy. An even count yields the upper of the two middle values, and an empty vector
// is not allowed.
double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  // Text that is not a number gives 0, which is raised to 1 so that Median has a value.
  const int iterations = argc > 1 ? std::max(1, std::atoi(argv[1])) : 50;
  const Bytes receipt = Receipt();
  const std::string png = "/tmp/vprinter_bench.png";

  // The first run loads the fonts; it is reported on its own.
  auto t0 = Clock::now();
  std::vector<vprinter::Event> events = vprinter::Decode(receipt);
  vprinter::PrinterModel model;
  vprinter::RenderResult first = vprinter::Render(events, model, vprinter::RenderOptions{});
  const double firstMs = Ms(Clock::now() - t0);

  std::vector<double> decode, render, write;
  for (int i = 0; i < iterations; ++i) {
    auto a = Clock::now();
    events = vprinter::Decode(receipt);
    auto b = Clock::now();
    // Each run starts from a default model, as the first did; building it counts towards the
    // render time.
    vprinter::PrinterModel fresh;
    vprinter::RenderResult result = vprinter::Render(events, fresh, vprinter::RenderOptions{});
    auto c = Clock::now();
    std::string error;
    if (!vprinter::WritePng(png, result.paper, &error)) {
      std::fprintf(stderr, "%s\n", error.c_str());
      return 1;
    }
    auto d = Clock::now();
    decode.push_back(Ms(b - a));
    render.push_back(Ms(c - b));
    write.push_back(Ms(d - c));
  }
  std::printf("receipt: %zu bytes, %zu events, paper %d x %d dots\n", receipt.size(), events.size(), first.paper.width,
              first.paper.height);
  std::printf("first run (fonts loaded): %.2f ms\n", firstMs);
  // The total is the sum of the three medians, not the median of whole runs.
  std::printf("median of %d runs: decode %.2f ms, render %.2f ms, PNG %.2f ms, total %.2f ms\n", iterations,
              Median(decode), Median(render), Median(write), Median(decode) + Median(render) + Median(write));
  std::remove(png.c_str());
  return 0;
}
