// The rotation of a log channel's folder: every day file of another day is packed into its
// own ZIP archive ("tvlog_NN.zip", one deflated entry "tvlog_NN.txt") and deleted once the
// archive is on disk, all under the folder's lock; the same day's archive (written less than
// a week before) keeps its text ahead of the day file's. The temp file is never looked at. RotateLogs itself is
// declared with the channel (log_channel.h), which runs it.
#pragma once
#include <array>

#include "velpra/log/log_channel.h"

namespace velpra {

// Which day numbers (1 to 31) were packed in one rotation.
using PackedDays = std::array<bool, 32>;

// Packs the day file `baseName` unless the switch turns archiving off; records in the
// channel's deleteArchived whether it went on. True when the archive was written whole.
bool ArchiveLogFile(LogChannel& channel, const char* baseName);
// Deletes the day files of other days that were packed in this rotation.
void DeleteOldLogFiles(const LogChannel& channel, const PackedDays& packed);

}  // namespace velpra
