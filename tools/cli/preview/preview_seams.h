// The operating-system seams of the engine that the preview embeds: no port exists. The
// network seam leads to a virtual printer inside this process; no serial port and no USB
// printer is ever found. Nothing here touches a device or the network.
#pragma once

namespace vprinter {
class InProcessPrinter;
}

namespace velpra::cli {

// The printer the network seam connects to; null: every connection is refused.
void AttachPreviewPrinter(vprinter::InProcessPrinter* printer);

}  // namespace velpra::cli
