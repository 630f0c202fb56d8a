// The USB seam of a machine without printers, for a program that embeds the engine with no
// device of its own (the command-line tool's preview): the search finds nothing, and a call
// on a device that never opened fails.
#include "velpra/transport/usb_os.h"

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
