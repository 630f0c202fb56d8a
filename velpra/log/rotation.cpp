#include "velpra/log/rotation.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "velpra/log/clock.h"
#include "velpra/log/day_archive.h"
#include "velpra/log/log_files.h"
#include "velpra/log/rotation_switch.h"

namespace velpra {
namespace {

constexpr uint32_t kLastDay = 31;
// A day number comes back after 28 to 31 days; an archive of that number written less than
// a week ago can only be the same day's.
constexpr int64_t kSameDayArchiveSeconds = 7 * 24 * 60 * 60;

struct DayBaseName {
  char text[16];
};

DayBaseName BaseNameOfDay(uint32_t day) {
  DayBaseName name;
  std::snprintf(name.text, sizeof name.text, "tvlog_%02u", static_cast<unsigned>(day));
  return name;
}

// The log clock's time as calendar seconds. Archive ages are measured on the clock that
// names the day files (and their times are set from it), not on the file system's.
int64_t CalendarSecondsOf(const LocalTime& time) {
  std::tm parts{};
  parts.tm_year = time.year - 1900;
  parts.tm_mon = time.month - 1;
  parts.tm_mday = time.day;
  parts.tm_hour = time.hour;
  parts.tm_min = time.minute;
  parts.tm_sec = time.second;
  parts.tm_isdst = -1;
  return static_cast<int64_t>(std::mktime(&parts));
}

bool AnyDayFileToPack(const LogChannel& channel) {
  for (uint32_t day = 1; day <= kLastDay; ++day) {
    if (day != channel.day && LogFileExists(channel, BaseNameOfDay(day).text)) return true;
  }
  return false;
}

// "tvlog_NN.zip." and more: a temporary archive (the ZIP writer's own or the rotation's)
// of a packing that was ended before it could put the archive in place.
bool IsTemporaryArchive(const char* name) {
  return std::strncmp(name, "tvlog_", 6) == 0 && name[6] >= '0' && name[6] <= '9' && name[7] >= '0' && name[7] <= '9' &&
         std::strncmp(name + 8, ".zip.", 5) == 0 && name[13] != '\0';
}

void RemoveTemporaryArchives(const LogChannel& channel) {
  std::vector<std::string> found;
  LogFiles().listFolder(
      channel.folder,
      [](const char* name, void* context) {
        if (IsTemporaryArchive(name)) static_cast<std::vector<std::string>*>(context)->push_back(name);
      },
      &found);
  for (const std::string& name : found) LogFiles().remove(LogFilePath(channel, name.c_str(), "").c_str());
}

}  // namespace

bool ArchiveLogFile(LogChannel& channel, const char* baseName) {
  if (ReadNoArchiveSwitch() != 0) {
    channel.deleteArchived = 0;
    return false;
  }
  channel.deleteArchived = 1;
  const std::string entryName = std::string(baseName) + ".txt";
  const std::string archive = LogFilePath(channel, baseName, ".zip");
  const std::string temporary = archive + ".tmp";
  const int64_t now = CalendarSecondsOf(ReadLocalTime());
  LogFileInfo earlier;
  const bool sameDay = LogFiles().stat(archive.c_str(), &earlier) && now >= earlier.modified &&
                       now - earlier.modified < kSameDayArchiveSeconds;
  switch (WriteDayArchive(temporary, entryName.c_str(), LogFilePath(channel, baseName, ".txt"),
                          sameDay ? &archive : nullptr)) {
    case DayArchiveOutcome::kHeldAlready:
      return true;
    case DayArchiveOutcome::kWritten:
      // On disk, and in its folder, before the caller may delete the only other copy.
      if (LogFiles().commitArchive(temporary.c_str(), archive.c_str(), now)) return true;
      break;
    case DayArchiveOutcome::kFailed:
      break;
  }
  LogFiles().remove(temporary.c_str());
  return false;
}

void DeleteOldLogFiles(const LogChannel& channel, const PackedDays& packed) {
  for (uint32_t day = 1; day <= kLastDay; ++day) {
    if (day == channel.day || !packed[day]) continue;
    const DayBaseName name = BaseNameOfDay(day);
    // A file that cannot be deleted stays and is packed again by the next rotation.
    if (LogFileExists(channel, name.text)) LogFiles().remove(LogFilePath(channel, name.text, ".txt").c_str());
  }
}

void RotateLogs(LogChannel& channel) {
  // The usual case, a folder with today's file alone, costs no lock.
  if (!AnyDayFileToPack(channel)) return;
  // Packing and deleting under the folder's lock: no other program writes an entry into a
  // day file between its packing and its deletion. Without the lock nothing is packed; the
  // day files stay for a later rotation.
  const FolderLock lock(channel);
  if (!lock.held()) return;
  RemoveTemporaryArchives(channel);
  PackedDays packed{};
  for (uint32_t day = 1; day <= kLastDay; ++day) {
    if (day == channel.day) continue;
    const DayBaseName name = BaseNameOfDay(day);
    if (LogFileExists(channel, name.text)) packed[day] = ArchiveLogFile(channel, name.text);
  }
  if (channel.deleteArchived != 0) DeleteOldLogFiles(channel, packed);
}

}  // namespace velpra
