// The work of ImprimeTextoTag: the ready check, the printer reset and the code table, then
// the whole interpreted text.
#include "velpra/tags/print_tagged_text.h"

#include <exception>
#include <vector>

#include "velpra/commands/commands.h"
#include "velpra/commands/text_builders.h"
#include "velpra/tags/interpret_tags.h"

namespace velpra {

bool PrintTaggedText(PrinterDevice& device, const char* text) {
  if (!CheckReady(device)) return false;
  // Their results are not looked at: the write of the text decides the result.
  const uint8_t initialize[] = {0x1B, 0x40};
  SendRun(device, initialize, sizeof initialize);
  SendRun(device, kSelectCodeTable1252.data(), kSelectCodeTable1252.size());

  // The whole text is interpreted, however long; the output goes out in order in writes
  // that the transports accept. Without memory for it, nothing of the text is sent.
  std::vector<uint8_t> output;
  try {
    InterpretTags(text, output);
  } catch (const std::exception&) {
    return false;
  }
  return SendRun(device, output.data(), output.size());
}

}  // namespace velpra
