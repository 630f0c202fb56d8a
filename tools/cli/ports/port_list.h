// Where the velpra tool looks for printers: the COM ports and USB printer devices present.
// One file per system lists them (port_list_win32.cpp, port_list_posix.cpp); the build picks
// it. Listing opens nothing: trying a port is the library's work (ports_command.cpp).
#pragma once

#include <string>
#include <vector>

namespace velpra::cli {

struct FoundPort {
  int comNumber = 0;  // the N of COMN; 0 for a USB printer device
  std::string where;  // the system's name for it: a device path or a device object
};

// The COM ports present, by their number, each once.
std::vector<FoundPort> ListComPorts();

// The USB printer devices the library's USB transport looks through, in the order it tries
// them: the name USB opens the first of them that opens.
std::vector<FoundPort> ListUsbPrinters();

}  // namespace velpra::cli
