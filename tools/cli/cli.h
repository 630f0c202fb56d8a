// The velpra command: a tool for installers and support staff on top of the library's
// exported functions (and, for replay, the virtual printer's decoder and renderer).
#pragma once

#include <string>
#include <vector>

namespace velpra::cli {

// Exit codes. Every failure has its own, so that scripts can tell them apart.
enum Exit : int {
  kOk = 0,
  kUsage = 2,          // unknown command or option, missing or extra argument
  kInputFile = 3,      // the file to print or the log cannot be read
  kNoPrinter = 4,      // the port could not be opened or nothing answered the connection; ports: none answered
  kSilentPrinter = 5,  // the port opened but the printer did not answer the status request
  kNotPrinted = 6,     // the library reported that the printer took nothing (not ready, write failed)
  kOutputFile = 7,     // the QR Code file or the replay's folder cannot be written
  kLogDamaged = 8,     // replay: jobs were written, but lines of the log had to be skipped
  kLogTooLarge = 9,    // replay: the day file (or the one in the archive) passes 1 GiB of text
  kPaperNearEnd = 10,  // status: the printer answers; paper near its end
  kPaperOut = 11,      // status: no paper
  kCoverOpen = 12,     // status: cover open
  kOutOfMemory = 13,   // replay: memory ran out; the jobs before were written, the day report if it could be
};

// What Le_Status returns for each state the printer answers (0: no answer).
enum LeStatus : int {
  kStatusReady = 24,
  kStatusCoverOpen = 9,
  kStatusPaperEnd = 32,
  kStatusPaperNearEnd = 5,  // ready, paper near its end
};

// What preview reads from its file: tag markup, text with attribute codes, or a job's bytes.
enum class PreviewInput { Tags, Codes, Raw };

struct Invocation {
  std::string command;
  std::vector<std::string> args;              // positional arguments after the command
  std::string logFolder;                      // --log
  std::string from, to;                       // replay --from / --to
  int width = 576;                            // replay and preview --width
  PreviewInput preview = PreviewInput::Tags;  // preview --tags, --codes, --raw
  int baud = 9600;                            // --baud, for COM ports
  std::string tcp;                            // ports --tcp
};

int RunStatus(const Invocation& inv);
int RunPrint(const Invocation& inv);  // tagged text
int RunText(const Invocation& inv);   // text with attribute codes
int RunRaw(const Invocation& inv);    // bytes as they are
int RunTestPage(const Invocation& inv);
int RunQrFile(const Invocation& inv);
int RunPorts(const Invocation& inv);    // the ports present and what answers on each
int RunReplay(const Invocation& inv);   // the jobs of a day log redrawn
int RunPreview(const Invocation& inv);  // the receipt drawn into a PNG file, no printer
int RunPrinter(const Invocation& inv);  // the virtual printer; args are its own options

// Reads a whole file (at most 64 MiB); kInputFile with a message when it cannot be read.
int ReadInput(const std::string& path, std::string& content);

// Opens the port (a COM port at --baud) and checks that a printer answers; kOk, kNoPrinter
// or kSilentPrinter, with a message on the standard error.
int OpenPrinter(const Invocation& inv);
// Closes the port after printing and returns `code`.
int ClosePrinter(const Invocation& inv, int code);

}  // namespace velpra::cli
