/*
 * Gives the library a clock whose date is set by the test, always in December 2026, while hours,
 * minutes, seconds and calendar seconds come from the system.
 */
#include "tests/reliability/soak_clock.h"

#include <atomic>
#include <ctime>

#include "velpra/log/clock.h"

namespace velpra {
namespace {
std::atomic<int> soakDay{0};
}  // namespace

LocalTime ReadLocalTime() {
  std::time_t now = std::time(nullptr);
  const std::tm* t = std::localtime(&now);
  // Offsets 0 to 30 give days 1 to 31; 31 starts again at day 1.
  const int day = 1 + soakDay.load() % 31;
  if (t == nullptr) return LocalTime{2026, 12, day, 0, 0, 0};
  return LocalTime{2026, 12, day, t->tm_hour, t->tm_min, t->tm_sec};
}

int64_t ReadCalendarSeconds() { return static_cast<int64_t>(std::time(nullptr)); }

}  // namespace velpra

namespace velpra::testing {
void SetSoakDay(int daysAfterFirst) { soakDay = daysAfterFirst; }
}  // namespace velpra::testing
