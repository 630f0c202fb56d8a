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

// Acts on an invocation other than Dialog and returns the exit status.
int RunFromCommandLine(const Invocation& invocation);

}  // namespace kestrin
