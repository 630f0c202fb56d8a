// What a long run must not make grow: the process's resident memory and its open file
// descriptors (handles on Windows).
#pragma once
#include <cstdint>

namespace velpra::testing {

uint64_t ResidentBytes();
// Descriptors open now (Linux: entries of /proc/self/fd); handles on Windows (under Wine,
// whose GetProcessHandleCount gives 0, the handle values that answer). kUncounted where
// neither way tells.
constexpr uint64_t kUncounted = ~0ull;
uint64_t OpenDescriptors();

// Handles the 32-bit DLL's own C++ runtime keeps at every load, on the thread that loads it,
// past its unload: its exception tables are registered under a lock of the static thread
// library, whose first use on a thread makes a record of that thread (an event and a
// duplicate of the thread's handle) that is only given back when the thread ends. 0 where
// the runtime keeps nothing (natively, the 64-bit DLL).
uint64_t HandlesKeptPerLoadByTheRuntime();

}  // namespace velpra::testing
