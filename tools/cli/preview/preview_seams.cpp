#include "preview/preview_seams.h"

#include "velpra/transport/net_os.h"
#include "velpra/transport/serial_os.h"
#include "velpra/transport/usb_os.h"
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

namespace velpra::serial_os {

void FormDeviceName(int port, std::string& name) { name = "COM" + std::to_string(port); }
OpenOutcome Open(const char*, OsHandle&) { return OpenOutcome::NotFound; }
bool SetBufferSizes(OsHandle, uint32_t, uint32_t) { return false; }
bool ApplyLineSettings(OsHandle, const LineSettings&) { return false; }
bool ApplyReadIntervalTimeout(OsHandle, uint32_t) { return false; }
void Purge(OsHandle) {}
void FinishOutput(OsHandle, int32_t, uint32_t) {}
bool ClearLineErrors(OsHandle) { return false; }
bool SetEventMask(OsHandle) { return false; }
ModemOutcome ReadModemLines(OsHandle, ModemLines&) { return ModemOutcome::Failed; }
IoOutcome Write(OsHandle, const uint8_t*, int32_t, uint32_t, int32_t& written) {
  written = 0;
  return IoOutcome::Failed;
}
IoOutcome ReadOne(OsHandle, uint8_t*, uint32_t, int32_t& got) {
  got = 0;
  return IoOutcome::Failed;
}
void Close(OsHandle) {}

}  // namespace velpra::serial_os

namespace velpra::usb_os {

DeviceSet OpenDeviceSet() { return 0; }
PathOutcome DevicePath(DeviceSet, uint32_t, char (&)[kPathBufferSize]) { return PathOutcome::End; }
void CloseDeviceSet(DeviceSet) {}
OsHandle OpenDevice(const char*) { return kNoHandle; }
void Close(OsHandle) {}
IoEvent CreateIoEvent() { return kNoEvent; }
void CloseIoEvent(IoEvent) {}
WriteOutcome Write(OsHandle, IoEvent, const uint8_t*, int32_t, uint32_t& written) {
  written = 0;
  return WriteOutcome::Failed;
}
void ReadOne(OsHandle, IoEvent, uint8_t*, uint32_t, uint32_t& count) { count = 0; }

}  // namespace velpra::usb_os
