// Kestrin's command line. Without arguments Kestrin is its dialog; with /silencioso it
// writes the three files for the server and key given on the command line, with no window,
// so that installers and deployment tools can configure a workstation unattended.
//
//   kestrin.exe /silencioso /servidor=HOST [/chave=KEY]
//   kestrin.exe /silencioso /entrada      (the values as lines on standard input)
//   kestrin.exe /?
//
// Switch names are read without regard to case, as Windows programs read theirs. A missing
// /chave is an empty key, as an empty key field in the dialog is. Any other argument, a
// switch given twice, /servidor or /chave without /silencioso, a missing or blank server
// address, or a value that cannot be written exactly (ValueProblem) is a usage error:
// nothing is written. No message repeats a value given to a switch: it may be the key.
//
// /entrada is how the package hands the values over, with no quoting to go wrong: standard
// input holds "servidor=HOST" and "chave=KEY" lines in UTF-8, each ended by LF, nothing
// else. A value cannot hold a LF, since control characters are refused anyway.
#pragma once
#include <string>
#include <vector>

namespace kestrin {

// The exit status of every way Kestrin ends.
enum ExitStatus : int {
  kExitWritten = 0,          // the files were written (or the dialog ended normally; /? shown)
  kExitUnexpectedError = 1,  // an error nothing expected: the crash report was saved (and mailed)
  kExitUsage = 2,            // the command line was not understood; nothing was written
  kExitNotWritten = 3,       // a file could not be written; none of the three was changed
};

struct Invocation {
  enum class Mode { Dialog, Unattended, Usage, Invalid };
  Mode mode = Mode::Dialog;
  bool valuesFromInput = false;  // Unattended: /entrada; host and key still to be read
  std::string host;              // Unattended: the server address as given, in Windows-1252
  std::string key;               // Unattended: the access key as given, in Windows-1252
  std::string problem;           // Invalid: what was wrong, in the ANSI code page
};

// Reads the arguments after the program's name, in UTF-8.
Invocation ReadCommandLine(const std::vector<std::string>& arguments);

// For an Unattended invocation with valuesFromInput: takes the server and key from the text
// of standard input; the result is Unattended with both, or Invalid.
Invocation ReadInputValues(const Invocation& invocation, const std::string& input);

// The text /? shows, lines ending with CR LF, in the ANSI code page.
std::string UsageText();

}  // namespace kestrin
