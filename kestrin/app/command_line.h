// Kestrin's command line. Without arguments Kestrin is its dialog; with /silencioso it
// writes the three files for the server and key given on the command line, with no window,
// so that installers and deployment tools can configure a workstation unattended.
//
//   kestrin.exe /silencioso /servidor=HOST [/chave=KEY]
//   kestrin.exe /?
//
// Switch names are read without regard to case, as Windows programs read theirs. A missing
// /chave is an empty key, as an empty key field in the dialog is. Any other argument, a
// switch given twice, /servidor or /chave without /silencioso, or a missing or blank server
// address is a usage error: nothing is written.
#pragma once
#include <string>
#include <vector>

namespace kestrin {

// The exit status of every way Kestrin ends.
enum ExitStatus : int {
  kExitWritten = 0,         // the files were written (or the dialog ended normally; /? shown)
  kExitUnexpectedError = 1, // an error nothing expected: the crash report was saved (and mailed)
  kExitUsage = 2,           // the command line was not understood; nothing was written
  kExitNotWritten = 3,      // a file could not be written; the files before it were
};

struct Invocation {
  enum class Mode { Dialog, Unattended, Usage, Invalid };
  Mode mode = Mode::Dialog;
  std::string host;     // Unattended: the server address as given
  std::string key;      // Unattended: the access key as given
  std::string problem;  // Invalid: what was wrong, in the ANSI code page
};

// Reads the arguments after the program's name.
Invocation ReadCommandLine(const std::vector<std::string>& arguments);

// The text /? shows, lines ending with CR LF, in the ANSI code page.
std::string UsageText();

}  // namespace kestrin
