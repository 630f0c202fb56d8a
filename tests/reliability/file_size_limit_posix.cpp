/*
 * Lowers the process's soft file-size limit and later puts back the saved one.
 */
#include <signal.h>
#include <sys/resource.h>

#include "tests/reliability/file_size_limit.h"

namespace velpra::testing {

namespace {
rlimit saved{RLIM_INFINITY, RLIM_INFINITY};
}  // namespace

bool LimitFileSize(uint64_t bytes) {
  // By default this signal ends the process; ignored, a write past the limit fails with EFBIG.
  signal(SIGXFSZ, SIG_IGN);
  if (getrlimit(RLIMIT_FSIZE, &saved) != 0) return false;
  rlimit limit = saved;
  limit.rlim_cur = static_cast<rlim_t>(bytes);
  return setrlimit(RLIMIT_FSIZE, &limit) == 0;
}

void LiftFileSizeLimit() { setrlimit(RLIMIT_FSIZE, &saved); }

}  // namespace velpra::testing
