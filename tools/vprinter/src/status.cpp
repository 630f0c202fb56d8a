/*
 * Builds the one-byte answers to status requests from the simulated condition, and reads that
 * condition from a small text language. ParseControlText splits the text into words; SetStateWord
 * looks at each first, and what it does not know is tried as a fault setting. StatusReply works on
 * the resulting PrinterStatus alone.
 */
#include "vprinter/status.h"

#include <cstdlib>
#include <sstream>

namespace vprinter {

int StatusReply(const PrinterStatus& s, int n) {
  // These bits are set in each valid answer and conditions are ORed on top: for n = 2, an open
  // cover and no paper give 0x12 | 0x04 | 0x20 = 0x36.
  int reply = 0x12;
  switch (n) {
    case 1:
      if (s.drawerPinHigh) reply |= 0x04;
      if (s.offline || s.coverOpen || s.paperEnd || s.error) reply |= 0x08;
      break;
    case 2:
      if (s.coverOpen) reply |= 0x04;
      if (s.paperEnd) reply |= 0x20;
      if (s.error) reply |= 0x40;
      break;
    case 3:
      if (s.error) reply |= 0x20;
      break;
    case 4:
      if (s.paperNearEnd) reply |= 0x0C;
      if (s.paperEnd) reply |= 0x60;
      break;
    default:
      return -1;
  }
  return reply;
}

bool SetStateWord(const std::string& word, PrinterStatus& status) {
  for (const StateWord& state : kStateWords)
    if (word == state.word) {
      status.*state.flag = true;
      return true;
    }
  return false;
}

void ParseControlText(const std::string& text, PrinterStatus& status, Faults& faults, std::string* unknown) {
  // Both outputs start from their defaults, so a word taken out of the text ends its condition.
  status = PrinterStatus{};
  faults = Faults{};
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    // A # starts a comment that runs to the end of the line.
    const auto hash = line.find('#');
    if (hash != std::string::npos) line.erase(hash);
    std::istringstream words(line);
    std::string word;
    while (words >> word) {
      std::string key = word, value;
      const auto eq = word.find('=');
      if (eq != std::string::npos) {
        key = word.substr(0, eq);
        value = word.substr(eq + 1);
      }
      const long long number = std::strtoll(value.c_str(), nullptr, 10);
      if (SetStateWord(key, status)) continue;
      if (key == "no-answer")
        faults.noAnswer = true;
      else if (key == "answer-delay" && !value.empty() && number >= 0)
        faults.answerDelayMs = static_cast<int>(number > 600000 ? 600000 : number);
      else if (key == "close-after" && !value.empty() && number >= 0)
        faults.closeAfterBytes = number;
      else if (unknown) {
        if (!unknown->empty()) *unknown += ' ';
        *unknown += word;
      }
    }
  }
}

}  // namespace vprinter
