// vprinter_peer_host: the virtual printer of tools/vprinter, run as its own Linux process
// for end-to-end tests, that also lays open what it saw. A Windows test under Wine cannot
// share memory with a Linux printer, so everything a test reads back goes through files:
//
//   vprinter_peer_host ADDRESS PORT FOLDER [MAX_SECONDS]
//
//   FOLDER/control        read at every status request and connection (the words of the
//                         printer's --control file); written by the test
//   FOLDER/jobs/          job-NNN.png, job-NNN.json, job-NNN.bin
//   FOLDER/received.bin   every byte received so far, in arrival order
//   FOLDER/exchanges.txt  one line "n reply" per DLE EOT n (reply -1: none was sent)
//   FOLDER/state          "closed C jobs J bytes B exchanges E", written after the files
//                         above, so a reader that sees a count finds at least that much
//   FOLDER/ready          the port, once it listens; FOLDER/failed: why it could not
//   FOLDER/stop           created by the test: the host ends and writes FOLDER/stopped
//                         (also written when it could not listen)
//
// Every file is written under another name and renamed into place, so a reader never sees
// half of one. The host also ends when FOLDER disappears or after MAX_SECONDS (default
// 300), so a test that crashed leaves no printer behind for long.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "vprinter/virtual_printer.h"

namespace {

bool Exists(const std::string& path) { return ::access(path.c_str(), F_OK) == 0; }

void Publish(const std::string& folder, const std::string& name, const std::string& bytes) {
  const std::string part = folder + "/." + name + ".part";
  {
    std::ofstream out(part, std::ios::binary | std::ios::trunc);
    out << bytes;
  }
  std::rename(part.c_str(), (folder + "/" + name).c_str());
}

struct Counts {
  int closed = -1;
  std::size_t jobs = 0, bytes = 0, exchanges = 0;
};

Counts Snapshot(const vprinter::VirtualPrinter& printer, const std::string& folder) {
  Counts now;
  // The closed count is taken first: a connection's jobs are finished before it counts as
  // closed, so everything it brought is in the records written below.
  now.closed = printer.closedConnections();
  const std::vector<std::uint8_t> bytes = printer.received();
  const std::vector<vprinter::StatusExchange> exchanges = printer.statusExchanges();
  now.jobs = printer.jobCount();
  now.bytes = bytes.size();
  now.exchanges = exchanges.size();
  Publish(folder, "received.bin", std::string(bytes.begin(), bytes.end()));
  std::string lines;
  for (const vprinter::StatusExchange& e : exchanges)
    lines += std::to_string(e.n) + " " + std::to_string(e.reply) + "\n";
  Publish(folder, "exchanges.txt", lines);
  Publish(folder, "state",
          "closed " + std::to_string(now.closed) + " jobs " + std::to_string(now.jobs) + " bytes " +
              std::to_string(now.bytes) + " exchanges " + std::to_string(now.exchanges) + "\n");
  return now;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: vprinter_peer_host ADDRESS PORT FOLDER [MAX_SECONDS]\n");
    return 2;
  }
  const std::string address = argv[1];
  const int port = std::atoi(argv[2]);
  const std::string folder = argv[3];
  const int maxSeconds = argc > 4 ? std::atoi(argv[4]) : 300;

  vprinter::PrinterOptions options;
  options.outDir = folder + "/jobs";
  options.controlFile = folder + "/control";
  options.keepHistory = true;
  // The first job loads the fonts, which takes longer than rendering itself; done before
  // listening, the printer closes a dropped connection as soon as its job is drawn, and
  // a test that drops the connection midway finds the library still sending.
  vprinter::PrinterOptions warmUp;
  warmUp.paperWidth = options.paperWidth;
  static const char kText[] = "\x1b!\x01warm up\n\x1b!\x00warm up\n";  // font B, then font A
  vprinter::RenderStream(std::vector<std::uint8_t>(kText, kText + sizeof kText - 1), warmUp);

  vprinter::VirtualPrinter printer(options);
  std::string error;
  if (!printer.listenTcp(address, port, &error)) {
    Publish(folder, "failed", error + "\n");
    Publish(folder, "stopped", "\n");
    return 1;
  }
  Snapshot(printer, folder);
  Publish(folder, "ready", std::to_string(printer.tcpPort()) + "\n");

  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(maxSeconds);
  Counts last;
  while (!Exists(folder + "/stop") && Exists(folder) && std::chrono::steady_clock::now() < deadline) {
    // waitForBytes with no time to wait tells whether more bytes came without copying them.
    const bool changed = printer.closedConnections() != last.closed || printer.jobCount() != last.jobs ||
                         printer.statusExchanges().size() != last.exchanges ||
                         printer.waitForBytes(last.bytes + 1, std::chrono::milliseconds(0));
    if (changed) last = Snapshot(printer, folder);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  printer.stop();
  if (Exists(folder)) {
    Snapshot(printer, folder);
    Publish(folder, "stopped", "\n");
  }
  return 0;
}
