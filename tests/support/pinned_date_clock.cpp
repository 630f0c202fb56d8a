// The real clock with the date pinned to the day the test process started: tests that
// drive real devices and read the day file back must not see it rotated away when they
// run across midnight. Times of day and calendar seconds are real.
#include <ctime>

#include "velpra/log/clock.h"

namespace velpra {
namespace {

const std::tm& StartDate() {
  static const std::tm start = [] {
    std::time_t now = std::time(nullptr);
    const std::tm* t = std::localtime(&now);
    return t != nullptr ? *t : std::tm{};
  }();
  return start;
}

}  // namespace

LocalTime ReadLocalTime() {
  const std::tm date = StartDate();
  std::time_t now = std::time(nullptr);
  const std::tm* t = std::localtime(&now);
  if (t == nullptr) return LocalTime{date.tm_year + 1900, date.tm_mon + 1, date.tm_mday, 0, 0, 0};
  return LocalTime{date.tm_year + 1900, date.tm_mon + 1, date.tm_mday, t->tm_hour, t->tm_min, t->tm_sec};
}

int64_t ReadCalendarSeconds() { return static_cast<int64_t>(std::time(nullptr)); }

}  // namespace velpra
