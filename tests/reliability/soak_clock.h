// The clock of the soak: real times of day and calendar seconds (the receive windows are
// real), and a date the test moves forward to make the day files rotate.
#pragma once

namespace velpra::testing {

// Days after the first soak day (1 December 2026) the library's clock now shows.
void SetSoakDay(int daysAfterFirst);

}  // namespace velpra::testing
