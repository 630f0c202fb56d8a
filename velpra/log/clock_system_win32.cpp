// The real clock of the Windows runtime library. The library serves one calling thread at
// a time, so the shared result of localtime is safe here.
#include <ctime>

#include "velpra/log/clock.h"

namespace velpra {

LocalTime ReadLocalTime() {
  std::time_t now = std::time(nullptr);
  const std::tm* t = std::localtime(&now);
  if (t == nullptr) return LocalTime{1970, 1, 1, 0, 0, 0};
  return LocalTime{t->tm_year + 1900, t->tm_mon + 1, t->tm_mday, t->tm_hour, t->tm_min, t->tm_sec};
}

int64_t ReadCalendarSeconds() { return static_cast<int64_t>(std::time(nullptr)); }

}  // namespace velpra
