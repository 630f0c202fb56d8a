// Replaying a long day: writes a day file holding 50 MB of printer traffic (receipts with a
// logo, text, a bar code and a QR Code, each sent in writes of up to 8192 bytes with the
// status checks between), then replays it and prints how fast, and where the time goes.
// Run it by hand; it is no test:  build/native/tools/cli/replay_bench [MB]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "replay/replay.h"
#include "velpra/log/hex_dump.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

void Add(Bytes& b, std::initializer_list<int> bytes) {
  for (int v : bytes) b.push_back(static_cast<std::uint8_t>(v));
}
void Add(Bytes& b, const std::string& text) { b.insert(b.end(), text.begin(), text.end()); }

Bytes Receipt(int number) {
  Bytes b;
  Add(b, {0x1B, '@', 0x1B, 't', 16, 0x1B, 'a', 1});
  // A 576 x 120 logo as raster graphics.
  Add(b, {0x1D, 'v', '0', 0, 72, 0, 120, 0});
  std::uint32_t x = 0x9E3779B9u ^ static_cast<std::uint32_t>(number);
  for (int i = 0; i < 72 * 120; ++i) {
    x ^= x << 13, x ^= x >> 17, x ^= x << 5;
    b.push_back(static_cast<std::uint8_t>(i % 72 < 8 || i % 72 > 63 ? 0 : x >> 24));
  }
  Add(b, {0x1D, '!', 0x11});
  Add(b, "RECEIPT " + std::to_string(number) + "\n");
  Add(b, {0x1D, '!', 0, 0x1B, 'a', 0});
  for (int line = 0; line < 30; ++line) {
    char text[64];
    std::snprintf(text, sizeof text, "%02d Item number %-16d %3d,%02d\n", line, number * 31 + line, line * 7 % 100,
                  line * 13 % 100);
    Add(b, text);
  }
  Add(b, {0x1B, 'E', 1});
  Add(b, "TOTAL                          999,99\n");
  Add(b, {0x1B, 'E', 0, 0x1D, 'h', 60, 0x1D, 'w', 2, 0x1D, 'H', 2, 0x1D, 'k', 4});
  Add(b, "R" + std::to_string(number));
  Add(b, {0x00});
  const std::string qr = "https://example.invalid/r/" + std::to_string(number);
  const int store = static_cast<int>(qr.size()) + 3;
  Add(b, {0x1D, '(', 'k', 3, 0, 49, 67, 4, 0x1D, '(', 'k', store & 0xFF, store >> 8, 49, 80, 48});
  Add(b, qr);
  Add(b, {0x1D, '(', 'k', 3, 0, 49, 81, 48, 0x0A, 0x1D, 'V', 65, 3});
  return b;
}

std::string Clock(int seconds) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d  ", seconds / 3600 % 24, seconds / 60 % 60, seconds % 60);
  return text;
}

// The file as the library writes it, built with its own dump routine.
std::uint64_t WriteDay(const std::string& path, std::uint64_t trafficBytes, int& receipts) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return 0;
  std::fputs("Arquivo criado em 17/12/2026 \n", f);
  std::uint64_t sent = 0;
  int seconds = 8 * 3600;
  std::string entry;
  const std::uint8_t probe[3] = {0x10, 0x04, 0x02}, ready = 0x12;
  for (receipts = 0; sent < trafficBytes; ++receipts) {
    seconds += 2;
    const Bytes r = Receipt(receipts);
    entry =
        Clock(seconds) + "HLI ComandoTX\n" + Clock(seconds) + "HLI {\"...\", \"" + std::to_string(r.size()) + "\"}\n";
    entry += Clock(seconds) + "LLO\n";
    velpra::AppendHexDump(entry, probe, 3);
    entry += "\n" + Clock(seconds) + "LLI\n";
    velpra::AppendHexDump(entry, &ready, 1);
    entry += "\n";
    for (std::size_t i = 0; i < r.size(); i += 8192) {
      const std::size_t n = std::min<std::size_t>(8192, r.size() - i);
      entry += Clock(seconds) + "LLO\n";
      velpra::AppendHexDump(entry, r.data() + i, static_cast<std::int32_t>(n));
      entry += "\n";
    }
    entry += Clock(seconds) + "HLO {\"1\"}\n";
    std::fwrite(entry.data(), 1, entry.size(), f);
    sent += r.size() + 3;
  }
  std::fclose(f);
  return sent;
}

}  // namespace

