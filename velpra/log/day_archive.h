// The archive of one day file: one deflated entry named like the day file. When the same
// day's archive is there already (another program packed the day file, and a late entry
// made it again), the new entry holds the earlier entry's text followed by the day file's,
// so no archive is ever replaced by one that holds less.
#pragma once
#include <string>

namespace velpra {

enum class DayArchiveOutcome {
  kWritten,      // the new archive is complete at the temporary path
  kHeldAlready,  // the earlier entry already ends with the day file's bytes; nothing written
  kFailed,       // nothing usable was written; the day file must stay
};

// Writes the archive at `temporaryPath` (the caller puts it in place). With an
// `earlierArchivePath`, its entry `entryName` comes first; an earlier archive that cannot be
// read, or that has no such entry, fails the whole step.
DayArchiveOutcome WriteDayArchive(const std::string& temporaryPath, const char* entryName,
                                  const std::string& dayFilePath, const std::string* earlierArchivePath);

}  // namespace velpra
