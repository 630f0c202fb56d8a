/*
 * Finds a printer through the usb_os seam, holds its handle in the port, and moves bytes over it:
 * outgoing runs go through the port's send buffer, replies come in one byte at a time. The virtual
 * methods at the end forward to the free functions, which share the handle, the connected flag and
 * the two events. The events last as long as the port object, so closing and reopening the device
 * reuses them.
 */
#include "velpra/transport/usb_port.h"

#include <cstring>

#include "velpra/log/clock.h"
#include "velpra/transport/receive_window.h"
#include "velpra/transport/transport_codes.h"

namespace velpra {

// Reads until a byte comes or the clock has moved on by two seconds; each read is bounded
// and costs no processor time while it waits.
int32_t ReadOne(UsbPort& port, uint8_t* target) {
  const int64_t started = ReadCalendarSeconds();
  if (port.readEvent == usb_os::kNoEvent) return kEventFailed;
  for (;;) {
    usb_os::ReadOne(port.handle, port.readEvent, &port.readBuffer, kUsbReadSliceMs, port.readCount);
    const int64_t now = ReadCalendarSeconds();
    // The clock counts in integer seconds: started at 100, the loop ends at the first reading of
    // 102 or later, checked after each slice of about 100 ms.
    if (port.readCount == 1 || now - started >= 2) break;
  }
  if (port.readCount != 0) {
    *target = port.readBuffer;
    return kTransportOk;
  }
  return kReadFailed;
}

UsbPort::UsbPort() { CreateUsbEvents(*this); }

UsbPort::~UsbPort() {
  if (handle != kNoHandle) usb_os::Close(handle);
  handle = kNoHandle;
  CloseUsbEvents(*this);
}

// Overwrites both fields without closing them, so events already held must first go through
// CloseUsbEvents.
void CreateUsbEvents(UsbPort& port) {
  port.readEvent = usb_os::CreateIoEvent();
  port.writeEvent = usb_os::CreateIoEvent();
}

void CloseUsbEvents(UsbPort& port) {
  if (port.readEvent != usb_os::kNoEvent) usb_os::CloseIoEvent(port.readEvent);
  if (port.writeEvent != usb_os::kNoEvent) usb_os::CloseIoEvent(port.writeEvent);
  // Clearing the fields makes a second call do nothing.
  port.readEvent = usb_os::kNoEvent;
  port.writeEvent = usb_os::kNoEvent;
}

int32_t FindDevice(UsbPort& port) {
  const usb_os::DeviceSet set = usb_os::OpenDeviceSet();
  for (uint32_t index = 0;; ++index) {
    char path[usb_os::kPathBufferSize] = {};
    const usb_os::PathOutcome found = usb_os::DevicePath(set, index, path);
    if (found == usb_os::PathOutcome::End) {
      usb_os::CloseDeviceSet(set);
      return kNotConnected;
    }
    // A member without a usable path, or one that fails to open, only moves the search on: if 0 is
    // skipped and 1 does not open, 2 is tried.
    if (found == usb_os::PathOutcome::Skipped) continue;
    port.handle = usb_os::OpenDevice(path);
    if (port.handle != kNoHandle) break;
  }
  port.connected = 1;
  usb_os::CloseDeviceSet(set);
  return kTransportOk;
}

int32_t Connect(UsbPort& port) {
  WriteLine(port.portLog, "Trying Connect USB", port.portLogMode);
  // Searching while connected would overwrite the open handle and leak it.
  if (port.connected == 1) return kAlreadyConnected;
  const int32_t code = FindDevice(port);
  if (code != kTransportOk) Disconnect(port);
  return code;
}

void Disconnect(UsbPort& port) {
  if (port.handle != kNoHandle) usb_os::Close(port.handle);
  port.handle = kNoHandle;
  port.connected = 0;
}

int32_t IsConnected(const UsbPort& port) { return port.connected; }

int32_t Send(UsbPort& port, const uint8_t* bytes, int32_t count) {
  // Checked before the copy, which keeps it inside sendBuffer: 8192 bytes pass, 8193 are refused
  // unlogged.
  if (count < 0 || count > kSendBufferSize) return kWriteFailed;
  if (count > 0) std::memcpy(port.sendBuffer, bytes, static_cast<size_t>(count));
  port.sendLength = count;
  WriteBytes(port.portLog, "LLO", port.sendBuffer, port.sendLength, port.portLogMode);
  if (port.writeEvent == usb_os::kNoEvent) return kEventFailed;
  uint32_t written = 0;
  switch (usb_os::Write(port.handle, port.writeEvent, port.sendBuffer, port.sendLength, written)) {
    case usb_os::WriteOutcome::Written:
      return written == static_cast<uint32_t>(port.sendLength) ? kTransportOk : kShortTransfer;
    case usb_os::WriteOutcome::AccessDenied:
    case usb_os::WriteOutcome::InvalidHandle:
      // A stale handle (the printer was unplugged, or the port was closed): search anew so
      // the next run reaches the printer; this run is not written again.
      if (port.handle != kNoHandle) usb_os::Close(port.handle);
      // Cleared before the search, because a search that finds no path to try leaves the field
      // untouched, and the closed handle would then be closed again later.
      port.handle = kNoHandle;
      // The result is dropped: the caller gets 15 whether or not a printer was found, since this
      // run was not delivered.
      FindDevice(port);
      return kWaitEndedOddly;
    case usb_os::WriteOutcome::Failed:
      break;
  }
  return kWriteFailed;
}

int32_t Receive(UsbPort& port, uint8_t* target) {
  // The window sees only whether a byte came; codes 22 and 23 both count as none.
  return RunReceiveWindow(port.portLog, port.portLogMode, "ERROR_SERIAL_TIMEOUT_ERROR", target,
                          [&] { return ReadOne(port, target) == kTransportOk; });
}

int32_t UsbPort::Open(const PortRequest&) { return Connect(*this); }
int32_t UsbPort::IsOpen() const { return IsConnected(*this); }
int32_t UsbPort::Write(const uint8_t* bytes, int32_t count) { return Send(*this, bytes, count); }
int32_t UsbPort::ReadByte(uint8_t* target) { return Receive(*this, target); }
void UsbPort::Close() { Disconnect(*this); }

}  // namespace velpra
