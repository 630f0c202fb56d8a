// Rotation of the day files of other days into ZIP archives. Filled in with the archive
// writer; until then a rotation leaves every file where it is.
#include "velpra/log/log_channel.h"

namespace velpra {

void RotateLogs(LogChannel& channel) { (void)channel; }

}  // namespace velpra
