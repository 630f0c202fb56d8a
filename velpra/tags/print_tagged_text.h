// Printing a tagged receipt: the markup interpreted into one run and sent after the ready check.
#pragma once
#include <cstdint>

#include "velpra/device/printer_device.h"

namespace velpra {

// 0 for success or a non-zero code.
int32_t PrintTaggedText(PrinterDevice& device, const char* text);

}  // namespace velpra
