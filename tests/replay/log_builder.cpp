/*
 * Collects a day file in lines_, one element per line without its ending, so a test can change
 * single lines before text() joins them.
 */
#include "log_builder.h"

#include "velpra/log/hex_dump.h"

namespace replaytest {

DayLogText& DayLogText::header(const std::string& date) {
  lines_.push_back("Arquivo criado em " + date + " ");
  return *this;
}

DayLogText& DayLogText::entry(const std::string& time, const std::string& text) {
  std::string all = time + "  " + text;
  std::size_t start = 0;
  for (std::size_t nl; (nl = all.find('\n', start)) != std::string::npos; start = nl + 1)
    lines_.push_back(all.substr(start, nl - start));
  // What follows the last newline is stored too, so text ending in a newline leaves an empty line.
  lines_.push_back(all.substr(start));
  return *this;
}

DayLogText& DayLogText::dump(const std::string& time, const std::vector<std::uint8_t>& bytes, const char* prefix) {
  std::string text = std::string(prefix) + "\n";
  velpra::AppendHexDump(text, bytes.data(), static_cast<std::int32_t>(bytes.size()));
  return entry(time, text);
}

std::string DayLogText::text(const std::string& end) const {
  std::string out;
  for (const std::string& line : lines_) out += line + end;
  return out;
}

std::size_t DayLogText::lineOf(const std::string& part, std::size_t from) const {
  // A `from` of 0 wraps to a huge index, skips the loop and returns 0, so a failed lookup can be
  // passed on.
  for (std::size_t i = from - 1; i < lines_.size(); ++i)
    if (lines_[i].find(part) != std::string::npos) return i + 1;
  return 0;
}

std::vector<std::uint8_t> Bytes(const std::string& text) { return std::vector<std::uint8_t>(text.begin(), text.end()); }

}  // namespace replaytest
