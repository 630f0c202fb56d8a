/*
 * Lowers the process's own file size limit and keeps the former limit and signal handler for
 * putting back.
 */
#include <signal.h>
#include <sys/resource.h>

#include "tests/support/file_size_limit.h"

namespace velpra::testing {

namespace {
rlimit saved{RLIM_INFINITY, RLIM_INFINITY};
void (*savedHandler)(int) = SIG_DFL;
}  // namespace

bool LimitFileSize(uint64_t bytes) {
  if (getrlimit(RLIMIT_FSIZE, &saved) != 0) return false;
  savedHandler = signal(SIGXFSZ, SIG_IGN);
  rlimit limit = saved;
  // The hard limit stays as it was, since an unprivileged process could not raise it again.
  limit.rlim_cur = static_cast<rlim_t>(bytes);
  return setrlimit(RLIMIT_FSIZE, &limit) == 0;
}

void LiftFileSizeLimit() {
  setrlimit(RLIMIT_FSIZE, &saved);
  signal(SIGXFSZ, savedHandler);
}

}  // namespace velpra::testing
