/*
 * Answers the library's clock readings from variables that the tests set, with no real time
 * involved.
 */
#include "tests/support/fake_clock.h"

namespace velpra {
namespace {
LocalTime gLocal{2026, 12, 16, 10, 30, 5};
int64_t gSeconds = 1'000'000;
int64_t gStep = 0;
int64_t gReadings = 0;
}  // namespace

LocalTime ReadLocalTime() { return gLocal; }

int64_t ReadCalendarSeconds() {
  ++gReadings;
  // The reading is taken before the step: set to 100 with step 5, successive readings give 100,
  // 105, 110.
  const int64_t now = gSeconds;
  gSeconds += gStep;
  return now;
}

namespace fake {
void SetLocalTime(const LocalTime& time) { gLocal = time; }
LocalTime CurrentLocalTime() { return gLocal; }
void SetCalendarSeconds(int64_t seconds, int64_t step) {
  gSeconds = seconds;
  gStep = step;
  gReadings = 0;
}
int64_t CalendarReadings() { return gReadings; }
}  // namespace fake

}  // namespace velpra
