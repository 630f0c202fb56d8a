#include "velpra/log/log_channel.h"

#include <cstdio>
#include <new>

#include "velpra/log/clock.h"
#include "velpra/log/hex_dump.h"
#include "velpra/log/path_separator.h"

namespace velpra {
namespace {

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

// Opens the file for appending, unbuffered: each entry is composed first and goes to the
// file in one write. Before the entry comes what the file needs: the header for a new
// file (unless its path holds "temp"), or a line end after an entry cut short by a full
// disk, so the next entry is not glued to it.
std::FILE* OpenLogFile(const LogChannel& channel, const char* baseName, std::string& lead) {
  const std::string path = LogFilePath(channel, baseName, ".txt");
  // Read access as well, to look at the last byte.
  std::FILE* file = std::fopen(path.c_str(), "a+b");
  if (file == nullptr) return nullptr;
  std::setvbuf(file, nullptr, _IONBF, 0);
  // Seeks from the end ask the system for the file's size each time; one is enough.
  std::fseek(file, 0, SEEK_END);
  const long size = std::ftell(file);
  if (size == 0) {
    if (path.find("temp") == std::string::npos) {
      const LocalTime now = ReadLocalTime();
      char header[64];
      std::snprintf(header, sizeof header, "Arquivo criado em %2.2d/%2.2d/%4.4d \n", now.day, now.month,
                    now.year);
      AppendCrlf(lead, header);
    }
    return file;
  }
  // A size that does not fit a long (a file over 2 GiB on 32-bit Windows) is no new file:
  // the entry is appended without the look at the last byte.
  if (size < 0) return file;
  const bool cut = std::fseek(file, size - 1, SEEK_SET) == 0 && std::fgetc(file) != '\n';
  // A stream that was read must be positioned before it is written (C's rule for update
  // streams; the Windows runtime loses the writes otherwise). Writes go to the end anyway.
  std::fseek(file, size, SEEK_SET);
  if (cut) lead += "\r\n";
  return file;
}

// The day file can be written: it exists, or it can be created (and is removed again).
bool ProbeLogFolder(const LogChannel& channel) {
  if (LogFileExists(channel, channel.name)) return true;
  const std::string path = LogFilePath(channel, channel.name, ".txt");
  std::FILE* file = std::fopen(path.c_str(), "ab");
  if (file == nullptr) return false;
  std::fclose(file);
  std::remove(path.c_str());
  return true;
}

}  // namespace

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
  std::string entry;
  std::FILE* file = OpenLogFile(channel, mode == 1 ? channel.name : "temp", entry);
  if (file == nullptr) return;
  now = ReadLocalTime();
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "%2.2d:%2.2d:%2.2d  ", now.hour, now.minute, now.second);
  entry += stamp;
  AppendCrlf(entry, text != nullptr ? text : "");
  entry += "\r\n";
  std::fwrite(entry.data(), 1, entry.size(), file);
  std::fclose(file);
}

void WriteBytes(LogChannel& channel, const char* prefix, const uint8_t* bytes, int32_t count,
                LogMode mode) {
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
