// How much of the client's processor the printer commands take, measured side by side in
// one run against the time that matters to the client (a benchmark, not a test; run it by
// hand: build/native/tools/demo/commands_bench).
//
//  1. The demo receipt, built and sent through the library's exports to a virtual printer
//     over loopback TCP: the processor time of the calling thread against the time its
//     bytes need on a serial line of 115,200 bit/s (ten bits a byte). Goal: under 1 %.
//     Measured with logging off and with logging on (every byte dumped in hex).
//  2. Le_Status on a printer that never answers: the processor time of the calling thread
//     against the wall time it waits. Goal: near zero (the wait must not spin).
//
// The library has no threads of its own and works on the caller's thread, so the thread's
// processor time is all it spends; the printer runs in this process on threads of its own.
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/demo/receipt.h"
#include "velpra.h"
#include "vprinter/virtual_printer.h"

namespace {

double ThreadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

double WallSeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

constexpr const char* kAddress = "127.21.8.1";

struct ReceiptRun {
  double cpu = 0;
  double wall = 0;
  size_t bytes = 0;
  int failures = 0;
};

ReceiptRun PrintOneReceipt(vprinter::VirtualPrinter& printer, const std::string& logo) {
  printer.clear();
  ReceiptRun run;
  const double cpu0 = ThreadCpuSeconds(), wall0 = WallSeconds();
  demo::PrintReceipt(logo, [&](const std::string&, int result, int wanted) { run.failures += result != wanted; });
  run.cpu = ThreadCpuSeconds() - cpu0;
  run.wall = WallSeconds() - wall0;
  printer.waitForJobs(1, std::chrono::seconds(10));
  run.bytes = printer.received().size();
  return run;
}

void ReceiptAgainstTheLine(vprinter::VirtualPrinter& printer, const std::string& folder, bool logging) {
  const std::string logo = folder + "/logo.bmp";
  demo::WriteLogo(logo);
  Habilita_Log(logging ? 1 : 0, (folder + "/log").c_str());
  IniciaPorta(kAddress);
  PrintOneReceipt(printer, logo);  // warm-up: files cached, printer fonts loaded
  std::vector<double> cpu, wall;
  size_t bytes = 0;
  int failures = 0;
  for (int i = 0; i < 15; ++i) {
    const ReceiptRun run = PrintOneReceipt(printer, logo);
    cpu.push_back(run.cpu);
    wall.push_back(run.wall);
    bytes = run.bytes;
    failures += run.failures;
  }
  FechaPorta();
  Habilita_Log(0, (folder + "/log").c_str());
  const double line = static_cast<double>(bytes) * 10.0 / 115200.0;
  std::printf(
      "demo receipt, logging %-3s: %zu bytes; line at 115,200 bit/s %.1f ms; library CPU %.3f ms "
      "(median of 15; wall %.1f ms with the printer's replies) -> CPU/line = %.3f %%%s\n",
      logging ? "on" : "off", bytes, line * 1e3, Median(cpu) * 1e3, Median(wall) * 1e3, 100.0 * Median(cpu) / line,
      failures ? "  (SOME CALLS FAILED)" : "");
}

void SilentLeStatus(vprinter::VirtualPrinter& printer) {
  IniciaPorta(kAddress);
  vprinter::Faults silent;
  silent.noAnswer = true;
  printer.setFaults(silent);
  for (int i = 0; i < 2; ++i) {
    const double cpu0 = ThreadCpuSeconds(), wall0 = WallSeconds();
    const int status = Le_Status();
    const double cpu = ThreadCpuSeconds() - cpu0, wall = WallSeconds() - wall0;
    std::printf(
        "Le_Status on a silent printer: result %d after %.3f s wall; library CPU %.3f ms "
        "-> CPU/wall = %.4f %%\n",
        status, wall, cpu * 1e3, 100.0 * cpu / wall);
  }
  printer.setFaults({});
  FechaPorta();
}

}  // namespace

int main() {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("velpra-commands-bench-" + std::to_string(WallSeconds()));
  std::filesystem::create_directories(folder / "log");
  vprinter::VirtualPrinter printer;
  std::string error;
  if (!printer.listenTcp(kAddress, 9100, &error)) {
    std::fprintf(stderr, "commands_bench: %s\n", error.c_str());
    return 1;
  }
  ReceiptAgainstTheLine(printer, folder.string(), false);
  ReceiptAgainstTheLine(printer, folder.string(), true);
  SilentLeStatus(printer);
  printer.stop();
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
  return 0;
}
