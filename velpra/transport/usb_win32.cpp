// The USB seam on Windows: the printer maker's driver interface class found with SetupAPI,
// and the device opened for overlapped I/O so that every read can be bounded and cancelled.
#ifndef _WIN32_WINNT
#define _WIN32_WINNT 0x0600  // CancelIoEx
#endif
#include <windows.h>
#include <setupapi.h>

#include <cstdlib>
#include <cstring>

#include "velpra/transport/usb_interface_class_win32.h"
#include "velpra/transport/usb_os.h"

namespace velpra::usb_os {
namespace {

constexpr char kPathSuffix[] = "\\QZ";

// Passed with every read and every write; only one of each is ever outstanding.
OVERLAPPED readRequest;
OVERLAPPED writeRequest;

HANDLE H(OsHandle handle) { return reinterpret_cast<HANDLE>(handle); }
HDEVINFO Set(DeviceSet set) { return reinterpret_cast<HDEVINFO>(set); }

}  // namespace

DeviceSet OpenDeviceSet() {
  const HDEVINFO set =
      SetupDiGetClassDevsA(&kUsbPrinterInterface, nullptr, nullptr, DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
  return set == INVALID_HANDLE_VALUE ? 0 : reinterpret_cast<DeviceSet>(set);
}

PathOutcome DevicePath(DeviceSet set, uint32_t index, char (&path)[kPathBufferSize]) {
  if (set == 0) return PathOutcome::End;
  SP_DEVICE_INTERFACE_DATA member{};
  member.cbSize = sizeof member;
  if (!SetupDiEnumDeviceInterfaces(Set(set), nullptr, &kUsbPrinterInterface, index, &member)) return PathOutcome::End;
  DWORD size = 0;
  SetupDiGetDeviceInterfaceDetailA(Set(set), &member, nullptr, 0, &size, nullptr);
  if (size < sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_A)) return PathOutcome::Skipped;
  auto* detail = static_cast<SP_DEVICE_INTERFACE_DETAIL_DATA_A*>(std::malloc(size));
  if (detail == nullptr) return PathOutcome::Skipped;
  detail->cbSize = sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_A);  // the fixed part only
  PathOutcome outcome = PathOutcome::Skipped;
  if (SetupDiGetDeviceInterfaceDetailA(Set(set), &member, detail, size, nullptr, nullptr)) {
    const size_t length = strnlen(detail->DevicePath, size - offsetof(SP_DEVICE_INTERFACE_DETAIL_DATA_A, DevicePath));
    if (length + sizeof kPathSuffix <= kPathBufferSize) {
      std::memcpy(path, detail->DevicePath, length);
      std::memcpy(path + length, kPathSuffix, sizeof kPathSuffix);
      outcome = PathOutcome::Found;
    }
  }
  std::free(detail);
  return outcome;
}

void CloseDeviceSet(DeviceSet set) {
  if (set != 0) SetupDiDestroyDeviceInfoList(Set(set));
}

OsHandle OpenDevice(const char* path) {
  const HANDLE h = CreateFileA(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                               OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr);
  return h == INVALID_HANDLE_VALUE ? kNoHandle : reinterpret_cast<OsHandle>(h);
}

void Close(OsHandle handle) { CloseHandle(H(handle)); }

IoEvent CreateIoEvent() {
  const HANDLE event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  return event == nullptr ? kNoEvent : reinterpret_cast<IoEvent>(event);
}

void CloseIoEvent(IoEvent event) { CloseHandle(reinterpret_cast<HANDLE>(event)); }

// As the device's own synchronous writes would, the write is waited for until the driver
// has taken it.
WriteOutcome Write(OsHandle handle, IoEvent event, const uint8_t* bytes, int32_t count, uint32_t& written) {
  written = 0;
  writeRequest = OVERLAPPED{};
  writeRequest.hEvent = reinterpret_cast<HANDLE>(event);
  DWORD done = 0;
  BOOL ok = WriteFile(H(handle), bytes, static_cast<DWORD>(count), nullptr, &writeRequest);
  if (ok || GetLastError() == ERROR_IO_PENDING) ok = GetOverlappedResult(H(handle), &writeRequest, &done, TRUE);
  if (ok) {
    written = done;
    return WriteOutcome::Written;
  }
  switch (GetLastError()) {
    case ERROR_ACCESS_DENIED:
      return WriteOutcome::AccessDenied;
    case ERROR_INVALID_HANDLE:
      return WriteOutcome::InvalidHandle;
    default:
      return WriteOutcome::Failed;
  }
}

void ReadOne(OsHandle handle, IoEvent event, uint8_t* buffer, uint32_t waitMs, uint32_t& count) {
  count = 0;
  const ULONGLONG started = GetTickCount64();
  readRequest = OVERLAPPED{};
  readRequest.hEvent = reinterpret_cast<HANDLE>(event);
  DWORD done = 0;
  BOOL ok = ReadFile(H(handle), buffer, 1, nullptr, &readRequest);
  if (ok) {
    ok = GetOverlappedResult(H(handle), &readRequest, &done, FALSE);
  } else if (GetLastError() == ERROR_IO_PENDING) {
    if (WaitForSingleObject(readRequest.hEvent, waitMs) == WAIT_OBJECT_0) {
      ok = GetOverlappedResult(H(handle), &readRequest, &done, FALSE);
    } else {
      // Cancelled and awaited: the read may still have taken a byte just before.
      CancelIoEx(H(handle), &readRequest);
      ok = GetOverlappedResult(H(handle), &readRequest, &done, TRUE);
    }
  }
  if (ok && done == 1) {
    count = 1;
    return;
  }
  // A read that failed at once (no device, a stale handle) must not be repeated in a tight loop.
  const ULONGLONG spent = GetTickCount64() - started;
  if (spent < waitMs) Sleep(static_cast<DWORD>(waitMs - spent));
}

}  // namespace velpra::usb_os
