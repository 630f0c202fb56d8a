// velpra ports: which of the ports present has a printer behind it, and what it answers.
// Every port is tried through the library's exports alone, as a client program would try
// it, with nothing sent but the status requests of IniciaPorta's probe and of Le_Status.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "cli.h"
#include "ports/port_list.h"
#include "velpra.h"

namespace velpra::cli {
namespace {

// IniciaPorta reads at most two digits after COM: COM100 would open COM10.
constexpr int kHighestNamedCom = 99;

struct Row {
  std::string port;  // what IniciaPorta takes for it
  std::string what;
  bool probe = true;  // false: the reason it is not tried is already in `answer`
  bool com = false;   // opened at --baud
  const char* notOpened = "cannot be opened";
  std::string answer;
  bool answered = false;
};

std::string StatusWords(int status) {
  const char* words = nullptr;
  switch (status) {
    case kStatusReady:
      words = "ready";
      break;
    case kStatusPaperNearEnd:
      words = "ready, paper near its end";
      break;
    case kStatusPaperEnd:
      words = "paper end";
      break;
    case kStatusCoverOpen:
      words = "cover open";
      break;
    // The probe was answered, the status requests after it were not.
    default:
      words = "answered the probe, then no status";
      break;
  }
  return std::string(words) + " (Le_Status " + std::to_string(status) + ")";
}

// Opens the port, asks the status and closes it again whatever happened. A failed
// IniciaPorta leaves the port open when only the answer was missing, so FechaPorta follows
// every attempt; its result tells a silent port from one that did not open.
void Probe(Row& row, int baud) {
  if (row.com) ConfiguraTaxaSerial(baud);
  if (IniciaPorta(row.port.c_str()) != 1) {
    row.answer = FechaPorta() == 1 ? "no answer" : row.notOpened;
    return;
  }
  const int status = Le_Status();
  FechaPorta();
  row.answered = true;
  row.answer = StatusWords(status);
}

std::vector<Row> LocalRows() {
  std::vector<Row> rows;
  for (const FoundPort& p : ListComPorts()) {
    Row row;
    row.port = "COM" + std::to_string(p.comNumber);
    row.what = "serial port " + p.where;
    row.com = true;
    if (p.comNumber > kHighestNamedCom) {
      row.probe = false;
      row.answer = "not tried: the library names COM1 to COM99 only";
    }
    rows.push_back(row);
  }
  bool first = true;
  for (const FoundPort& p : ListUsbPrinters()) {
    Row row;
    row.port = "USB";
    row.what = "USB printer " + p.where;
    if (!first) {
      row.probe = false;
      row.answer = "not tried: USB reaches the first device that opens";
    }
    first = false;
    rows.push_back(row);
  }
  return rows;
}

// What IniciaPorta reads as a network address rather than a port name: 8 characters or
// more, not beginning with COM or LPT.
bool IsNetworkName(const std::string& text) {
  if (text.size() < 8) return false;
  for (const char* prefix : {"COM", "com", "LPT", "lpt"})
    if (text.compare(0, 3, prefix) == 0) return false;
  return true;
}

std::size_t Width(const std::vector<Row>& rows, std::string Row::*column, const char* heading) {
  std::size_t width = std::strlen(heading);
  for (const Row& r : rows) width = (r.*column).size() > width ? (r.*column).size() : width;
  return width;
}

}  // namespace

int RunPorts(const Invocation& inv) {
  std::vector<Row> rows;
  if (!inv.tcp.empty()) {
    if (!IsNetworkName(inv.tcp)) {
      std::fprintf(stderr,
                   "velpra ports: --tcp takes an IPv4 address such as 192.168.0.20 (IniciaPorta reads\n"
                   "a name shorter than 8 characters, or one beginning with COM or LPT, as a port), not '%s'\n",
                   inv.tcp.c_str());
      return kUsage;
    }
    Row row;
    row.port = inv.tcp;
    row.what = "network printer, TCP port 9100";
    row.notOpened = "no connection";
    rows.push_back(row);
  } else {
    rows = LocalRows();
    if (rows.empty()) {
      std::printf("no COM port and no USB printer device found\n");
      return kNoPrinter;
    }
  }
  // Each row is printed once its port has been tried: a silent port takes a receive window.
  const int portWidth = static_cast<int>(Width(rows, &Row::port, "PORT"));
  const int whatWidth = static_cast<int>(Width(rows, &Row::what, "WHAT IT IS"));
  std::printf("%-*s  %-*s  %s\n", portWidth, "PORT", whatWidth, "WHAT IT IS", "ANSWER");
  std::fflush(stdout);
  int answered = 0;
  for (Row& row : rows) {
    if (row.probe) Probe(row, inv.baud);
    if (row.answered) ++answered;
    std::printf("%-*s  %-*s  %s\n", portWidth, row.port.c_str(), whatWidth, row.what.c_str(), row.answer.c_str());
    std::fflush(stdout);
  }
  if (answered == 0) {
    std::printf("no printer answered\n");
    return kNoPrinter;
  }
  std::printf("%d %s answered\n", answered, answered == 1 ? "printer" : "printers");
  return kOk;
}

}  // namespace velpra::cli
