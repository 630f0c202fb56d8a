/*
 * Answers the terminal questions with isatty and the folder question with access, without creating
 * a file.
 */
#include <unistd.h>

#include "cli_platform.h"

namespace velpra::cli {

bool ErrorsGoToTerminal() { return ::isatty(STDERR_FILENO) == 1; }
bool OutputGoesToTerminal() { return ::isatty(STDOUT_FILENO) == 1; }

bool FolderWritable(const std::string& path) { return ::access(path.c_str(), W_OK) == 0; }

}  // namespace velpra::cli
