// The real clock of the C library. localtime_r, not localtime: the C library's localtime
// looks at the time zone file again on every call (a file system call each time, and every
// log entry reads the clock twice); localtime_r reads the zone once.
#include <time.h>

#include "velpra/log/clock.h"

namespace velpra {

LocalTime ReadLocalTime() {
  const time_t now = time(nullptr);
  tm t{};
  if (localtime_r(&now, &t) == nullptr) return LocalTime{1970, 1, 1, 0, 0, 0};
  return LocalTime{t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec};
}

int64_t ReadCalendarSeconds() { return static_cast<int64_t>(time(nullptr)); }

}  // namespace velpra
