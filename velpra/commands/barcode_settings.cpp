#include "velpra/commands/commands.h"

namespace velpra {

bool ConfigureBarcodes(PrinterDevice& device, int height, int width, int position, int fourth, int fifth) {
  // Compared unsigned so that negative values are out of range too.
  const bool inRange = static_cast<uint32_t>(height) - 1u <= 254u && static_cast<uint32_t>(width) <= 2u &&
                       static_cast<uint32_t>(position) <= 3u && static_cast<uint32_t>(fourth) <= 1u &&
                       static_cast<uint32_t>(fifth) <= 575u;
  // Stored whether or not they are in range; the print commands refuse a zero height or width.
  device.barcodeHeight = height;
  device.barcodeWidth = static_cast<int32_t>(static_cast<uint32_t>(width) + 2u);
  device.hriPosition = position;
  return inRange;
}

}  // namespace velpra
