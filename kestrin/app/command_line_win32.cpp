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

namespace {

// msvcrt's own splitting of the wide command line, which it does not declare.
struct WideStartupInfo {
  int newMode;
};
extern "C" int __wgetmainargs(int* count, wchar_t*** arguments, wchar_t*** environment, int expandWildcards,
                              WideStartupInfo* info);

std::string Utf8(const wchar_t* text) {
  const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  if (size <= 1) return std::string();
  std::string bytes(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, -1, bytes.data(), size, nullptr, nullptr);
  bytes.pop_back();
  return bytes;
}

// All of standard input, up to a bound far above two values of a command line's length;
// false when there is none to read or it is longer.
bool ReadStandardInput(std::string& text) {
  const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  if (input == nullptr || input == INVALID_HANDLE_VALUE) return false;
  constexpr std::size_t kMost = 1 << 20;
  char buffer[4096];
  for (;;) {
    DWORD n = 0;
    if (!ReadFile(input, buffer, sizeof buffer, &n, nullptr)) return GetLastError() == ERROR_BROKEN_PIPE;
    if (n == 0) return true;
    text.append(buffer, n);
    if (text.size() > kMost) return false;
  }
}

}  // namespace

std::vector<std::string> CommandLineArguments() {
  // The C runtime splits the command line by Windows' own rules; its wide form keeps every
  // character as typed, so that one the ANSI code page lacks is refused instead of turning
  // into '?'. Taking its result keeps shell32 (CommandLineToArgvW) out of Kestrin's start.
  int count = 0;
  wchar_t** wide = nullptr;
  wchar_t** environment = nullptr;
  WideStartupInfo info = {0};
  std::vector<std::string> arguments;
  if (__wgetmainargs(&count, &wide, &environment, 0, &info) < 0 || wide == nullptr) return arguments;
  for (int i = 1; i < count; ++i) arguments.push_back(wide[i] != nullptr ? Utf8(wide[i]) : "");
  return arguments;
}

int RunFromCommandLine(const Invocation& given) {
  Invocation invocation = given;
  if (invocation.mode == Invocation::Mode::Unattended && invocation.valuesFromInput) {
    std::string input;
    if (ReadStandardInput(input)) {
      invocation = ReadInputValues(invocation, input);
    } else {
      invocation = Invocation();
      invocation.mode = Invocation::Mode::Invalid;
      invocation.problem =
          "A entrada padr\xE3o n\xE3o p\xF4"
          "de ser lida (/entrada).";
    }
  }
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
