// A settable clock for tests: the local time and the calendar seconds the library reads.
#pragma once
#include <cstdint>

#include "velpra/log/clock.h"

namespace velpra::fake {

void SetLocalTime(const LocalTime& time);
LocalTime CurrentLocalTime();
// The calendar clock; every reading advances it by `step` seconds (0: it stands still).
void SetCalendarSeconds(int64_t seconds, int64_t step = 0);
int64_t CalendarReadings();

}  // namespace velpra::fake
