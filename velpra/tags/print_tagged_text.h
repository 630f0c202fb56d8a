// Printing a tagged receipt: the markup interpreted into one run and sent after the ready check.
#pragma once
#include <cstdint>

#include "velpra/device/printer_device.h"

namespace velpra {

// True when the printer was ready and took the whole text.
bool PrintTaggedText(PrinterDevice& device, const char* text);

}  // namespace velpra
