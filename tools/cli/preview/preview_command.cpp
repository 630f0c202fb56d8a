// velpra preview: the receipt the library would print, drawn with no port and no printer.
// The library's engine is compiled into the tool (not the DLL it loads for the other
// commands) with seams that lead to a virtual printer in this process: the text goes
// through the same functions ImprimeTextoTag, ImprimeTexto and ComandoTX call, the
// connection is opened and probed as IniciaPorta does it, and the bytes are cut into jobs
// and drawn as the virtual printer draws what reaches it.
#include <cstdio>
#include <string>
#include <vector>

#include "cli.h"
#include "preview/preview_seams.h"
#include "velpra/commands/commands.h"
#include "velpra/device/connection.h"
#include "velpra/device/printer_device.h"
#include "velpra/tags/print_tagged_text.h"
#include "vprinter/in_process_printer.h"

namespace velpra::cli {
namespace {

// Any address will do: the network seam never leaves the process.
constexpr char kPreviewAddress[] = "127.0.0.1";

// OUT.png for the first job; OUT-2.png, OUT-3.png... for jobs after a cut.
std::string JobFileName(const std::string& out, std::size_t index) {
  if (index == 0) return out;
  const std::size_t slash = out.find_last_of("/\\");
  const std::size_t dot = out.rfind('.');
  const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
  const std::string suffix = "-" + std::to_string(index + 1);
  return hasExtension ? out.substr(0, dot) + suffix + out.substr(dot) : out + suffix;
}

// What the library's function reported: true when it took the text or bytes.
bool SendThroughEngine(PrinterDevice& device, PreviewInput input, const std::string& content) {
  switch (input) {
    case PreviewInput::Tags:
      return PrintTaggedText(device, content.c_str());
    case PreviewInput::Codes:
      return PrintText(device, content.c_str());
    case PreviewInput::Raw:
      return PassThrough(device, reinterpret_cast<const uint8_t*>(content.data()),
                         static_cast<int32_t>(content.size()));
  }
  return false;
}

const char* CallName(PreviewInput input) {
  return input == PreviewInput::Tags ? "ImprimeTextoTag" : input == PreviewInput::Codes ? "ImprimeTexto" : "ComandoTX";
}

}  // namespace

int RunPreview(const Invocation& inv) {
  const std::string& path = inv.args[0];
  const std::string& out = inv.args[1];
  std::string content;
  if (int code = ReadInput(path, content)) return code;
  if (inv.preview != PreviewInput::Raw && content.find('\0') != std::string::npos) {
    std::fprintf(stderr, "velpra: %s holds a NUL byte; a text ends there. Use 'velpra preview --raw' for bytes\n",
                 path.c_str());
    return kInputFile;
  }

  vprinter::PrinterOptions options;
  options.paperWidth = inv.width;
  vprinter::InProcessPrinter printer(options);
  AttachPreviewPrinter(&printer);
  PrinterDevice device;
  const bool opened = InitPort(device, kPreviewAddress);
  const bool taken = opened && SendThroughEngine(device, inv.preview, content);
  ClosePort(device);
  AttachPreviewPrinter(nullptr);
  if (!opened) {
    std::fprintf(stderr, "velpra: the preview printer did not answer\n");
    return kNotPrinted;
  }

  const std::vector<vprinter::Job>& jobs = printer.jobs();
  if (jobs.empty()) {
    std::fprintf(stderr, "velpra: %s gave nothing to draw\n", path.c_str());
    return kNotPrinted;
  }
  for (std::size_t i = 0; i < jobs.size(); ++i) {
    const std::string name = JobFileName(out, i);
    std::string error;
    if (!vprinter::WritePng(name, jobs[i].paper, &error)) {
      std::fprintf(stderr, "velpra: %s not written: %s\n", name.c_str(), error.c_str());
      return kOutputFile;
    }
    std::printf("wrote %s (%d x %d dots%s)\n", name.c_str(), jobs[i].paper.width, jobs[i].paper.height,
                jobs[i].endedByCut ? ", ends with a cut" : "");
  }
  if (!taken) {
    // What reached the printer is drawn all the same: it shows where the text went wrong.
    std::fprintf(stderr, "velpra: %s reported the text as not printed\n", CallName(inv.preview));
    return kNotPrinted;
  }
  return kOk;
}

}  // namespace velpra::cli
