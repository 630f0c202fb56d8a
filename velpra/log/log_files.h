// The file seam of the log channel and its rotation: every file operation that another
// program logging into the same folder can see goes through this table, so that the rules
// between programs live in one place per platform (log_files_posix.cpp, log_files_win32.cpp)
// and a test can journal the order of the steps or hold a process between two of them.
#pragma once
#include <cstddef>
#include <cstdint>

namespace velpra {

// An open file or a held folder lock; kNoLogFile when there is none.
using LogFileHandle = intptr_t;
constexpr LogFileHandle kNoLogFile = -1;

enum class LogOpen { kExisting, kCreated, kFailed };
enum class ScratchOutcome { kCreated, kTaken, kFailed };

struct LogFileInfo {
  uint64_t size = 0;
  int64_t modified = 0;  // calendar seconds of the last change
};

struct LogFileOps {
  // Opens `path` for appending only, creating it when missing: each write lands at the
  // file's end as it is at that moment, whatever other programs wrote before. kCreated only
  // when this call made the file (so exactly one of several programs writes its header).
  LogOpen (*openForAppend)(const char* path, LogFileHandle* file);
  // One write of all the bytes; returns how many went (fewer on a full disk, 0 on failure).
  size_t (*append)(LogFileHandle file, const char* bytes, size_t size);
  void (*close)(LogFileHandle file);
  // Opens the lock file at `path` (creating it, empty, when missing) and takes its
  // exclusive lock, waiting for another program's step to end. kNoLogFile when the file
  // cannot be opened or locked.
  LogFileHandle (*lockFolder)(const char* path);
  void (*unlockFolder)(LogFileHandle lock);
  // Creates `path` only if no file of that name exists, and closes it again.
  ScratchOutcome (*createScratch)(const char* path);
  bool (*remove)(const char* path);
  bool (*stat)(const char* path, LogFileInfo* info);
  // Puts the finished temporary archive at `temporaryPath` on disk, with the modification
  // time `modified`, moves it over `finalPath` and puts that folder entry on disk too. False
  // when any step failed: then nothing may count on the archive being there.
  bool (*commitArchive)(const char* temporaryPath, const char* finalPath, int64_t modified);
  // Calls `visit` with the name of every entry of `folder`.
  void (*listFolder)(const char* folder, void (*visit)(const char* name, void* context), void* context);
  // This process's number, for names no other running program uses.
  uint32_t (*processNumber)();
};

// The real files of this build.
const LogFileOps& SystemLogFiles();
// The table the log uses: the real one, unless a test put its own (which normally journals
// each call and hands it on to the real one) in its place with UseLogFiles.
const LogFileOps& LogFiles();
// Null puts the real table back.
void UseLogFiles(const LogFileOps* ops);

}  // namespace velpra
