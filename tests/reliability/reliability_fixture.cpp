#include "tests/reliability/reliability_fixture.h"

#include "tests/support/native_tool/native_tool.h"
#include "tests/support/temp_folder.h"

namespace velpra::testing {

std::string ReliabilityAddress(int host) {
  return "127.15." + std::to_string(VELPRA_LOOPBACK_NET) + "." + std::to_string(host);
}

AnsweringPrinter::AnsweringPrinter(std::string address, const std::string& modes) : address_(std::move(address)) {
  const std::string native = NativePath(folder_.path());
  RunNativeScript("python3 " + ShellQuote(VELPRA_ANSWERING_PRINTER) + " " + ShellQuote(address_) + " " +
                  ShellQuote(native) + " " + ShellQuote(modes) + " >" + ShellQuote(native + "/log") + " 2>&1 &");
  listening_ = WaitFor(std::chrono::seconds(10), [&] { return FileExists(folder_.file("ready")); });
}

// The folder goes with the member, once the printer has seen the stop file and let go of
// its address: a printer still listening there would take the next test's connections.
AnsweringPrinter::~AnsweringPrinter() {
  WriteFile(folder_.file("stop"), "\n");
  if (listening_) WaitFor(std::chrono::seconds(30), [&] { return FileExists(folder_.file("stopped")); });
}

}  // namespace velpra::testing
