// The clock seam: every reading of the time goes through these two functions, so tests
// can set the day, the month and the seconds of a receive window without waiting.
#pragma once
#include <cstdint>

namespace velpra {

struct LocalTime {
  int year;   // four digits
  int month;  // 1 to 12
  int day;    // day of the month, 1 to 31
  int hour;   // 0 to 23
  int minute;
  int second;
};

LocalTime ReadLocalTime();
// The calendar clock in whole seconds, used by the receive windows of the transports.
int64_t ReadCalendarSeconds();

}  // namespace velpra
