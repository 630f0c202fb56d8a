#include "app/command_line_win32.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>

#include "app/unattended.h"
#include "crash/crash_reporter.h"
#include "crash/program_win32.h"

namespace kestrin {
namespace {

constexpr char kLogFileName[] = "kestrin.log";

// Where the messages go besides the log: the caller's redirected output when it gave one,
// else the console of the program that started Kestrin, else nowhere (started from the
// desktop or by a service).
HANDLE MessageOutput() {
  static const HANDLE output = [] {
    const HANDLE given = GetStdHandle(STD_OUTPUT_HANDLE);
    if (given != nullptr && given != INVALID_HANDLE_VALUE) return given;
    if (!AttachConsole(ATTACH_PARENT_PROCESS)) return INVALID_HANDLE_VALUE;
    return CreateFileA("CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                       OPEN_EXISTING, 0, nullptr);
  }();
  return output;
}

void WriteToOutput(const std::string& text) {
  const HANDLE output = MessageOutput();
  if (output == INVALID_HANDLE_VALUE) return;
  DWORD mode = 0;
  if (GetConsoleMode(output, &mode)) {
    // A console shows its own code page; the text goes as UTF-16 so accents survive.
    const int size = MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(size), L'\0');
    MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), wide.data(), size);
    DWORD done = 0;
    WriteConsoleW(output, wide.data(), static_cast<DWORD>(wide.size()), &done, nullptr);
  } else {
    DWORD done = 0;
    WriteFile(output, text.data(), static_cast<DWORD>(text.size()), &done, nullptr);
  }
}

// Appends one dated line to kestrin.log beside the program. A folder that refuses the log
// (the same folder that refused the settings files, most often) sends the line to the log in
// the user's temporary folder instead, so that support still finds it.
void AppendToLog(const std::string& text) {
  SYSTEMTIME now;
  GetLocalTime(&now);
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "%04u-%02u-%02u %02u:%02u:%02u ", now.wYear, now.wMonth, now.wDay, now.wHour,
                now.wMinute, now.wSecond);
  const std::string line = stamp + text + "\r\n";
  char temporary[MAX_PATH + 1] = {};
  const DWORD length = GetTempPathA(sizeof temporary, temporary);
  const std::string candidates[] = {ProgramFolder() + kLogFileName,
                                    length > 0 && length <= MAX_PATH ? std::string(temporary) + kLogFileName : ""};
  for (const std::string& path : candidates) {
    if (path.empty()) continue;
    const HANDLE file = CreateFileA(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) continue;
    DWORD done = 0;
    const BOOL wrote = WriteFile(file, line.data(), static_cast<DWORD>(line.size()), &done, nullptr);
    CloseHandle(file);
    if (wrote && done == line.size()) return;
  }
}

}  // namespace

void Tell(const std::string& text) {
  WriteToOutput(text + "\r\n");
  AppendToLog(text);
}

std::vector<std::string> CommandLineArguments() {
  // The C runtime has split the command line already, by Windows' own rules, into the ANSI
  // code page; taking its result keeps shell32 (CommandLineToArgvW) out of Kestrin's start.
  std::vector<std::string> arguments;
  for (int i = 1; i < __argc; ++i) arguments.push_back(__argv[i] != nullptr ? __argv[i] : "");
  return arguments;
}

int RunFromCommandLine(const Invocation& invocation) {
  switch (invocation.mode) {
    case Invocation::Mode::Usage:
      WriteToOutput(UsageText());
      return kExitWritten;
    case Invocation::Mode::Invalid:
      Tell(invocation.problem);
      WriteToOutput(UsageText());
      return kExitUsage;
    case Invocation::Mode::Unattended:
      break;
    case Invocation::Mode::Dialog:
      return kExitUsage;  // not reached: the dialog is WinMain's own
  }
  crash::ReportWithoutDialog(Tell);
  int status = kExitUnexpectedError;
  try {
    status = RunUnattended(ProgramFolder(), invocation.host, invocation.key, Tell);
  } catch (...) {
    crash::ReportCurrentException();
  }
  crash::FinishCrashReporter();
  return status;
}

}  // namespace kestrin
