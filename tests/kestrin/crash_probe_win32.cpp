// A window program that fails on purpose, for the crash reporter's tests:
//   crash_probe.exe throw-twice        the same C++ exception leaves a window procedure twice
//   crash_probe.exe access-violation   a write through a null pointer in a window procedure
// With "unattended" as well, the reporter works as in Kestrin's unattended run: no dialog,
// each line it says appended to said.txt beside the probe.
// After its messages it ends by itself, unless the crash reporter ended it first.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>

#include "app/system_libraries_win32.h"
#include "crash/crash_reporter.h"
#include "crash/program_win32.h"

namespace {

constexpr UINT kFail = WM_APP + 1;
constexpr UINT kDone = WM_APP + 2;
bool accessViolation = false;
int* volatile nowhere = nullptr;

[[gnu::noinline]] void ProbeThrow() { throw std::runtime_error("probe failure"); }

[[gnu::noinline]] void ProbeWriteNowhere() { *nowhere = 1; }

void AppendSaid(const std::string& line) {
  const std::string path = kestrin::ProgramFolder() + "said.txt";
  if (FILE* file = std::fopen(path.c_str(), "ab")) {
    std::fprintf(file, "%s\n", line.c_str());
    std::fclose(file);
  }
}

LRESULT CALLBACK ProbeProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  try {
    if (message == kFail) {
      if (accessViolation) ProbeWriteNowhere();
      ProbeThrow();
    }
    if (message == kDone) {
      PostQuitMessage(0);
      return 0;
    }
  } catch (...) {
    kestrin::crash::ReportCurrentException();
    return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int) {
  kestrin::LoadLibrariesFromSystemFolderOnly();
  kestrin::crash::InstallCrashReporter();
  accessViolation = std::strstr(commandLine, "access-violation") != nullptr;
  if (std::strstr(commandLine, "unattended") != nullptr) kestrin::crash::ReportWithoutDialog(AppendSaid);
  WNDCLASSA windowClass = {};
  windowClass.lpfnWndProc = ProbeProc;
  windowClass.hInstance = instance;
  windowClass.lpszClassName = "KestrinCrashProbe";
  RegisterClassA(&windowClass);
  const HWND window = CreateWindowA("KestrinCrashProbe", "kestrin crash probe", WS_OVERLAPPED, 0, 0, 100, 50, nullptr,
                                    nullptr, instance, nullptr);
  PostMessageA(window, kFail, 0, 0);
  PostMessageA(window, kFail, 0, 0);
  PostMessageA(window, kDone, 0, 0);
  MSG message;
  while (GetMessageA(&message, nullptr, 0, 0) > 0) DispatchMessageA(&message);
  kestrin::crash::FinishCrashReporter();
  return 0;
}
