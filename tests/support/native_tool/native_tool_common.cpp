/*
 * Runs a shell script through files in a temporary folder: the script is wrapped so that its
 * output and exit status land there, started by the platform's LaunchShell, and awaited by polling
 * for the status file. Where LaunchShell itself waits for the shell, the first look already finds
 * the file.
 */
#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "tests/support/native_tool/native_tool.h"
#include "tests/support/native_tool/native_tool_launch.h"
#include "tests/support/temp_folder.h"

namespace velpra::testing {

std::string ShellQuote(const std::string& text) {
  std::string quoted = "'";
  // A single-quoted shell string cannot hold a quote, so each one closes the string, adds an
  // escaped quote and opens it again: it's becomes 'it'\''s'.
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

NativeRun RunNativeScript(const std::string& script) {
  TempFolder work;
  const std::string status = NativePath(work.file("status"));
  const std::string output = NativePath(work.file("output"));
  // The status file appears whole (renamed into place) only when the script has ended,
  // which is how a Windows test learns that its Unix child is done.
  WriteFile(work.file("run.sh"),
            "PATH=/usr/local/bin:/usr/bin:/bin; export PATH\n"
            "( " +
                script + "\n) >" + ShellQuote(output) +
                " 2>&1\n"
                "echo $? >" +
                ShellQuote(status + ".part") + " && mv " + ShellQuote(status + ".part") + " " + ShellQuote(status) +
                "\n");
  NativeRun run;
  if (!LaunchShell(NativePath(work.file("run.sh")))) {
    run.output = "could not start /bin/sh";
    return run;
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  while (!FileExists(work.file("status"))) {
    if (std::chrono::steady_clock::now() > deadline) {
      run.output = "the script did not end within a minute";
      // The status stays -1, and the temporary folder goes while the script may still be running.
      return run;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // echo ends the number with a line break, at which stoi stops.
  run.status = std::stoi(ReadFile(work.file("status")));
  run.output = ReadFile(work.file("output"));
  return run;
}

}  // namespace velpra::testing
