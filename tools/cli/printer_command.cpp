// velpra printer: the virtual printer of tools/vprinter, the very program velpra-vprinter is
// on Linux, so that the client application's developers have it on Windows.
#include "cli.h"
#include "vprinter/printer_program.h"

namespace velpra::cli {

int RunPrinter(const Invocation& inv) { return vprinter::RunPrinterProgram("velpra printer", inv.args); }

}  // namespace velpra::cli
