#include <windows.h>

#include <atomic>

#include "stop_request.h"

namespace vprinter {
namespace {

std::atomic<bool> g_stop{false};

// Ctrl+C and Ctrl+Break in the console, and the console window closed. For the last one
// Windows ends the process once the handler returns, so it gives the main loop a moment
// (the system allows about five seconds) to finish the job in progress.
BOOL WINAPI OnConsoleEvent(DWORD event) {
  g_stop = true;
  if (event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT) ::Sleep(3000);
  return TRUE;
}

}  // namespace

void CatchStopRequests() { ::SetConsoleCtrlHandler(OnConsoleEvent, TRUE); }

bool StopRequested() { return g_stop; }

}  // namespace vprinter
