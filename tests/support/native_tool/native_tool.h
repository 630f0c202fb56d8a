// Runs the machine's Linux tools (python3, unzip, zbarimg) from a test, so that files the
// library wrote are checked by independent readers on both builds. Under Wine the Windows
// test binary starts /bin/sh as a Unix program, which Wine allows.
#pragma once
#include <string>

namespace velpra::testing {

struct NativeRun {
  int status = -1;     // the script's exit status; -1 when it could not be run
  std::string output;  // its standard output and standard error
};

// Runs `script` with /bin/sh and waits for it (at most a minute).
NativeRun RunNativeScript(const std::string& script);

// The path of a file as Linux programs see it (under Wine a Windows path is translated).
std::string NativePath(const std::string& path);

// `text` in single quotes for /bin/sh.
std::string ShellQuote(const std::string& text);

}  // namespace velpra::testing
