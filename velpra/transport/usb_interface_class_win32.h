// The device interface class under which the printer maker's driver registers its printers:
// the USB transport searches it, and the velpra tool lists its members.
#pragma once
#include <windows.h>

namespace velpra {

inline constexpr GUID kUsbPrinterInterface = {
    0x3F6A2C91, 0x58D4, 0x4E07, {0xB2, 0xA1, 0x7C, 0x9E, 0x40, 0xD5, 0x16, 0xF8}};

}  // namespace velpra
