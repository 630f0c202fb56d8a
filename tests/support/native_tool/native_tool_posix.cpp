/*
 * Starts the shell with std::system, which returns after the script has ended.
 */
#include <cstdlib>

#include "tests/support/native_tool/native_tool.h"
#include "tests/support/native_tool/native_tool_launch.h"

namespace velpra::testing {

bool LaunchShell(const std::string& nativeScriptPath) {
  // -1 means no shell process was made; the script's own status is not judged here.
  return std::system(("/bin/sh " + ShellQuote(nativeScriptPath)).c_str()) != -1;
}

std::string NativePath(const std::string& path) { return path; }

}  // namespace velpra::testing
