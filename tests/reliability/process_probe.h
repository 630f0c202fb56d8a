// What a long run must not make grow: the process's resident memory and its open file
// descriptors (handles on Windows).
#pragma once
#include <cstdint>
#include <cstdlib>
#include <string>

namespace velpra::testing {

constexpr uint64_t kUncounted = ~0ull;

// Why this process's resident memory says nothing about the library, or null where it does:
// under memcheck (tests/reliability/valgrind.py sets VELPRA_MEMCHECK) its own shadow memory
// grows with everything the program touches, and its leak check stands in; under qemu-user
// (./run sets VELPRA_I386_EMULATION for the 32-bit Windows tests on a machine that cannot run
// them itself) the emulator's translation cache counts as the process's memory.
inline const char* ResidentMemoryCaveat() {
  if (std::getenv("VELPRA_MEMCHECK") != nullptr) return "under memcheck, whose leak check stands in";
  if (std::getenv("VELPRA_I386_EMULATION") != nullptr) {
    return "not measured under emulation: qemu-user's translation cache counts as the process's memory";
  }
  return nullptr;
}

// What a summary line says of resident memory that was not compared.
inline const char* WhyMemoryNotCompared() {
  return ResidentMemoryCaveat() != nullptr ? ResidentMemoryCaveat() : "not counted here";
}

// Resident memory; kUncounted where the system does not tell or ResidentMemoryCaveat() says
// why the figure means nothing.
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
