#include "velpra/log/log_channel.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "velpra/log/clock.h"
#include "velpra/log/hex_dump.h"
#include "velpra/log/log_files.h"
#include "velpra/log/path_separator.h"

namespace velpra {
namespace {

// The file whose last entry was cut short by a full disk, empty when none. Kept for the
// whole process, not per channel: the four channels write into one day file, and the next
// entry of any of them must start on a line of its own. Knowing it here spares every entry
// reading the file's last byte back.
char gCutFile[kLogFolderMax + 48] = {};
uint32_t gProbeCount = 0;

void NoteHowTheFileEnds(const std::string& path, size_t written, size_t size) {
  if (written == size) {
    if (path == gCutFile) gCutFile[0] = '\0';
  } else if (written > 0) {
    std::snprintf(gCutFile, sizeof gCutFile, "%s", path.size() < sizeof gCutFile ? path.c_str() : "");
  }
}

// Files are opened in binary mode and every "\n" is written as CR LF, which gives the same
// bytes as the Windows runtime's text mode on both builds (and no Ctrl-Z handling).
void AppendCrlf(std::string& out, const char* text) {
  const char* start = text;
  for (const char* p = text; *p != '\0'; ++p) {
    if (*p == '\n') {
      out.append(start, static_cast<size_t>(p - start));
      out += "\r\n";
      start = p + 1;
    }
  }
  out.append(start);
}

// Before the entry comes what the file needs: the header for a file this call created
// (unless its path holds "temp"), or a line end after an entry cut short by a full disk,
// so the next entry is not glued to it.
void PutLead(const std::string& path, LogOpen opened, std::string& lead) {
  if (opened == LogOpen::kCreated) {
    if (path.find("temp") == std::string::npos) {
      const LocalTime now = ReadLocalTime();
      char header[64];
      std::snprintf(header, sizeof header, "Arquivo criado em %2.2d/%2.2d/%4.4d \n", now.day, now.month, now.year);
      AppendCrlf(lead, header);
    }
  } else if (path == gCutFile) {
    lead += "\r\n";
  }
}

// The folder can be written: the day file exists, or a scratch file of this process's own
// can be created and removed. Never the day file itself, which another program may be
// creating and writing at this very moment.
bool ProbeLogFolder(const LogChannel& channel) {
  if (LogFileExists(channel, channel.name)) return true;
  for (int attempt = 0; attempt < 8; ++attempt) {
    char base[48];
    std::snprintf(base, sizeof base, "tvlog_probe_%lu_%lu", static_cast<unsigned long>(LogFiles().processNumber()),
                  static_cast<unsigned long>(gProbeCount++));
    const std::string path = LogFilePath(channel, base, ".tmp");
    switch (LogFiles().createScratch(path.c_str())) {
      case ScratchOutcome::kCreated:
        LogFiles().remove(path.c_str());
        return true;
      case ScratchOutcome::kFailed:
        return false;
      case ScratchOutcome::kTaken:
        break;  // left by a process of the same number that was ended: try the next name
    }
  }
  return false;
}

}  // namespace

FolderLock::FolderLock(const LogChannel& channel)
    : handle_(LogFiles().lockFolder(LogFilePath(channel, "tvlog", ".lock").c_str())) {}

FolderLock::~FolderLock() {
  if (held()) LogFiles().unlockFolder(handle_);
}

void DayFileName(LogChannel& channel) {
  std::snprintf(channel.name, sizeof channel.name, "tvlog_%02d", static_cast<int>(channel.day));
}

std::string LogFilePath(const LogChannel& channel, const char* baseName, const char* extension) {
  std::string path = channel.folder;
  path += kPathSeparator;
  path += baseName;
  path += extension;
  return path;
}

bool LogFileExists(const LogChannel& channel, const char* baseName) {
  std::FILE* file = std::fopen(LogFilePath(channel, baseName, ".txt").c_str(), "rb");
  if (file == nullptr) return false;
  std::fclose(file);
  return true;
}

void SetFolder(LogChannel& channel, const char* folder) {
  channel.day = static_cast<uint32_t>(ReadLocalTime().day);
  std::snprintf(channel.folder, sizeof channel.folder, "%s", folder != nullptr ? folder : "");
  RotateLogs(channel);
  DayFileName(channel);
  if (!ProbeLogFolder(channel)) channel.folder[0] = '\0';
}

void WriteLine(LogChannel& channel, const char* text, LogMode mode) {
  LocalTime now = ReadLocalTime();
  if (channel.folder[0] == '\0' || mode == 0) return;
  if (static_cast<uint32_t>(now.day) != channel.day) {
    channel.day = static_cast<uint32_t>(now.day);
    RotateLogs(channel);
    DayFileName(channel);
  }
  const std::string path = LogFilePath(channel, mode == 1 ? channel.name : "temp", ".txt");
  // Held from the open to the close: a rotation in another program cannot pack and delete
  // the file in between. Where the lock file cannot be had, the entry is written anyway.
  const FolderLock lock(channel);
  LogFileHandle file = kNoLogFile;
  const LogOpen opened = LogFiles().openForAppend(path.c_str(), &file);
  if (opened == LogOpen::kFailed) return;
  std::string entry;
  PutLead(path, opened, entry);
  now = ReadLocalTime();
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "%2.2d:%2.2d:%2.2d  ", now.hour, now.minute, now.second);
  entry += stamp;
  AppendCrlf(entry, text != nullptr ? text : "");
  entry += "\r\n";
  // One write: the entry reaches the file whole, or cut short only by a full disk.
  const size_t written = LogFiles().append(file, entry.data(), entry.size());
  LogFiles().close(file);
  NoteHowTheFileEnds(path, written, entry.size());
}

void WriteBytes(LogChannel& channel, const char* prefix, const uint8_t* bytes, int32_t count, LogMode mode) {
  // The dump is composed before the mode is looked at, as the entry's cost should not
  // depend on whether it is kept; an allocation failure loses this one dump.
  try {
    std::string text = prefix != nullptr ? prefix : "";
    text += '\n';
    AppendHexDump(text, bytes, count);
    WriteLine(channel, text.c_str(), mode);
  } catch (const std::bad_alloc&) {
  }
}

}  // namespace velpra
