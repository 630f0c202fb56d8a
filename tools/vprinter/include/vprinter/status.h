// The printer's sensor state and the one-byte replies to real-time status requests.
#pragma once

#include <cstdint>
#include <string>

namespace vprinter {

struct PrinterStatus {
  bool coverOpen = false;
  bool paperNearEnd = false;
  bool paperEnd = false;
  bool drawerPinHigh = false;  // level of drawer kick-out connector pin 3
  bool offline = false;        // offline for a reason other than cover, paper or error
  bool error = false;          // an unrecoverable error
};

// The words that name the printer's states in a control file (and, after "--", on the
// program's command line), each with the flag it sets; the live page lists the states set
// in this order.
struct StateWord {
  const char* word;
  bool PrinterStatus::*flag;
};
constexpr StateWord kStateWords[] = {
    {"cover-open", &PrinterStatus::coverOpen},  {"paper-end", &PrinterStatus::paperEnd},
    {"near-end", &PrinterStatus::paperNearEnd}, {"offline", &PrinterStatus::offline},
    {"error", &PrinterStatus::error},           {"drawer-high", &PrinterStatus::drawerPinHigh},
};

// Sets the state `word` names; false for a word that names none.
bool SetStateWord(const std::string& word, PrinterStatus& status);

// Test faults of the status channel and of the connection.
struct Faults {
  bool noAnswer = false;           // status requests are never answered
  int answerDelayMs = 0;           // each answer is sent this late
  long long closeAfterBytes = -1;  // close a connection once it has delivered this many bytes
};

// The reply to DLE EOT n, or -1 for an n outside 1 to 4 (which is not answered).
// Bits 1 and 4 are always set and bits 0 and 7 clear, so a printer in order answers 0x12.
//   n = 1: bit 2 drawer pin 3 high; bit 3 offline (also while the cover is open, the paper
//          has run out or an error stands, as a real printer goes offline then).
//   n = 2: bit 2 cover open; bit 5 printing stopped by paper end; bit 6 error.
//   n = 3: bit 5 unrecoverable error.
//   n = 4: bits 2 and 3 paper near end; bits 5 and 6 paper end.
// Paper end and near end are independent flags: a printer out of paper usually shows both
// (0x7E to n = 4); paper end alone answers 0x72.
int StatusReply(const PrinterStatus& status, int n);

// Reads the words of a control file (see README.md) into a state and faults. Missing words
// mean "clear". Unknown words are returned in `unknown`, separated by spaces.
void ParseControlText(const std::string& text, PrinterStatus& status, Faults& faults, std::string* unknown);

}  // namespace vprinter
