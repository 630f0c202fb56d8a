#include "velpra/log/rotation.h"

#include <cstdio>
#include <string>

#include "velpra/log/rotation_switch.h"
#include "velpra/log/zip_writer.h"

namespace velpra {
namespace {

constexpr uint32_t kLastDay = 31;

struct DayBaseName {
  char text[16];
};

DayBaseName BaseNameOfDay(uint32_t day) {
  DayBaseName name;
  std::snprintf(name.text, sizeof name.text, "tvlog_%02u", static_cast<unsigned>(day));
  return name;
}

}  // namespace

bool ArchiveLogFile(LogChannel& channel, const char* baseName) {
  if (ReadNoArchiveSwitch() != 0) {
    channel.deleteArchived = 0;
    return false;
  }
  const std::string entryName = std::string(baseName) + ".txt";
  const bool written = WriteSingleEntryZip(LogFilePath(channel, baseName, ".zip"), entryName.c_str(),
                                           LogFilePath(channel, baseName, ".txt"));
  channel.deleteArchived = 1;
  return written;
}

void DeleteOldLogFiles(const LogChannel& channel, const PackedDays& packed) {
  for (uint32_t day = 1; day <= kLastDay; ++day) {
    if (day == channel.day || !packed[day]) continue;
    const DayBaseName name = BaseNameOfDay(day);
    // A file that cannot be deleted stays and is packed again by the next rotation.
    if (LogFileExists(channel, name.text)) std::remove(LogFilePath(channel, name.text, ".txt").c_str());
  }
}

void RotateLogs(LogChannel& channel) {
  PackedDays packed{};
  for (uint32_t day = 1; day <= kLastDay; ++day) {
    if (day == channel.day) continue;
    const DayBaseName name = BaseNameOfDay(day);
    if (LogFileExists(channel, name.text)) packed[day] = ArchiveLogFile(channel, name.text);
  }
  if (channel.deleteArchived != 0) DeleteOldLogFiles(channel, packed);
}

}  // namespace velpra
