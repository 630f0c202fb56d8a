// Kestrin started with arguments: the command line read from Windows, the messages sent to
// the console it was started from and to kestrin.log, and the unattended run.
#pragma once
#include <string>
#include <vector>

#include "app/command_line.h"

namespace kestrin {

// The arguments after the program's name, split as Windows programs split them (quotes
// group blanks) and in the ANSI code page, as the dialog's edits give their text.
std::vector<std::string> CommandLineArguments();

// Says one line to the caller's output (or console) and appends it, dated, to kestrin.log
// beside the program (or in the temporary folder when that one refuses it).
void Tell(const std::string& text);

// Acts on an invocation other than Dialog and returns the exit status.
int RunFromCommandLine(const Invocation& invocation);

}  // namespace kestrin
