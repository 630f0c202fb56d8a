// The operating-system calls beneath the USB transport: finding the printer devices, and
// bounded reads and writes on one of them. usb_win32.cpp (SetupAPI and the printer
// driver's interface class), usb_posix.cpp (printer-class device nodes) and a scripted fake
// implement it.
#pragma once
#include <cstddef>
#include <cstdint>

#include "velpra/transport/os_handle.h"

namespace velpra::usb_os {

constexpr size_t kPathBufferSize = 260;

using DeviceSet = intptr_t;  // an enumeration of present printer devices
using IoEvent = intptr_t;    // 0: absent
constexpr IoEvent kNoEvent = 0;

enum class PathOutcome {
  Found,    // `path` holds a path to try
  Skipped,  // this member has no usable path (unreadable, or too long for the buffer)
  End,      // no member with this index
};
enum class WriteOutcome { Written, AccessDenied, InvalidHandle, Failed };

// Collects the present devices; a set that could not be collected enumerates as empty.
DeviceSet OpenDeviceSet();
// The path of the member `index` in the order the system lists them, as it is to be opened
// (on Windows the interface path with "\QZ" appended). Never writes past the buffer.
PathOutcome DevicePath(DeviceSet set, uint32_t index, char (&path)[kPathBufferSize]);
void CloseDeviceSet(DeviceSet set);
// Opens a device for reading and writing, shared with other openers; kNoHandle on failure.
OsHandle OpenDevice(const char* path);
void Close(OsHandle handle);

// The completion events of the transport's reads and writes.
IoEvent CreateIoEvent();
void CloseIoEvent(IoEvent event);

// Writes the run and waits for the driver to take it.
WriteOutcome Write(OsHandle handle, IoEvent event, const uint8_t* bytes, int32_t count, uint32_t& written);
// Reads at most one byte into `buffer` and sets `count` to the bytes delivered. Returns
// within about `waitMs`; when no byte comes it does not return sooner either, so a caller
// that polls never spins.
void ReadOne(OsHandle handle, IoEvent event, uint8_t* buffer, uint32_t waitMs, uint32_t& count);

}  // namespace velpra::usb_os
