/*
 * Builds printer byte streams for the tests, runs shell commands for them and turns events into
 * comparable text. Each Stream method appends to the same buffer and returns the stream, so the
 * order of the calls is the order of the bytes. The QR Code and PDF417 builders go through
 * symbolCommand, which works out the length field, and GoldenReceipt strings nearly all the
 * builders together into one fixed job.
 */
#include "test_support.h"

#include <cstdio>
#include <sys/wait.h>

#include "vprinter/job.h"

namespace vptest {

// Takes ints so that character literals, hex values and computed lengths mix without casts; only
// the low eight bits are kept.
Stream& Stream::raw(std::initializer_list<int> bytes) {
  for (int v : bytes) b_.push_back(static_cast<std::uint8_t>(v));
  return *this;
}

Stream& Stream::raw(const Bytes& bytes) {
  b_.insert(b_.end(), bytes.begin(), bytes.end());
  return *this;
}

Stream& Stream::text(const std::string& s) {
  b_.insert(b_.end(), s.begin(), s.end());
  return *this;
}

Stream& Stream::symbolCommand(int cn, int fn, const Bytes& params) {
  // The length counts cn and fn as well as the parameters and goes out low byte first: storing
  // "golden QR" has 10 parameters, so 12, 0.
  const std::size_t p = params.size() + 2;
  raw({0x1D, '(', 'k', static_cast<int>(p & 0xFF), static_cast<int>(p >> 8), cn, fn});
  return raw(params);
}

Stream& Stream::qr(const std::string& data, int moduleSize, int level) {
  symbolCommand(49, 65, {50, 0});
  symbolCommand(49, 67, {static_cast<std::uint8_t>(moduleSize)});
  // Levels 0 to 3 become the digits '0' to '3', so 1 is sent as 49.
  symbolCommand(49, 69, {static_cast<std::uint8_t>(48 + level)});
  Bytes store = {48};
  store.insert(store.end(), data.begin(), data.end());
  symbolCommand(49, 80, store);
  return symbolCommand(49, 81, {48});
}

Stream& Stream::pdf417(const std::string& data, int columns, int moduleWidth, int rowHeight, int level) {
  Bytes store = {48};
  store.insert(store.end(), data.begin(), data.end());
  // The data is stored before the settings here, unlike in qr; printing still comes last.
  symbolCommand(48, 80, store);
  symbolCommand(48, 65, {static_cast<std::uint8_t>(columns)});
  symbolCommand(48, 67, {static_cast<std::uint8_t>(moduleWidth)});
  symbolCommand(48, 68, {static_cast<std::uint8_t>(rowHeight)});
  symbolCommand(48, 69, {48, static_cast<std::uint8_t>(48 + level)});
  return symbolCommand(48, 81, {48});
}

Stream& Stream::barcode(int m, const std::string& data) {
  raw({0x1D, 'k', m});
  // The one-byte count limits this form to 255 characters.
  if (m >= 65) raw({static_cast<int>(data.size())});
  text(data);
  if (m < 65) raw({0});
  return *this;
}

Stream& Stream::raster(int width, int height, const Bytes& rows, int scaleX, int scaleY) {
  // The 10 are the bytes from 48 to the height, sent before the rows. A 20 x 6 image has 18 bytes
  // of rows, so the count is 28.
  const std::uint32_t count = static_cast<std::uint32_t>(rows.size() + 10);
  raw({0x1D, '8', 'L', static_cast<int>(count & 0xFF), static_cast<int>((count >> 8) & 0xFF),
       static_cast<int>((count >> 16) & 0xFF), static_cast<int>(count >> 24), 48, 112, 48, scaleX, scaleY, 49,
       width & 0xFF, width >> 8, height & 0xFF, height >> 8});
  raw(rows);
  return raw({0x1D, '(', 'L', 2, 0, 48, 50});
}

Bytes PatternRows(int width, int height, std::uint32_t seed) {
  // Rows are padded to whole bytes: 20 dots take 3.
  Bytes rows(static_cast<std::size_t>((width + 7) / 8 * height));
  // A zero state would stay zero through the shifts and XORs below, so seed 0 becomes 1.
  std::uint32_t x = seed ? seed : 1;
  for (auto& b : rows) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    b = static_cast<std::uint8_t>(x >> 24);
  }
  return rows;
}

