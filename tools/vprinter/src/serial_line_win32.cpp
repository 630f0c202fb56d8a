#include "listeners.h"

namespace vprinter {

// Windows has no pseudo-terminals, and a COM port a program can open needs a serial port
// driver, which this project does not ship. With a virtual COM pair from a tool the developer
// already has, the printer listens on TCP and a bridge joins the pair's second port to it
// (see tools/cli/README.md).
bool SerialLine::start(const std::string&, std::string* error) {
  if (error)
    *error =
        "no serial line on Windows: a COM port needs a virtual serial driver; use --listen, and a virtual COM "
        "pair bridged to it for COM tests (see the README)";
  return false;
}

void SerialLine::stop() {}

void SerialLine::loop() {}

}  // namespace vprinter
