// Text, raw commands and the paper cut: the sending side of text_builders.
#include <cstring>
#include <new>

#include "velpra/commands/commands.h"
#include "velpra/commands/text_builders.h"
#include "velpra/device/connection.h"
#include "velpra/transport/transport_codes.h"

namespace velpra {
namespace {

constexpr int32_t kFailed = 1;

void SendCommand(const Command3& command) { SendBytes(command.data(), static_cast<int32_t>(command.size())); }

}  // namespace

int32_t PrintText(PrinterDevice& device, const char* text) {
  // Converted before anything is sent, so that a text that cannot be converted (no memory)
  // sends nothing at all. A text of any length is printed whole: up to 8,192 converted bytes
  // in one write, a longer one in consecutive writes of at most 8,192.
  std::vector<uint8_t> converted;
  try {
    converted = ExpandAttributeCodes(text, std::strlen(text));
  } catch (const std::bad_alloc&) {
    return kFailed;
  }
  if (!CheckReady(device)) return kFailed;
  SendCommand(kSelectCodeTable1252);
  return SendInChunks(converted.data(), converted.size()) == 1 ? 0 : kFailed;
}

int32_t PrintFormatted(PrinterDevice&, const char* text, int fontB, int, int underline, int doubleWidth,
                       int bold) {
  const AttributeSwitches switches = FormatSwitches(fontB, underline, doubleWidth, bold);
  SendCommand(kSelectCodeTable1252);
  for (size_t i = 0; i < switches.count; ++i) SendCommand(switches.items[i].on);
  // Only the text's own write decides the result; the attributes are switched off again
  // even after it failed, so that the printer does not keep them for the next text.
  const int32_t textSent = SendInChunks(reinterpret_cast<const uint8_t*>(text), std::strlen(text));
  for (size_t i = switches.count; i > 0; --i) SendCommand(switches.items[i - 1].off);
  return textSent == 1 ? 0 : kFailed;
}

int32_t PassThrough(PrinterDevice&, const uint8_t* bytes, int32_t count) {
  // A negative count names no bytes of the caller's: nothing is sent.
  if (count < 0) return 0;
  return SendInChunks(bytes, static_cast<size_t>(count));
}

int32_t CutPaper(PrinterDevice& device) {
  return SendBytes(device.cutCommand, sizeof device.cutCommand) == kTransportOk ? 0 : kFailed;
}

}  // namespace velpra
