// A limit on the size of the files the test process writes, as a full disk is met by the
// writes of a long-running program: RLIMIT_FSIZE on Linux (with SIGXFSZ ignored while it
// holds, so that a write past the limit fails with EFBIG instead of ending the process).
// Windows has no such limit for a process: there the tests that need it are skipped.
#pragma once
#include <cstdint>

namespace velpra::testing {

// False when the platform cannot limit file sizes.
bool LimitFileSize(uint64_t bytes);
// Puts back the limit and the signal's handler as they were.
void LiftFileSizeLimit();

}  // namespace velpra::testing
