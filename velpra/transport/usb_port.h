// The USB transport: the first present printer of the printer maker's driver that opens,
// runs written as they are, reply bytes read one at a time.
#pragma once
#include <cstdint>

#include "velpra/log/log_channel.h"
#include "velpra/transport/os_handle.h"
#include "velpra/transport/transport.h"
#include "velpra/transport/usb_os.h"

namespace velpra {

struct UsbPort final : Transport {
  OsHandle handle = kNoHandle;
  uint8_t sendBuffer[kSendBufferSize] = {};
  int32_t sendLength = 0;
  int32_t connected = 0;
  LogChannel portLog;
  LogMode portLogMode = 1;
  // Completion events of every read and write; absent when they could not be created.
  usb_os::IoEvent readEvent = usb_os::kNoEvent;
  usb_os::IoEvent writeEvent = usb_os::kNoEvent;
  uint8_t readBuffer = 0;  // every read is made into this byte
  uint32_t readCount = 0;  // bytes the last read delivered

  // Creates the read event, then the write event.
  UsbPort();
  UsbPort(const UsbPort&) = delete;
  UsbPort& operator=(const UsbPort&) = delete;
  // The tear-down at unload: the device handle and the two events are released.
  ~UsbPort();

  int32_t Open(const PortRequest& request) override;  // needs nothing of the request
  int32_t IsOpen() const override;
  int32_t Write(const uint8_t* bytes, int32_t count) override;
  int32_t ReadByte(uint8_t* target) override;
  void Close() override;
};

// One read waits at most this long before the clock is looked at again; the read is bounded
// so a driver that holds a read until data arrives cannot keep the caller past the window.
constexpr uint32_t kUsbReadSliceMs = 100;

int32_t Connect(UsbPort& port);
void Disconnect(UsbPort& port);
int32_t IsConnected(const UsbPort& port);
int32_t Send(UsbPort& port, const uint8_t* bytes, int32_t count);
int32_t Receive(UsbPort& port, uint8_t* target);
// One read attempt of the window, itself polling for up to two seconds: 0, 22 or 23.
int32_t ReadOne(UsbPort& port, uint8_t* target);

// The search: opens the first present device that can be opened; 0, or 3 when none.
int32_t FindDevice(UsbPort& port);
// (Re)creates and releases the two events, as building and tearing down the port do.
void CreateUsbEvents(UsbPort& port);
void CloseUsbEvents(UsbPort& port);

}  // namespace velpra
