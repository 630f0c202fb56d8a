// What a long run must not make grow: the process's resident memory and its open file
// descriptors (handles on Windows).
#pragma once
#include <cstdint>

namespace velpra::testing {

uint64_t ResidentBytes();
// Descriptors open now (Linux: entries of /proc/self/fd); handles on Windows.
uint64_t OpenDescriptors();

}  // namespace velpra::testing
