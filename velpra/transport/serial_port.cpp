#include "velpra/transport/serial_port.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "velpra/transport/receive_window.h"
#include "velpra/transport/transport_codes.h"

namespace velpra {
namespace {

// The device name of the last opening (or attempt). An object of the file, not a static
// made at first use: that would need the runtime's guard, whose lock makes the thread library
// keep a record of the calling thread past an unload on Windows. Only opening reads it.
std::string gDeviceName;

int32_t BuildDeviceName(int port) {
  if (port <= 0 || port >= 256) return kNoSuchPort;
  serial_os::FormDeviceName(port, gDeviceName);
  return kTransportOk;
}

int32_t SetParity(SerialPort& port, char16_t letter) {
  switch (letter) {
    case u'p':
    case u'P':
    case u'e':
    case u'E':
      port.line.parity = serial_os::Parity::Even;
      return kTransportOk;
    case u'i':
    case u'I':
    case u'o':
    case u'O':
      port.line.parity = serial_os::Parity::Odd;
      return kTransportOk;
    case u'n':
    case u'N':
      port.line.parity = serial_os::Parity::None;
      return kTransportOk;
    default:
      return kBadParity;
  }
}

// Steps of the opening; the first code other than 0 ends it.
int32_t OpenDevice(SerialPort& port, const PortSettings& s) {
  int32_t code = BuildDeviceName(s.portNumber);
  if (code != kTransportOk) return code;
  switch (serial_os::Open(gDeviceName.c_str(), port.handle)) {
    case serial_os::OpenOutcome::Opened:
      break;
    case serial_os::OpenOutcome::NotFound:
      return kNoSuchPort;
    case serial_os::OpenOutcome::Failed:
      return kOpenFailedOrReadTimedOut;
  }
  if (!serial_os::SetBufferSizes(port.handle, kSerialDriverBufferSize, kSerialDriverBufferSize)) {
    return kBufferSizesFailed;
  }
  if ((code = SetParity(port, s.parity)) != kTransportOk) return code;
  if (s.dataBits != 7 && s.dataBits != 8) return kBadDataBits;
  port.line.dataBits = static_cast<uint8_t>(s.dataBits);
  if (s.stopBits != 1 && s.stopBits != 2) return kBadStopBits;
  port.line.stopBits = static_cast<uint8_t>(s.stopBits);
  const int32_t msPerByte = SerialMsPerByte(s.baudRate);
  if (msPerByte == 0) return kBadSpeed;
  port.line.baudRate = s.baudRate;
  port.msPerByte = msPerByte;
  if (!serial_os::ApplyLineSettings(port.handle, port.line)) return kLineSettingsFailed;
  if (!serial_os::ApplyReadIntervalTimeout(port.handle, kSerialReadIntervalMs)) return kTimeoutsFailed;
  port.connected = 1;
  return kTransportOk;
}

void ClearLineErrors(SerialPort& port) {
  if (serial_os::ClearLineErrors(port.handle)) serial_os::Purge(port.handle);
}

// A device without any modem-control lines (a pseudo-terminal, a virtual port) cannot
// report a printer that is off, so the check lets the write go ahead there.
int32_t CheckLine(SerialPort& port) {
  ClearLineErrors(port);
  if (!serial_os::SetEventMask(port.handle)) return kEventMaskFailed;
  serial_os::ModemLines lines;
  switch (serial_os::ReadModemLines(port.handle, lines)) {
    case serial_os::ModemOutcome::NotSupported:
      return kTransportOk;
    case serial_os::ModemOutcome::Failed:
      return kModemStatusFailed;
    case serial_os::ModemOutcome::Read:
      break;
  }
  return lines.cts || lines.dsr ? kTransportOk : kLineDown;
}

// What was written is sent before the port goes, within the allowance a write of the
// bytes still queued would have; the purge then drops unread input.
void CloseDevice(SerialPort& port) {
  serial_os::FinishOutput(port.handle, port.msPerByte, kSerialWriteGraceMs);
  serial_os::Purge(port.handle);
  serial_os::Close(port.handle);
  port.handle = kNoHandle;
}

int32_t WriteSendBuffer(SerialPort& port) {
  WriteBytes(port.portLog, "LLO", port.sendBuffer, port.sendLength, port.portLogMode);
  ClearLineErrors(port);
  if (CheckLine(port) != kTransportOk) return kLineDown;
  const uint32_t allowance =
      static_cast<uint32_t>(port.msPerByte) * static_cast<uint32_t>(port.sendLength) + kSerialWriteGraceMs;
  int32_t written = 0;
  switch (serial_os::Write(port.handle, port.sendBuffer, port.sendLength, allowance, written)) {
    case serial_os::IoOutcome::Completed:
      return written == port.sendLength ? kTransportOk : kShortTransfer;
    case serial_os::IoOutcome::NoEvent:
      return kEventFailed;
    case serial_os::IoOutcome::TimedOut:
      return kEventFailed;
    case serial_os::IoOutcome::EndedOddly:
      return kEventFailed;
    case serial_os::IoOutcome::Failed:
      break;
  }
  return kWriteFailed;
}

}  // namespace

int32_t SerialMsPerByte(int32_t baudRate) {
  switch (baudRate) {
    case 1200:
      return 25;
    case 2400:
      return 20;
    case 4800:
      return 14;
    case 9600:
    case 19200:
    case 38400:
    case 57600:
    case 115200:
      return 10;
    default:
      return 0;
  }
}

int32_t ReadOne(SerialPort& port, uint8_t* target) {
  int32_t got = 0;
  switch (serial_os::ReadOne(port.handle, target, kSerialReadWaitMs, got)) {
    case serial_os::IoOutcome::Completed:
      return got == 1 ? kTransportOk : kShortTransfer;
    case serial_os::IoOutcome::NoEvent:
      return kEventFailed;
    case serial_os::IoOutcome::TimedOut:
      return kOpenFailedOrReadTimedOut;
    case serial_os::IoOutcome::EndedOddly:
      return kWaitEndedOddly;
    case serial_os::IoOutcome::Failed:
      break;
  }
  return kReadFailed;
}

const char* LastSerialDeviceName() { return gDeviceName.c_str(); }

int32_t Connect(SerialPort& port, const PortSettings& settings) {
  char line[96];
  std::snprintf(line, sizeof line, "Trying Connect COM%02d - BAUD:%d bps", static_cast<int>(settings.portNumber),
                static_cast<int>(settings.baudRate));
  WriteLine(port.portLog, line, port.portLogMode);
  if (port.connected == 1) return kAlreadyConnected;
  const int32_t code = OpenDevice(port, settings);
  if (code != kTransportOk) Disconnect(port);
  return code;
}

void Disconnect(SerialPort& port) {
  if (port.handle != kNoHandle) CloseDevice(port);
  port.connected = 0;
}

int32_t IsConnected(const SerialPort& port) { return port.connected; }

int32_t Send(SerialPort& port, const uint8_t* bytes, int32_t count) {
  if (count < 0 || count > kSendBufferSize) return kWriteFailed;
  // Stale input is dropped so that a reply read after this write belongs to it.
  serial_os::Purge(port.handle);
  if (count > 0) std::memcpy(port.sendBuffer, bytes, static_cast<size_t>(count));
  port.sendLength = count;
  return WriteSendBuffer(port);
}

int32_t Receive(SerialPort& port, uint8_t* target) {
  return RunReceiveWindow(port.portLog, port.portLogMode, "ERROR_SERIAL_TIMEOUT_ERROR", target,
                          [&] { return ReadOne(port, target) == kTransportOk; });
}

SerialPort::~SerialPort() {
  if (handle != kNoHandle) CloseDevice(*this);
}

int32_t SerialPort::Open(const PortRequest& request) { return Connect(*this, request.settings); }
int32_t SerialPort::IsOpen() const { return IsConnected(*this); }
int32_t SerialPort::Write(const uint8_t* bytes, int32_t count) { return Send(*this, bytes, count); }
int32_t SerialPort::ReadByte(uint8_t* target) { return Receive(*this, target); }
void SerialPort::Close() { Disconnect(*this); }

}  // namespace velpra
