// The few questions the command-line tool asks the operating system; one file per platform
// answers them (cli_platform_posix.cpp, cli_platform_win32.cpp), chosen by the build.
#pragma once
#include <string>

namespace velpra::cli {

// Whether the standard error is a terminal (or console), where a progress bar can be redrawn.
bool ErrorsGoToTerminal();
// Whether the standard output is a terminal (or console), where lines should show as made.
bool OutputGoesToTerminal();

// Whether this process may create files in the existing folder `path`.
bool FolderWritable(const std::string& path);

}  // namespace velpra::cli
