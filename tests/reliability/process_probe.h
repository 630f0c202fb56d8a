// What a long run must not make grow: the process's resident memory and its open file
// descriptors (handles on Windows).
#pragma once
#include <cstdint>

namespace velpra::testing {

uint64_t ResidentBytes();
// Descriptors open now (Linux: entries of /proc/self/fd); handles on Windows. kUncounted
// where the system does not tell (Wine's GetProcessHandleCount gives 0).
constexpr uint64_t kUncounted = ~0ull;
uint64_t OpenDescriptors();

}  // namespace velpra::testing
