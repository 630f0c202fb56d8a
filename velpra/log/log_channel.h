// A diagnostic log channel: one folder, one text file per day of the month, every entry
// opened, appended in one write and closed at once, so the four channels, and other programs
// logging into the same folder, can share one file.
#pragma once
#include <cstdint>
#include <string>

#include "velpra/log/log_files.h"

namespace velpra {

// 0 writes nothing, 1 the day file, any other value the temp file.
using LogMode = uint8_t;

constexpr int kLogFolderMax = 1030;         // longer folders are cut to this many characters
constexpr int32_t kHexDumpMaxBytes = 8192;  // the largest run one dump shows

struct LogChannel {
  char name[25] = {};                   // "tvlog_%02d" of `day`; empty until the first SetFolder
  char folder[kLogFolderMax + 1] = {};  // empty: the channel is silent
  uint32_t day = 0;                     // day of the month `name` was formed for
  uint8_t deleteArchived = 1;           // used by the rotation
};

// Takes the folder, runs the rotation and probes that the day file can be written; a
// failed probe leaves the channel silent.
void SetFolder(LogChannel& channel, const char* folder);
// Appends one entry with the local time; any failure loses the entry silently.
void WriteLine(LogChannel& channel, const char* text, LogMode mode);
// Appends the prefix and a hex dump of the bytes as one entry.
void WriteBytes(LogChannel& channel, const char* prefix, const uint8_t* bytes, int32_t count, LogMode mode);

// Steps shared with the rotation.
void DayFileName(LogChannel& channel);
std::string LogFilePath(const LogChannel& channel, const char* baseName, const char* extension);
bool LogFileExists(const LogChannel& channel, const char* baseName);
void RotateLogs(LogChannel& channel);

// The folder's lock ("tvlog.lock" in the log folder, never removed: a lock file deleted
// while another program waits on it would let two programs hold the lock at once), held
// while the object lives. Each entry holds it from opening the file to closing it, and a
// rotation while it packs and deletes day files, so no entry goes into a day file that a
// rotation is packing. It is never taken twice at once by one process.
class FolderLock {
 public:
  explicit FolderLock(const LogChannel& channel);
  ~FolderLock();
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;
  bool held() const { return handle_ != kNoLogFile; }

 private:
  LogFileHandle handle_;
};

}  // namespace velpra
