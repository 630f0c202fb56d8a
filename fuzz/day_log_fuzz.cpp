// libFuzzer entry for the day-file reader of the log replay (a day file may be cut, edited
// or damaged by hand before it is replayed).
// Besides what the sanitizers catch, it checks that the reader finds the same things
// whatever pieces the text arrives in: whole, byte by byte, and in pieces whose sizes come
// from the input itself, as a file or a ZIP entry is read in chunks.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "replay/day_log.h"

namespace {

void Fail(const char* why) {
  std::fprintf(stderr, "day log fuzz: %s\n", why);
  std::abort();
}

struct Found {
  std::vector<std::string> events;
  std::uint64_t lines = 0;
  std::string date;
  bool operator==(const Found& o) const { return events == o.events && lines == o.lines && date == o.date; }
};

// How the text is cut into pieces: whole, byte by byte, or in pieces of 1 to 97 bytes whose
// sizes come from the byte where each piece starts.
enum class Cut { Whole, Bytes, Uneven };

Found Read(const std::uint8_t* data, std::size_t size, Cut cut) {
  Found found;
  auto place = [](const char* what, const velpra::replay::LogPlace& at) {
    return std::string(what) + " " + std::to_string(at.line) + " " + std::to_string(at.seconds);
  };
  velpra::replay::DayLogSink sink;
  sink.connect = [&](const velpra::replay::LogPlace& at, const std::string& text) {
    if (at.seconds < 0 || at.seconds > 86399) Fail("a time of day out of range");
    found.events.push_back(place("connect", at) + " " + text);
  };
  sink.close = [&](const velpra::replay::LogPlace& at) { found.events.push_back(place("close", at)); };
  sink.sent = [&](const velpra::replay::LogPlace& at, const std::vector<std::uint8_t>& bytes) {
    found.events.push_back(place("sent", at) + " " + std::string(bytes.begin(), bytes.end()));
  };
  sink.gap = [&](std::uint64_t line, const std::string& why) {
    found.events.push_back("gap " + std::to_string(line) + " " + why);
  };
  sink.problem = [&](std::uint64_t line, const std::string& why) {
    found.events.push_back("problem " + std::to_string(line) + " " + why);
  };
  sink.call = [&](const velpra::replay::LogPlace& at, const std::string& name) {
    found.events.push_back(place("call", at) + " " + name);
  };
  sink.arguments = [&](const velpra::replay::LogPlace& at, const std::string& text) {
    if (text.size() > velpra::replay::kMaxArgumentText) Fail("an argument line past its bound");
    found.events.push_back(place("arguments", at) + " " + text);
  };
  sink.result = [&](const velpra::replay::LogPlace& at, const std::string& value) {
    found.events.push_back(place("result", at) + " " + value);
  };
  sink.logSwitched = [&](const velpra::replay::LogPlace& at) { found.events.push_back(place("log on", at)); };
  sink.timeout = [&](const velpra::replay::LogPlace& at) { found.events.push_back(place("timeout", at)); };
  velpra::replay::DayLogReader reader(sink);
  // Each piece is handed over in a heap block of exactly its size, so a read past it shows.
  // A block is reused while the size stays the same: a fresh one per byte (and a table of
  // piece sizes as long as the input) made this target's inputs cost about twice as much.
  std::vector<char> chunk;
  for (std::size_t at = 0; at < size;) {
    std::size_t n = cut == Cut::Whole ? size : cut == Cut::Bytes ? 1 : 1 + data[at] % 97;
    if (n > size - at) n = size - at;
    if (chunk.size() != n) {
      chunk.clear();
      chunk.shrink_to_fit();
      chunk.resize(n);
    }
    std::copy(data + at, data + at + n, chunk.begin());
    reader.feed(chunk.data(), chunk.size());
    at += n;
  }
  reader.finish();
  found.lines = reader.lines();
  found.date = reader.date();
  return found;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const Found whole = Read(data, size, Cut::Whole);
  if (!(Read(data, size, Cut::Bytes) == whole)) Fail("read byte by byte it found other things");
  if (!(Read(data, size, Cut::Uneven) == whole)) Fail("read in uneven pieces it found other things");
  return 0;
}
