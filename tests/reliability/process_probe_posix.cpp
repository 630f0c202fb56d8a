#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "tests/reliability/process_probe.h"

namespace velpra::testing {

uint64_t ResidentBytes() {
  if (std::getenv("VELPRA_MEMCHECK") != nullptr) return kUncounted;
  unsigned long long pages = 0, resident = 0;
  std::FILE* statm = std::fopen("/proc/self/statm", "r");
  if (statm == nullptr) return 0;
  if (std::fscanf(statm, "%llu %llu", &pages, &resident) != 2) resident = 0;
  std::fclose(statm);
  return resident * static_cast<uint64_t>(sysconf(_SC_PAGESIZE));
}

uint64_t OpenDescriptors() {
  uint64_t n = 0;
  std::error_code error;
  for (auto it = std::filesystem::directory_iterator("/proc/self/fd", error); !error && it != std::filesystem::directory_iterator();
       it.increment(error)) {
    ++n;
  }
  return n;
}

uint64_t NextFreeThreadSlot() { return kUncounted; }

}  // namespace velpra::testing
