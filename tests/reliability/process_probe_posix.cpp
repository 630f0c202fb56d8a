/*
 * Takes memory and descriptor figures from /proc/self, fresh at each call.
 */
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "tests/reliability/process_probe.h"

namespace velpra::testing {

uint64_t ResidentBytes() {
  if (ResidentMemoryCaveat() != nullptr) return kUncounted;
  unsigned long long pages = 0, resident = 0;
  std::FILE* statm = std::fopen("/proc/self/statm", "r");
  if (statm == nullptr) return kUncounted;
  const bool read = std::fscanf(statm, "%llu %llu", &pages, &resident) == 2;
  std::fclose(statm);
  // statm counts pages: 500 resident pages of 4096 bytes give 2,048,000.
  return read ? resident * static_cast<uint64_t>(sysconf(_SC_PAGESIZE)) : kUncounted;
}

uint64_t OpenDescriptors() {
  uint64_t n = 0;
  std::error_code error;
  for (auto it = std::filesystem::directory_iterator("/proc/self/fd", error);
       !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
    // The descriptor that reads this folder is counted too, one extra in each call, so differences
    // between two calls still hold.
    ++n;
  }
  return n;
}

uint64_t NextFreeThreadSlot() { return kUncounted; }

}  // namespace velpra::testing
