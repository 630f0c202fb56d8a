// What a long run must not make grow: the process's resident memory and its open file
// descriptors (handles on Windows).
#pragma once
#include <cstdint>
#include <string>

namespace velpra::testing {

constexpr uint64_t kUncounted = ~0ull;

// Resident memory; kUncounted where the system does not tell, and under memcheck
// (tests/reliability/valgrind.py sets VELPRA_MEMCHECK), whose own shadow memory grows with
// everything the program touches: there its leak check stands in for the comparison.
uint64_t ResidentBytes();
// Descriptors open now (Linux: entries of /proc/self/fd); handles on Windows (under Wine,
// whose GetProcessHandleCount gives 0, the handle values that answer). kUncounted where
// neither way tells.
uint64_t OpenDescriptors();

// The thread-local slot the system would hand out next (the lowest free one on Windows), so
// a slot kept at every unload shows as a higher number; kUncounted where there are no such
// slots (Linux).
uint64_t NextFreeThreadSlot();

// One of the figures above for a summary line, in `unit`s; "-" where it was not counted.
inline std::string Figure(uint64_t value, uint64_t unit = 1) {
  return value == kUncounted ? std::string("-") : std::to_string(value / unit);
}

}  // namespace velpra::testing
