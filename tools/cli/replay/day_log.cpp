/*
 * Turns the raw text of a log, handed over in chunks, into callbacks on a DayLogSink. feed cuts
 * the chunks into lines and onLine sorts each one by the current state: a stamped entry goes to
 * onEntry, a tab row inside a dump to onRow, other text to the open argument line. Dumps and
 * arguments gather in members and are handed over only when the next entry, a header or finish
 * ends them, so finish must follow the last feed. The problem handler is called without a test and
 * must be set; the others may stay empty.
 */
#include "replay/day_log.h"

#include <algorithm>
#include <cstring>

namespace velpra::replay {
namespace {

constexpr int kRowBytes = 16;
// Each cell is two hex digits and a blank, so a row's cells take 48 characters.
constexpr std::size_t kCellsWidth = 3 * kRowBytes;
constexpr char kHeader[] = "Arquivo criado em ";
constexpr char kMoreNotShown[] = "\t... ";
constexpr char kCallLine[] = "HLI ";
constexpr char kArgumentsLine[] = "HLI {";
constexpr char kResultLine[] = "HLO ";
constexpr char kVersionLine[] = "LIB VERSION";
// The longest line kept: far above any entry (a caller's text of a few kilobytes).
constexpr std::size_t kMaxLine = 16u << 20;

// Hex digit values, -1 for anything else; the dumps use upper case only.
struct HexTable {
  signed char value[256];
  HexTable() {
    // Filling with the byte 0xFF reads back as -1 in each signed char.
    std::memset(value, -1, sizeof value);
    for (int i = 0; i < 10; ++i) value['0' + i] = static_cast<signed char>(i);
    for (int i = 0; i < 6; ++i) value['A' + i] = static_cast<signed char>(10 + i);
  }
};
const HexTable kHex;

bool Digit(char c) { return c >= '0' && c <= '9'; }

// "HH:MM:SS  " at the start of a line gives the seconds of the day, else -1.
int EntryTime(const char* t, std::size_t n) {
  // The length test comes first because the fixed positions after it need ten characters.
  if (n < 10 || t[2] != ':' || t[5] != ':' || t[8] != ' ' || t[9] != ' ') return -1;
  for (int i : {0, 1, 3, 4, 6, 7})
    if (!Digit(t[i])) return -1;
  const int h = (t[0] - '0') * 10 + (t[1] - '0');
  const int m = (t[3] - '0') * 10 + (t[4] - '0');
  const int s = (t[6] - '0') * 10 + (t[7] - '0');
  if (h > 23 || m > 59 || s > 59) return -1;
  // 08:05:30 gives 28800 + 300 + 30 = 29130.
  return h * 3600 + m * 60 + s;
}

bool Is(const char* text, std::size_t size, const char* word) {
  const std::size_t n = std::strlen(word);
  return size == n && std::memcmp(text, word, n) == 0;
}

bool StartsWith(const char* text, std::size_t size, const char* word) {
  const std::size_t n = std::strlen(word);
  return size >= n && std::memcmp(text, word, n) == 0;
}

bool EndsWith(const char* text, std::size_t size, const char* word) {
  const std::size_t n = std::strlen(word);
  // Comparing the sizes first keeps size - n from wrapping below zero.
  return size >= n && std::memcmp(text + size - n, word, n) == 0;
}

// {"1"} gives 1; a line of another shape is handed over as it stands.
std::string ResultValue(const char* text, std::size_t size) {
  // Four characters are the least that hold both quotes; with three, one quote would match twice
  // and size - 4 would wrap. {""} gives an empty value.
  if (size >= 4 && text[0] == '{' && text[1] == '"' && text[size - 2] == '"' && text[size - 1] == '}')
    return std::string(text + 2, size - 4);
  return std::string(text, size);
}

char Shown(std::uint8_t b) { return (b >= 0x20 && b <= 0x7E) ? static_cast<char>(b) : '.'; }

}  // namespace

int ParseClock(const std::string& text) {
  // The size test guards the fixed positions. 08:30 gives 510, while 8:30 and 24:00 give -1.
  if (text.size() != 5 || text[2] != ':' || !Digit(text[0]) || !Digit(text[1]) || !Digit(text[3]) || !Digit(text[4]))
    return -1;
  const int h = (text[0] - '0') * 10 + (text[1] - '0');
  const int m = (text[3] - '0') * 10 + (text[4] - '0');
  if (h > 23 || m > 59) return -1;
  return h * 60 + m;
}

DayLogReader::DayLogReader(DayLogSink sink) : sink_(std::move(sink)) {}

// A line that lies whole in one chunk is read in place; only a line split between chunks is copied
// through partial_.
void DayLogReader::feed(const char* data, std::size_t size) {
  const char* end = data + size;
  while (data < end) {
    const char* nl = static_cast<const char*>(std::memchr(data, '\n', static_cast<std::size_t>(end - data)));
    if (nl == nullptr) {
      // Tested before appending, so partial_ never grows past the limit however many chunks come
      // without a line feed.
      if (!overlong_ && partial_.size() + static_cast<std::size_t>(end - data) > kMaxLine) {
        // No line of the log comes near this; the file is not a log here.
        sink_.problem(line_ + 1, "a line longer than " + std::to_string(kMaxLine) + " bytes; skipped");
        overlong_ = true;
        partial_.clear();
      }
      if (!overlong_) partial_.append(data, end);
      return;
    }
    if (overlong_) {
      // The skipped line still counts, which keeps later line numbers true to the file.
      ++line_;
      overlong_ = false;
    } else if (!partial_.empty()) {
      partial_.append(data, nl);
      onLine(partial_.data(), partial_.size());
      partial_.clear();
    } else {
      onLine(data, static_cast<std::size_t>(nl - data));
    }
    data = nl + 1;
  }
}

void DayLogReader::finish() {
  if (overlong_) {
    ++line_;
    overlong_ = false;
  } else if (!partial_.empty()) {
    // The last line may end without a line feed, so it is still waiting here.
    onLine(partial_.data(), partial_.size());
    partial_.clear();
  }
  endDump();
  endArguments();
  state_ = State::Idle;
}

void DayLogReader::onLine(const char* text, std::size_t size) {
  ++line_;
  if (size > 0 && text[size - 1] == '\r') --size;  // the Windows build writes CR LF
  const bool inDump = state_ == State::Dump || state_ == State::DumpBroken;
  // This test stands before the tab test, since a caller's text may itself hold empty lines or
  // lines that start with a tab.
  if (state_ == State::Arguments && EntryTime(text, size) < 0 && !StartsWith(text, size, kHeader)) {
    // A caller's text with line breaks: every line up to the next entry is its own.
    if (arguments_.size() < kMaxArgumentText) {
      arguments_ += '\n';
      // The line break just added may have filled the last free byte; the difference is then 0,
      // not negative.
      arguments_.append(text, std::min(size, kMaxArgumentText - arguments_.size()));
    }
    return;
  }
  if (size > 0 && text[0] == '\t') {
    if (state_ == State::Dump) {
      onRow(text, size);
    } else if (state_ == State::Idle) {
      sink_.problem(line_, "a dump row without its LLO or LLI line; skipped");
    }
    return;  // rows of a broken dump were announced with it; in text they are text
  }
  const int seconds = EntryTime(text, size);
  if (seconds >= 0) {
    onEntry(seconds, text + 10, size - 10);
    return;
  }
  if (StartsWith(text, size, kHeader)) {
    endDump();
    endArguments();
    state_ = State::Idle;
    date_.assign(text + sizeof kHeader - 1, size - (sizeof kHeader - 1));
    while (!date_.empty() && date_.back() == ' ') date_.pop_back();
    return;
  }
  // Lines without a time stamp continue the text of the entry before (a caller's text
  // may hold line breaks); inside a dump or before any entry they are damage.
  if (inDump || state_ == State::Idle)
    sink_.problem(line_, size == 0 ? "an empty line inside a dump; skipped" : "not a line of the log; skipped");
}

void DayLogReader::onEntry(int seconds, const char* text, std::size_t size) {
  // Whatever is open is handed over before the new entry is looked at, so callbacks keep the order
  // of the file. At most one of the two calls acts, as the reader is in one state at a time.
  endDump();
  endArguments();
  const LogPlace place{line_, seconds};
  if (Is(text, size, "LLO") || Is(text, size, "LLI")) {
    state_ = State::Dump;
    dumpIsSent_ = text[2] == 'O';
    dumpPlace_ = place;
    dump_.clear();
    lastRowShort_ = false;
    return;
  }
  state_ = State::Text;
  if (StartsWith(text, size, "Trying Connect")) {
    // Tested before the plain call line, whose prefix also matches an argument line.
    if (sink_.connect) sink_.connect(place, std::string(text, size));
  } else if (StartsWith(text, size, kArgumentsLine)) {
    state_ = State::Arguments;
    argumentsPlace_ = place;
    arguments_.assign(text + 4, std::min(size - 4, kMaxArgumentText));
  } else if (StartsWith(text, size, kCallLine)) {
    if (sink_.call) sink_.call(place, std::string(text + 4, size - 4));
    // The call is reported before the close, so a listener already has the call open when the port
    // closes.
    if (Is(text, size, "HLI FechaPorta") && sink_.close) sink_.close(place);
  } else if (StartsWith(text, size, kResultLine)) {
    if (sink_.result) sink_.result(place, ResultValue(text + 4, size - 4));
  } else if (StartsWith(text, size, kVersionLine)) {
    if (sink_.logSwitched) sink_.logSwitched(place);
  } else if (StartsWith(text, size, "ERROR_") && EndsWith(text, size, "_TIMEOUT_ERROR")) {
    if (sink_.timeout) sink_.timeout(place);
  }
}

void DayLogReader::endArguments() {
  if (state_ != State::Arguments) return;
  state_ = State::Text;
  if (sink_.arguments) sink_.arguments(argumentsPlace_, arguments_);
  arguments_.clear();
}

void DayLogReader::breakDump(const std::string& why) {
  sink_.problem(line_, "damaged dump row (" + why + "): the rest of the " + (dumpIsSent_ ? "LLO" : "LLI") +
                           " dump of line " + std::to_string(dumpPlace_.line) + " is skipped");
  // dump_ is kept: endDump still hands over the good rows of a sent dump.
  state_ = State::DumpBroken;
}

// Checks the row's offset, cells and characters against each other, and adds its bytes only when
// all agree.
void DayLogReader::onRow(const char* t, std::size_t n) {
  if (StartsWith(t, n, kMoreNotShown)) {
    // The log shows at most 8192 bytes of one run; the rest never reached the file.
    breakDump("bytes not shown in the log");
    return;
  }
  std::size_t p = 1;
  // At most 11 digits are read, so the offset cannot overflow.
  std::uint64_t offset = 0;
  while (p < n && Digit(t[p]) && p < 12) offset = offset * 10 + std::uint64_t(t[p++] - '0');
  // p started at 1 after the tab, so p < 4 means fewer than three digits.
  if (p < 4 || p + 2 > n || t[p] != ':' || t[p + 1] != ' ') {
    breakDump("no offset");
    return;
  }
  p += 2;
  if (lastRowShort_) {
    breakDump("a row after a row of fewer than 16 bytes");
    return;
  }
  // The offset must equal the bytes gathered so far: after two full rows 32 is due, so a lost or
  // repeated row shows here.
  if (offset != dump_.size()) {
    breakDump("offset " + std::to_string(offset) + " where " + std::to_string(dump_.size()) + " was due");
    return;
  }
  if (n < p + kCellsWidth + 1) {
    breakDump("cut short");
    return;
  }
  std::uint8_t row[kRowBytes];
  int count = 0;
  for (int i = 0; i < kRowBytes; ++i) {
    const char* cell = t + p + 3 * i;
    if (cell[2] != ' ') {
      breakDump("cell " + std::to_string(i + 1) + " not followed by a blank");
      return;
    }
    if (cell[0] == ' ' && cell[1] == ' ') continue;  // empty cells fill the last row
    // The cast keeps a byte above 0x7F from becoming a negative index where char is signed.
    const int hi = kHex.value[static_cast<unsigned char>(cell[0])];
    const int lo = kHex.value[static_cast<unsigned char>(cell[1])];
    // count falls behind i once a cell is empty, so a byte after a gap is refused: with cells 1
    // and 2 filled and 3 empty, cell 4 finds count 2 and i 3.
    if (hi < 0 || lo < 0 || count != i) {
      breakDump("cell " + std::to_string(i + 1) + " is not a byte");
      return;
    }
    row[count++] = static_cast<std::uint8_t>(hi * 16 + lo);
  }
  p += kCellsWidth;
  // After a three-digit offset p is 54 here, so a row of 3 bytes must be 58 characters long: 58 -
  // 54 - 1 = 3.
  if (t[p] != ' ' || n - p - 1 != static_cast<std::size_t>(count)) {
    breakDump("the character column does not match the " + std::to_string(count) + " cells");
    return;
  }
  ++p;
  for (int i = 0; i < count; ++i)
    if (t[p + std::size_t(i)] != Shown(row[i])) {
      breakDump("character " + std::to_string(i + 1) + " does not match its cell");
      return;
    }
  // An empty row is accepted only as the whole of an empty dump.
  if (count == 0 && offset != 0) {
    breakDump("an empty row after the first");
    return;
  }
  dump_.insert(dump_.end(), row, row + count);
  lastRowShort_ = count < kRowBytes;
}

// Leaving the dump state first makes a second call do nothing. A damaged received dump is dropped
// whole; a damaged sent dump gives its good rows, then the gap that follows them.
void DayLogReader::endDump() {
  if (state_ != State::Dump && state_ != State::DumpBroken) return;
  const bool broken = state_ == State::DumpBroken;
  state_ = State::Idle;
  if (!dumpIsSent_) {
    if (!broken && !dump_.empty() && sink_.received) sink_.received(dumpPlace_, dump_);
    return;
  }
  if (!dump_.empty() && sink_.sent) sink_.sent(dumpPlace_, dump_);
  if (broken && sink_.gap)
    sink_.gap(dumpPlace_.line, "the LLO dump of line " + std::to_string(dumpPlace_.line) +
                                   " is damaged: bytes after its first " + std::to_string(dump_.size()) +
                                   " are missing");
}

}  // namespace velpra::replay
