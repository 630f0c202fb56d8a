// The virtual printer as a program: velpra-vprinter on Linux and `velpra printer` on both
// systems run this one function, so they take the same options and behave alike.
#pragma once

#include <string>
#include <vector>

namespace vprinter {

// Runs the printer with the command line `args` (the options, without the program's name) and
// returns the exit status: 0 done, 1 it could not listen (or write --received), 2 a usage
// error. `name` is how messages and the usage text call the program ("velpra printer").
int RunPrinterProgram(const std::string& name, const std::vector<std::string>& args);

}  // namespace vprinter