Bytes GoldenReceipt() {
  Stream s;
  s.raw({0x10, 0x04, 0x02});  // ready check
  s.raw({0x1B, '@', 0x1B, 't', 16});
  s.raw({0x1B, 'a', 1, 0x1D, '!', 0x11}).text("GOLDEN STORE\n").raw({0x1D, '!', 0});
  s.raw({0x1B, 'a', 0, 0x1B, '3', 24});
  // The literal is split because a hex escape takes every hex digit after it: "\xFAcar" would
  // swallow the c and the a.
  s.text(
      "Caf\xE9 com a\xE7\xFA"
      "car\t1,50\r\n");
  s.raw({0x1B, 'E', 1}).text("Total").raw({0x1B, 'E', 0, 0x09}).text("12,00\n");
  s.raw({0x1B, '-', 2}).text("underlined").raw({0x1B, '-', 0, 0x1B, 'M', 1}).text(" small\n");
  s.raw({0x1B, '!', 0xB9}).text("MODE").raw({0x1B, '!', 0, 0x1D, 'B', 1}).text(" REV ").raw({0x1D, 'B', 0, 0x0A});
  s.raw({0x1B, 'D', 4, 10, 20, 0}).text("a\tb\tc\n");
  s.raw({0x1B, '2', 0x1B, 'J', 40, 0x1B, 'd', 2});
  s.raw({0x1D, 'h', 60, 0x1D, 'w', 2, 0x1D, 'H', 2, 0x1D, 'f', 1});
  s.barcode(73,
            "{B"
            "ABC-123")
      .raw({0x0A});
  s.raw({0x1D, 'k', 0}).text("01234567890").raw({0x0A});  // UPC-A ended by LF
  s.raw({0x1D, 'k', 4}).text("CODE39").raw({0x0A});       // CODE39 without NUL
  s.raw({0x1B, 'p', 0, 25, 250, 0x0C, 0x0C});
  s.qr("golden QR", 4, 1);
  s.raw({0x10, 0x04, 0x04});  // status request between commands
  s.pdf417("golden PDF417", 3, 2, 3, 2);
  s.raster(20, 6, PatternRows(20, 6, 7));
  s.raw({0x1D, '(', 'L', 6, 0, 48, 69, 'A', '1', 1, 1});
  // 2 bytes by 3 rows, which is why six data bytes follow.
  s.raw({0x1D, 'v', '0', 0, 2, 0, 3, 0, 0xF0, 0x0F, 0xAA, 0x55, 0xFF, 0x00});
  s.raw({0x1B, 'Z', 0x1C, '&', 0x1D, 0x7E, 0x1F});  // unknown, ignored, unknown, control byte
  s.raw({0x1D, 'V', 65, 3});
  s.text("after the cut\n").raw({0x1D, 'V', 1});
  return s.bytes();
}

std::string RunCommand(const std::string& command, int* exitCode) {
  std::string output;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) {
    // -1 stands for a shell that didn't start and, below, for a command that didn't exit normally.
    if (exitCode) *exitCode = -1;
    return output;
  }
  char buffer[4096];
  std::size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, got);
  const int status = ::pclose(pipe);
  if (exitCode) *exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return output;
}

std::string EventsText(const std::vector<vprinter::Event>& events) {
  // The other fields keep their defaults, so two texts differ only where the events do.
  vprinter::Job job;
  job.events = events;
  return vprinter::JobToJson(job);
}

std::string SourceDir() { return VPRINTER_TEST_SOURCE_DIR; }

}  // namespace vptest
