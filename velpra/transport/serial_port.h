// The serial (COM) transport: 8 data bits, no parity, one stop bit by default, DSR/DTR
// handshake, writes with a time allowance that grows with the run, one byte per read.
#pragma once
#include <cstdint>

#include "velpra/log/log_channel.h"
#include "velpra/transport/os_handle.h"
#include "velpra/transport/port_settings.h"
#include "velpra/transport/serial_os.h"
#include "velpra/transport/transport.h"

namespace velpra {

struct SerialPort final : Transport {
  OsHandle handle = kNoHandle;
  uint8_t sendBuffer[kSendBufferSize] = {};
  int32_t sendLength = 0;
  serial_os::LineSettings line;  // the line settings applied at the last opening
  int32_t connected = 0;
  int32_t msPerByte = 0;  // write time allowance per byte, from the speed
  LogChannel portLog;
  LogMode portLogMode = 1;

  SerialPort() = default;
  SerialPort(const SerialPort&) = delete;
  SerialPort& operator=(const SerialPort&) = delete;
  // The tear-down at unload: an open port is purged and closed.
  ~SerialPort();

  int32_t Open(const PortRequest& request) override;  // the settings of the request
  int32_t IsOpen() const override;
  int32_t Write(const uint8_t* bytes, int32_t count) override;
  int32_t ReadByte(uint8_t* target) override;
  void Close() override;
};

constexpr uint32_t kSerialDriverBufferSize = 8192;
constexpr uint32_t kSerialReadIntervalMs = 30;
constexpr uint32_t kSerialWriteGraceMs = 1500;  // added to msPerByte x bytes
constexpr uint32_t kSerialReadWaitMs = 2500;

// Opens the COM port of the settings; a failure leaves the port closed and released.
int32_t Connect(SerialPort& port, const PortSettings& settings);
void Disconnect(SerialPort& port);
int32_t IsConnected(const SerialPort& port);
// Writes a run of 0 to kSendBufferSize bytes.
int32_t Send(SerialPort& port, const uint8_t* bytes, int32_t count);
// Reads one byte within the receive window.
int32_t Receive(SerialPort& port, uint8_t* target);
// One read attempt of the window: 0, or 2, 6, 15, 22, 23.
int32_t ReadOne(SerialPort& port, uint8_t* target);

// msPerByte for a speed, or 0 when the speed is not supported.
int32_t SerialMsPerByte(int32_t baudRate);
// The text of the last COM device name formed; it lives until the library is unloaded.
const char* LastSerialDeviceName();

}  // namespace velpra
