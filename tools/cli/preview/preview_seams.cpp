#include "preview/preview_seams.h"

#include "velpra/transport/net_os.h"
#include "vprinter/in_process_printer.h"

namespace velpra::cli {
namespace {
vprinter::InProcessPrinter* gPrinter = nullptr;
constexpr net_os::Socket kPreviewSocket = 1;  // the one connection there can be
}  // namespace

void AttachPreviewPrinter(vprinter::InProcessPrinter* printer) { gPrinter = printer; }

}  // namespace velpra::cli

namespace velpra::net_os {
using velpra::cli::gPrinter;
using velpra::cli::kPreviewSocket;

void Startup() {}

Socket OpenStreamSocket() { return gPrinter != nullptr && !gPrinter->isOpen() ? kPreviewSocket : kNoSocket; }

void SetReceiveTimeout(Socket, uint32_t) {}

void SetNoDelay(Socket) {}

bool Connect(Socket socket, uint32_t, uint16_t) {
  if (socket != kPreviewSocket || gPrinter == nullptr) return false;
  gPrinter->open("preview");
  return true;
}

int32_t Send(Socket socket, const uint8_t* bytes, int32_t count) {
  if (socket != kPreviewSocket || gPrinter == nullptr || !gPrinter->isOpen() || count < 0) return -1;
  gPrinter->receive(bytes, static_cast<size_t>(count));
  return count;
}

// The printer answers inside Send, so a reply that is not waiting never comes: the receive
// window would only run out.
ReceiveOutcome ReceiveOne(Socket socket, uint8_t* target) {
  if (socket != kPreviewSocket || gPrinter == nullptr || !gPrinter->isOpen()) return ReceiveOutcome::Failed;
  return gPrinter->takeReply(*target) ? ReceiveOutcome::Byte : ReceiveOutcome::TimedOut;
}

void DiscardPending(Socket socket) {
  uint8_t dropped = 0;
  if (socket == kPreviewSocket && gPrinter != nullptr)
    while (gPrinter->takeReply(dropped)) {
    }
}

void Close(Socket socket) {
  if (socket == kPreviewSocket && gPrinter != nullptr) gPrinter->close();
}

}  // namespace velpra::net_os
