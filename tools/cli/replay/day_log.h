// Reading a day file of the library's log back into what was sent to the printer.
//
// A day file interleaves the call log (HLI/HLO lines) and the port log of every transport:
// "Trying Connect ..." when a port is opened, an LLO hex dump for every byte run sent, an
// LLI dump for every byte received, a time-out line for a reply that never came. A call is
// a name line "HLI Name", an argument line "HLI {...}" (whose text may run over several
// lines: a caller's text can hold line breaks) and a result line "HLO {"n"}". Entries start with "HH:MM:SS  "; a dump continues with
// one row per 16 bytes, each row a TAB, the offset, 16 cells and the characters. The reader
// takes the text in pieces of any size, so a file or a ZIP entry is read in chunks and never
// held whole.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace velpra::replay {

struct LogPlace {
  std::uint64_t line = 0;  // 1-based line number of the entry's first line
  int seconds = 0;         // time of day of the entry, 0 to 86399
};

// What the reader finds, in the order of the file.
struct DayLogSink {
  // "Trying Connect ETHERNET" (or COM, USB): a port is being opened.
  std::function<void(const LogPlace&, const std::string& text)> connect;
  // "HLI FechaPorta": the port is being closed.
  std::function<void(const LogPlace&)> close;
  // A complete LLO dump (or its rows before a damaged one).
  std::function<void(const LogPlace&, const std::vector<std::uint8_t>& bytes)> sent;
  // A complete LLI dump: bytes the printer sent back (optional).
  std::function<void(const LogPlace&, const std::vector<std::uint8_t>& bytes)> received;
  // Bytes are missing from the stream after the last dump handed to `sent`.
  std::function<void(std::uint64_t line, const std::string& why)> gap;
  // A line that could not be read; it is skipped.
  std::function<void(std::uint64_t line, const std::string& why)> problem;

  // The callbacks below are optional; the replay of the jobs needs none of them.
  // "HLI ImprimeTexto": a call begins. Habilita_Log names itself "Log".
  std::function<void(const LogPlace&, const std::string& name)> call;
  // "HLI {...}": the argument line, braces included, its continuation lines joined with
  // "\n"; cut to kMaxArgumentText bytes.
  std::function<void(const LogPlace&, const std::string& text)> arguments;
  // "HLO {"1"}": the value between the quotes, or all after "HLO " when it has another shape.
  std::function<void(const LogPlace&, const std::string& value)> result;
  // "LIB VERSION ...": Habilita_Log switched the log on; its own HLI lines are missing when
  // the log was off before the call.
  std::function<void(const LogPlace&)> logSwitched;
  // "ERROR_ETHERNET_TIMEOUT_ERROR" (or SERIAL): a reply byte did not come in its window.
  std::function<void(const LogPlace&)> timeout;
};

// The library composes an argument line in a buffer of 8,196 bytes, so a longer one is damage.
constexpr std::size_t kMaxArgumentText = 8196;

class DayLogReader {
 public:
  explicit DayLogReader(DayLogSink sink);

  void feed(const char* data, std::size_t size);
  // The end of the text: a dump still open is handed over.
  void finish();

  std::uint64_t lines() const { return line_; }
  // "17/12/2026" from the header, empty when the file had none.
  const std::string& date() const { return date_; }

 private:
  enum class State { Idle, Text, Arguments, Dump, DumpBroken };

  void onLine(const char* text, std::size_t size);
  void onEntry(int seconds, const char* text, std::size_t size);
  void onRow(const char* text, std::size_t size);
  void endDump();
  void endArguments();
  void breakDump(const std::string& why);

  DayLogSink sink_;
  std::string partial_;    // the line not yet ended by a line feed
  bool overlong_ = false;  // inside a line too long to keep, skipped up to its end
  std::uint64_t line_ = 0;
  State state_ = State::Idle;
  bool dumpIsSent_ = false;
  LogPlace dumpPlace_;
  std::vector<std::uint8_t> dump_;
  bool lastRowShort_ = false;
  LogPlace argumentsPlace_;
  std::string arguments_;
  std::string date_;
};

// "HH:MM" as minutes of the day, or -1.
int ParseClock(const std::string& text);

}  // namespace velpra::replay
