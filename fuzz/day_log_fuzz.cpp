// libFuzzer entry for the day-file reader of the log replay (a day file may be cut, edited
// or damaged by hand before it is replayed).
// Besides what the sanitizers catch, it checks that the reader finds the same things
// whatever pieces the text arrives in: whole, byte by byte, and in pieces whose sizes come
// from the input itself, as a file or a ZIP entry is read in chunks.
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

Found Read(const std::uint8_t* data, std::size_t size, const std::vector<std::size_t>& pieces) {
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
  velpra::replay::DayLogReader reader(sink);
  std::size_t at = 0;
  for (std::size_t piece : pieces) {
    if (at >= size) break;
    const std::size_t n = piece < size - at ? piece : size - at;
    std::vector<char> chunk(data + at, data + at + n);  // exactly n bytes, so overreads show
    reader.feed(chunk.data(), chunk.size());
    at += n;
  }
  if (at < size) {
    std::vector<char> rest(data + at, data + size);
    reader.feed(rest.data(), rest.size());
  }
  reader.finish();
  found.lines = reader.lines();
  found.date = reader.date();
  return found;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const Found whole = Read(data, size, {size});
  if (!(Read(data, size, std::vector<std::size_t>(size, 1)) == whole)) Fail("read byte by byte it found other things");
  std::vector<std::size_t> pieces;
  for (std::size_t i = 0; i < size; ++i) pieces.push_back(1 + data[i] % 97);
  if (!(Read(data, size, pieces) == whole)) Fail("read in uneven pieces it found other things");
  return 0;
}
