// Day files written line by line for the replay's tests, with the library's own hex dump,
// so that damage can be put exactly where a test wants it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace replaytest {

class DayLogText {
 public:
  DayLogText& header(const std::string& date = "17/12/2026");
  DayLogText& entry(const std::string& time, const std::string& text);
  DayLogText& dump(const std::string& time, const std::vector<std::uint8_t>& bytes, const char* prefix = "LLO");
  const std::vector<std::string>& lines() const { return lines_; }
  std::vector<std::string>& lines() { return lines_; }
  // The lines joined with `end` after each.
  std::string text(const std::string& end = "\n") const;
  // 1-based number of the first line holding `part`, 0 when none does.
  std::size_t lineOf(const std::string& part, std::size_t from = 1) const;

 private:
  std::vector<std::string> lines_;
};

std::vector<std::uint8_t> Bytes(const std::string& text);

}  // namespace replaytest
