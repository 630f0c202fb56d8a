#include <io.h>
#include <stdio.h>

#include "cli_platform.h"

namespace velpra::cli {

bool ErrorsGoToTerminal() { return ::_isatty(::_fileno(stderr)) != 0; }
bool OutputGoesToTerminal() { return ::_isatty(::_fileno(stdout)) != 0; }

// _access sees the read-only attribute only, not access lists: a folder those forbid shows up
// when the first job file cannot be created, which the replay reports.
bool FolderWritable(const std::string& path) { return ::_access(path.c_str(), 2) == 0; }

}  // namespace velpra::cli
