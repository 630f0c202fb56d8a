// Times InterpretTags on one tagged receipt, and on a 4,096-byte tagged text beside a plain
// copy of the same bytes. Prints one JSON line of microseconds; bench/tags_bench.py runs it
// beside two other encoders. Run by hand, it is no test.
//   tags_bench RECEIPT.txt [iterations]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "velpra/tags/interpret_tags.h"

namespace {

// The median over batches of the mean time of one call, in microseconds.
template <typename F>
double MedianMicroseconds(F&& call, int iterations) {
  constexpr int kBatches = 15;
  std::vector<double> means;
  for (int b = 0; b < kBatches; ++b) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < iterations; ++i) call();
    const std::chrono::duration<double, std::micro> spent = std::chrono::steady_clock::now() - start;
    means.push_back(spent.count() / iterations);
  }
  std::sort(means.begin(), means.end());
  return means[kBatches / 2];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s RECEIPT.txt [iterations]\n", argv[0]);
    return 2;
  }
  std::string receipt;
  if (std::FILE* in = std::fopen(argv[1], "rb")) {
    char chunk[4096];
    for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, in)) > 0;) receipt.append(chunk, n);
    std::fclose(in);
  }
  if (receipt.empty()) {
    std::fprintf(stderr, "cannot read %s\n", argv[1]);
    return 1;
  }
  const int iterations = argc > 2 ? std::atoi(argv[2]) : 20000;

  // The receipt repeated and cut to 4,096 bytes: the same mix of text and tags.
  std::string text4096;
  while (text4096.size() < 4096) text4096 += receipt;
  text4096.resize(4096);

  size_t sink = 0;  // keeps the work from being optimised away
  const double receiptUs = MedianMicroseconds(
      [&] {
        std::vector<uint8_t> out;
        velpra::InterpretTags(receipt, out);
        sink += out.size();
      },
      iterations);
  const double textUs = MedianMicroseconds(
      [&] {
        std::vector<uint8_t> out;
        velpra::InterpretTags(text4096, out);
        sink += out.size();
      },
      iterations);
  const double copyUs = MedianMicroseconds(
      [&] {
        const auto* bytes = reinterpret_cast<const uint8_t*>(text4096.data());
        std::vector<uint8_t> out(bytes, bytes + text4096.size());
        if (!out.empty()) sink += out.back();
      },
      iterations);
  std::vector<uint8_t> out;
  velpra::InterpretTags(receipt, out);
  std::printf(
      "{\"receipt_bytes\": %zu, \"receipt_us\": %.4f, \"text4096_us\": %.4f, \"copy4096_us\": %.4f, \"sink\": %zu}\n",
      out.size(), receiptUs, textUs, copyUs, sink);
  return 0;
}