int main(int argc, char** argv) {
  const double megabytes = argc > 1 ? std::atof(argv[1]) : 50.0;
  // The system's temporary folder, so that the Windows build run under Wine writes there too.
  const std::string path =
      (std::filesystem::temp_directory_path() /
       ("velpra-replay-bench-" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()) + ".txt"))
          .string();
  int receipts = 0;
  const std::uint64_t traffic = WriteDay(path, static_cast<std::uint64_t>(megabytes * 1e6), receipts);
  if (traffic == 0) {
    std::fprintf(stderr, "cannot write %s\n", path.c_str());
    return 1;
  }
  std::FILE* f = std::fopen(path.c_str(), "rb");
  std::fseek(f, 0, SEEK_END);
  const double fileMb = static_cast<double>(std::ftell(f)) / 1e6;
  std::fclose(f);

  // The reader alone, then the whole replay (no files written, so the disk does not count).
  // CPU time beside the wall clock: on a shared machine the wall clock also counts the
  // time other processes held the cores.
  auto start = std::chrono::steady_clock::now();
  std::clock_t cpuStart = std::clock();
  std::uint64_t dumped = 0;
  {
    velpra::replay::DayLogSink sink;
    sink.connect = [](const velpra::replay::LogPlace&, const std::string&) {};
    sink.close = [](const velpra::replay::LogPlace&) {};
    sink.sent = [&](const velpra::replay::LogPlace&, const Bytes& b) { dumped += b.size(); };
    sink.gap = [](std::uint64_t, const std::string&) {};
    sink.problem = [](std::uint64_t, const std::string&) {};
    velpra::replay::DayLogReader reader(sink);
    std::FILE* in = std::fopen(path.c_str(), "rb");
    std::vector<char> buffer(1 << 20);
    for (std::size_t n; (n = std::fread(buffer.data(), 1, buffer.size(), in)) > 0;) reader.feed(buffer.data(), n);
    std::fclose(in);
    reader.finish();
  }
  const double readOnly = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const double readOnlyCpu = static_cast<double>(std::clock() - cpuStart) / CLOCKS_PER_SEC;
  cpuStart = std::clock();

  velpra::replay::ReplayReport report;
  std::string error;
  if (!velpra::replay::ReplayLog(path, {}, report, {}, &error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  const double replayCpu = static_cast<double>(std::clock() - cpuStart) / CLOCKS_PER_SEC;
  std::remove(path.c_str());
  const double mb = static_cast<double>(traffic) / 1e6;
  const velpra::replay::ReplayTimes& t = report.times;
  std::printf("day file: %.1f MB of text, %.1f MB of traffic in %d receipts (%llu bytes read back)\n", fileMb, mb,
              receipts, static_cast<unsigned long long>(dumped));
  const double parseDecode = t.parse() + t.decode;
  std::printf("reading alone:        %6.2f s  %7.1f MB/s of traffic; CPU %6.2f s, %7.1f MB/s\n", readOnly,
              mb / readOnly, readOnlyCpu, mb / readOnlyCpu);
  std::printf("whole replay:         %6.2f s  %7.1f MB/s, %d jobs; CPU %6.2f s, %7.1f MB/s\n", t.total, mb / t.total,
              report.jobsWritten, replayCpu, mb / replayCpu);
  std::printf("  parsing             %6.2f s  %5.1f %%\n", t.parse(), 100 * t.parse() / t.total);
  std::printf("  decoding            %6.2f s  %5.1f %%\n", t.decode, 100 * t.decode / t.total);
  std::printf("  drawing             %6.2f s  %5.1f %%\n", t.draw, 100 * t.draw / t.total);
  std::printf(
      "parsing and decoding: %7.1f MB/s of traffic by the wall clock, %.1f MB/s by CPU time "
      "(their share of the CPU time) (aim: 50)\n",
      mb / parseDecode, mb / (parseDecode / t.total * replayCpu));
  return report.problems.empty() ? 0 : 1;
}
