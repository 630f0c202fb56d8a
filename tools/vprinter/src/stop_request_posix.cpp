#include <atomic>
#include <csignal>

#include "stop_request.h"

namespace vprinter {
namespace {

std::atomic<bool> g_stop{false};

void OnSignal(int) { g_stop = true; }

}  // namespace

void CatchStopRequests() {
  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);
  // A client gone before its status reply is an ordinary event, not the end of the printer.
  std::signal(SIGPIPE, SIG_IGN);
}

bool StopRequested() { return g_stop; }

}  // namespace vprinter
