// How fast the virtual printer decodes the golden receipt (tests/vprinter/golden/receipt.bin),
// and what finding its commands costs through the command table's index against a plain scan
// of every row, measured side by side in one run. The scan, kept only here, is how the
// decoder found a command before the table was indexed, and it did so twice per command:
// once to parse it and once more to name it.
//   vprinter_decode_bench [receipt.bin] [rounds]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "command_table.h"
#include "vprinter/decoder.h"

namespace {

using Clock = std::chrono::steady_clock;
using vprinter::detail::Command;

bool Matches(const vprinter::detail::Key& key, const std::uint8_t* b, std::size_t n) {
  for (std::size_t i = 0; i < key.length && i < n; ++i) {
    if (key.anyLast && i + 1 == key.length) continue;
    if (b[i] != key.bytes[i]) return false;
  }
  return true;
}

// FindCommand as a scan of every row, in the table's order.
const Command* ScanForCommand(const std::uint8_t* b, std::size_t n, std::size_t& need) {
  need = 0;
  const Command* found = nullptr;
  bool open = false, every = false;
  std::size_t fewest = 0;
  for (const Command& row : vprinter::detail::AllCommands()) {
    if (row.key.family != vprinter::detail::Family::Top || !Matches(row.key, b, n)) continue;
    if (row.key.length <= n) {
      if (found == nullptr || (found->key.anyLast && !row.key.anyLast)) found = &row;
      continue;
    }
    open = true;
    every = every || (row.key.anyLast && row.key.length == n + 1);
    const std::size_t size = vprinter::detail::HeaderSize(row);
    if (fewest == 0 || size < fewest) fewest = size;
  }
  if (!open) return found;
  need = every ? fewest : std::min(fewest, n + 1);
  return nullptr;
}

struct Start {
  std::size_t offset, length;
};

// Median over `rounds` of the time per call of `work`, run `batch` times a round, in us.
template <typename Work>
double MedianMicros(int rounds, int batch, Work work) {
  std::vector<double> times;
  for (int r = 0; r < rounds; ++r) {
    const Clock::time_point start = Clock::now();
    for (int i = 0; i < batch; ++i) work();
    times.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count() / batch);
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const std::string path = argc > 1 ? argv[1] : "tests/vprinter/golden/receipt.bin";
  const int rounds = argc > 2 ? std::max(3, std::atoi(argv[2])) : 101;
  std::ifstream in(path, std::ios::binary);
  const std::vector<std::uint8_t> receipt((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (receipt.empty()) {
    std::fprintf(stderr, "cannot read %s\n", path.c_str());
    return 1;
  }
  // Where the decoder looks a command up: every event that starts with a control byte.
  std::vector<Start> starts;
  const std::vector<vprinter::Event> events = vprinter::Decode(receipt);
  for (const vprinter::Event& e : events) {
    const std::size_t offset = static_cast<std::size_t>(e.offset);
    if (receipt[offset] < 0x20) starts.push_back({offset, static_cast<std::size_t>(e.length)});
  }

  volatile std::size_t sink = 0;
  const double decode = MedianMicros(rounds, 200, [&] { sink = sink + vprinter::Decode(receipt).size(); });
  const double indexed = MedianMicros(rounds, 200, [&] {
    for (const Start& s : starts) {
      std::size_t need = 0;
      sink = sink + (vprinter::detail::FindCommand(receipt.data() + s.offset, s.length, need) != nullptr);
    }
  });
  const double scanned = MedianMicros(rounds, 200, [&] {
    for (const Start& s : starts)
      for (int twice = 0; twice < 2; ++twice) {
        std::size_t need = 0;
        sink = sink + (ScanForCommand(receipt.data() + s.offset, s.length, need) != nullptr);
      }
  });
  std::printf("golden receipt: %zu bytes, %zu events, %zu command lookups\n", receipt.size(), events.size(),
              starts.size());
  std::printf("decode: %.2f us per receipt (median of %d rounds)\n", decode, rounds);
  std::printf("lookups: index once %.2f us, scan twice %.2f us, ratio %.2f x\n", indexed, scanned, scanned / indexed);
  // The decoder has no seam for its lookups; what the same decode costs with the scan is
  // the decode with the lookups' difference, both measured in this run.
  std::printf("decode: %.2f us through the index, %.2f us with the scan twice (derived), ratio %.2f x\n", decode,
              decode - indexed + scanned, decode / (decode - indexed + scanned));
  return 0;
}
