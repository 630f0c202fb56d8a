// The network seam of the engine that the preview embeds: it leads to a virtual printer
// inside this process and never touches the network. The engine's null serial and USB seams
// (velpra_null_seams) stand for a machine with no port and no USB printer.
#pragma once

namespace vprinter {
class InProcessPrinter;
}

namespace velpra::cli {

// The printer the network seam connects to; null: every connection is refused.
void AttachPreviewPrinter(vprinter::InProcessPrinter* printer);

}  // namespace velpra::cli
