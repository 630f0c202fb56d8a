// The work of ImprimeTextoTag: the ready check, the printer reset and the code table, then
// the whole interpreted text.
#include "velpra/tags/print_tagged_text.h"

#include <exception>
#include <vector>

#include "velpra/commands/commands.h"
#include "velpra/commands/text_builders.h"
#include "velpra/device/connection.h"
#include "velpra/tags/interpret_tags.h"

namespace velpra {

int32_t PrintTaggedText(PrinterDevice& device, const char* text) {
  if (!CheckReady(device)) return 1;
  // Their results are not looked at: the write of the text decides the result.
  const uint8_t initialize[] = {0x1B, 0x40};
  SendBytes(initialize, sizeof initialize);
  SendBytes(kSelectCodeTable1252.data(), static_cast<int32_t>(kSelectCodeTable1252.size()));

  // The whole text is interpreted, however long; the output goes out in order in writes
  // that the transports accept. Without memory for it, nothing of the text is sent.
  std::vector<uint8_t> output;
  try {
    InterpretTags(text, output);
  } catch (const std::exception&) {
    return 2;
  }
  return SendInChunks(output.data(), output.size()) == 1 ? 0 : 3;
}

}  // namespace velpra
