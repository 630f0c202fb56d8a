// How each build starts /bin/sh on a script (native_tool_posix.cpp, native_tool_win32.cpp).
#pragma once
#include <string>

namespace velpra::testing {

// Starts /bin/sh with the script at `nativeScriptPath`; the caller waits for its status
// file. False when the shell could not be started.
bool LaunchShell(const std::string& nativeScriptPath);

}  // namespace velpra::testing
