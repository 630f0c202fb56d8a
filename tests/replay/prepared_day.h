// A day at a shop's till as the library logs it, for the tests of the day report: status
// queries without printing, a receipt whose text holds markup, a print refused at paper end,
// a bar code refused for its data, a paper-end reply inside a receipt, and a pass-through run.
#pragma once

#include "log_builder.h"

namespace replaytest {

DayLogText PreparedDay();

}  // namespace replaytest
