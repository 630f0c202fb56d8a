// The serial seam on Windows: a COM port opened for overlapped I/O.
#ifndef _WIN32_WINNT
#define _WIN32_WINNT 0x0600  // CancelIoEx
#endif
#include <windows.h>

#include <cstdio>

#include "velpra/transport/serial_os.h"

namespace velpra::serial_os {
namespace {

HANDLE H(OsHandle handle) { return reinterpret_cast<HANDLE>(handle); }

// A transfer whose wait did not end with its event set may still be running in the driver:
// it is cancelled and its end awaited before its request record and event go away.
void CancelAndAwait(HANDLE handle, OVERLAPPED& request) {
  DWORD ignored = 0;
  CancelIoEx(handle, &request);
  GetOverlappedResult(handle, &request, &ignored, TRUE);
}

class Event {
 public:
  Event() : event_(CreateEventA(nullptr, TRUE, FALSE, nullptr)) {}
  ~Event() {
    if (event_ != nullptr) CloseHandle(event_);
  }
  Event(const Event&) = delete;
  Event& operator=(const Event&) = delete;
  HANDLE get() const { return event_; }

 private:
  HANDLE event_;
};

// Starts an overlapped transfer with `start` and waits up to `waitMs` for it to end; `done`
// receives the bytes moved. Each transfer has an event of its own.
template <typename Start>
IoOutcome Transfer(HANDLE handle, uint32_t waitMs, DWORD& done, Start start) {
  done = 0;
  Event event;
  if (event.get() == nullptr) return IoOutcome::NoEvent;
  OVERLAPPED request{};
  request.hEvent = event.get();
  if (start(request)) return IoOutcome::Completed;
  if (GetLastError() != ERROR_IO_PENDING) return IoOutcome::Failed;
  const DWORD waited = WaitForSingleObject(event.get(), waitMs);
  if (waited != WAIT_OBJECT_0) {
    CancelAndAwait(handle, request);
    done = 0;
    return waited == WAIT_TIMEOUT || waited == WAIT_FAILED ? IoOutcome::TimedOut : IoOutcome::EndedOddly;
  }
  return GetOverlappedResult(handle, &request, &done, FALSE) ? IoOutcome::Completed : IoOutcome::Failed;
}

}  // namespace

void FormDeviceName(int port, std::string& name) {
  char text[32];
  std::snprintf(text, sizeof text, "\\\\.\\%s%d", "COM", port);
  name = text;
}

OpenOutcome Open(const char* deviceName, OsHandle& handle) {
  const HANDLE h = CreateFileA(deviceName, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OVERLAPPED, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    return GetLastError() == ERROR_FILE_NOT_FOUND ? OpenOutcome::NotFound : OpenOutcome::Failed;
  }
  handle = reinterpret_cast<OsHandle>(h);
  return OpenOutcome::Opened;
}

bool SetBufferSizes(OsHandle handle, uint32_t inputBytes, uint32_t outputBytes) {
  return SetupComm(H(handle), inputBytes, outputBytes) != FALSE;
}

bool ApplyLineSettings(OsHandle handle, const LineSettings& line) {
  DCB dcb{};
  dcb.DCBlength = sizeof dcb;
  GetCommState(H(handle), &dcb);  // starts from the driver's settings; a failure shows in SetCommState
  dcb.DCBlength = sizeof dcb;
  dcb.BaudRate = static_cast<DWORD>(line.baudRate);
  dcb.ByteSize = line.dataBits;
  dcb.Parity = line.parity == Parity::Even ? EVENPARITY : line.parity == Parity::Odd ? ODDPARITY : NOPARITY;
  dcb.StopBits = line.stopBits == 2 ? TWOSTOPBITS : ONESTOPBIT;
  dcb.fBinary = TRUE;
  dcb.fOutxCtsFlow = FALSE;
  dcb.fOutxDsrFlow = TRUE;
  dcb.fDtrControl = DTR_CONTROL_HANDSHAKE;
  dcb.fRtsControl = RTS_CONTROL_DISABLE;
  dcb.fAbortOnError = TRUE;
  dcb.XonChar = 0;
  dcb.XoffChar = 0;
  return SetCommState(H(handle), &dcb) != FALSE;
}

bool ApplyReadIntervalTimeout(OsHandle handle, uint32_t milliseconds) {
  COMMTIMEOUTS timeouts{};
  if (!GetCommTimeouts(H(handle), &timeouts)) return false;
  timeouts.ReadIntervalTimeout = milliseconds;
  return SetCommTimeouts(H(handle), &timeouts) != FALSE;
}

// Wine ends a COM port write once the kernel has taken the bytes and turns both output purge
// actions into tcflush(TCOFLUSH): that would throw away bytes reported as written which the
// printer has not read yet (on a pseudo-terminal, all those not yet handed to its side).
// Asked once per process: the answer cannot change, and the purge runs before every write.
bool OutputPurgeDropsWrittenBytes() {
  static const bool underWine = [] {
    const HMODULE ntdll = GetModuleHandleA("ntdll.dll");
    return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
  }();
  return underWine;
}

void Purge(OsHandle handle) {
  DWORD actions = PURGE_RXABORT | PURGE_RXCLEAR;
  if (!OutputPurgeDropsWrittenBytes()) actions |= PURGE_TXABORT | PURGE_TXCLEAR;
  PurgeComm(H(handle), actions);
}

// A write here ends only once the driver has sent its bytes, or has been cancelled with
// them: nothing is left to let go before the port closes. Under Wine the kernel may still
// hold them, but the purge leaves them there and closing the device lets them go.
void FinishOutput(OsHandle, int32_t, uint32_t) {}

bool ClearLineErrors(OsHandle handle) {
  DWORD errors = 0;
  COMSTAT state{};
  ClearCommError(H(handle), &errors, &state);
  return errors != 0;
}

bool SetEventMask(OsHandle handle) { return SetCommMask(H(handle), EV_RXCHAR | EV_CTS | EV_DSR | EV_RLSD) != FALSE; }

ModemOutcome ReadModemLines(OsHandle handle, ModemLines& lines) {
  DWORD status = 0;
  if (!GetCommModemStatus(H(handle), &status)) {
    return GetLastError() == ERROR_NOT_SUPPORTED ? ModemOutcome::NotSupported : ModemOutcome::Failed;
  }
  lines.cts = (status & MS_CTS_ON) != 0;
  lines.dsr = (status & MS_DSR_ON) != 0;
  return ModemOutcome::Read;
}

IoOutcome Write(OsHandle handle, const uint8_t* bytes, int32_t count, uint32_t allowanceMs, int32_t& written) {
  DWORD done = 0;
  const IoOutcome outcome = Transfer(H(handle), allowanceMs, done, [&](OVERLAPPED& request) {
    return WriteFile(H(handle), bytes, static_cast<DWORD>(count), &done, &request);
  });
  written = static_cast<int32_t>(done);
  return outcome;
}

IoOutcome ReadOne(OsHandle handle, uint8_t* target, uint32_t waitMs, int32_t& got) {
  DWORD done = 0;
  const IoOutcome outcome = Transfer(
      H(handle), waitMs, done, [&](OVERLAPPED& request) { return ReadFile(H(handle), target, 1, &done, &request); });
  got = static_cast<int32_t>(done);
  return outcome;
}

void Close(OsHandle handle) { CloseHandle(H(handle)); }

}  // namespace velpra::serial_os
