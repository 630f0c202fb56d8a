/*
 * Reports that no limit can be set; lifting it does nothing.
 */
#include "tests/support/file_size_limit.h"

namespace velpra::testing {

bool LimitFileSize(uint64_t) { return false; }
void LiftFileSizeLimit() {}

}  // namespace velpra::testing
