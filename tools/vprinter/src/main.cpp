// velpra-vprinter: a stand-in thermal receipt printer on TCP and/or a pseudo-terminal. The
// Windows build has the same program as `velpra printer`.
#include <string>
#include <vector>

#include "vprinter/printer_program.h"

int main(int argc, char** argv) {
  return vprinter::RunPrinterProgram("velpra-vprinter", std::vector<std::string>(argv + 1, argv + argc));
}
