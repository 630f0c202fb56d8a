// Text, raw commands and the paper cut: the sending side of text_builders.
#include <cstring>
#include <new>

#include "velpra/commands/commands.h"
#include "velpra/commands/text_builders.h"

namespace velpra {
namespace {

// The result of a lone command is not looked at: the write of the text decides.
void SendCommand(PrinterDevice& device, const Command3& command) { SendRun(device, command.data(), command.size()); }

}  // namespace

bool PrintText(PrinterDevice& device, const char* text) {
  // Converted before anything is sent, so that a text that cannot be converted (no memory)
  // sends nothing at all. A text of any length is printed whole: up to 8,192 converted bytes
  // in one write, a longer one in consecutive writes of at most 8,192.
  std::vector<uint8_t> converted;
  try {
    converted = ExpandAttributeCodes(text, std::strlen(text));
  } catch (const std::bad_alloc&) {
    return false;
  }
  if (!CheckReady(device)) return false;
  SendCommand(device, kSelectCodeTable1252);
  return SendRun(device, converted.data(), converted.size());
}

bool PrintFormatted(PrinterDevice& device, const char* text, int fontB, int, int underline, int doubleWidth, int bold) {
  const AttributeSwitches switches = FormatSwitches(fontB, underline, doubleWidth, bold);
  SendCommand(device, kSelectCodeTable1252);
  for (size_t i = 0; i < switches.count; ++i) SendCommand(device, switches.items[i].on);
  // Only the text's own write decides the result; the attributes are switched off again
  // even after it failed, so that the printer does not keep them for the next text.
  const bool textSent = SendRun(device, reinterpret_cast<const uint8_t*>(text), std::strlen(text));
  for (size_t i = switches.count; i > 0; --i) SendCommand(device, switches.items[i - 1].off);
  return textSent;
}

bool PassThrough(PrinterDevice& device, const uint8_t* bytes, int32_t count) {
  // A negative count names no bytes of the caller's: nothing is sent.
  if (count < 0) return false;
  return SendRun(device, bytes, static_cast<size_t>(count));
}

bool CutPaper(PrinterDevice& device) { return SendRun(device, device.cutCommand, sizeof device.cutCommand); }

}  // namespace velpra
