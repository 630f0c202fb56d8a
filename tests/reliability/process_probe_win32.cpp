#include <windows.h>
#include <psapi.h>

#include "tests/reliability/process_probe.h"

namespace velpra::testing {

uint64_t ResidentBytes() {
  if (ResidentMemoryCaveat() != nullptr) return kUncounted;
  PROCESS_MEMORY_COUNTERS counters{};
  counters.cb = sizeof counters;
  if (!GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters)) return kUncounted;
  return counters.WorkingSetSize;
}

// Wine answers GetProcessHandleCount with 0. Handle values are multiples of 4 handed out
// from the bottom of the process's table, so asking each value up to this bound whether it
// is a handle counts them there; a process of these tests holds a few dozen.
constexpr uintptr_t kHighestProbedHandle = 1u << 16;

uint64_t OpenDescriptors() {
  DWORD count = 0;
  if (GetProcessHandleCount(GetCurrentProcess(), &count) && count != 0) return count;
  uint64_t probed = 0;
  for (uintptr_t value = 4; value <= kHighestProbedHandle; value += 4) {
    DWORD flags = 0;
    if (GetHandleInformation(reinterpret_cast<HANDLE>(value), &flags)) ++probed;
  }
  return probed != 0 ? probed : kUncounted;
}

uint64_t NextFreeThreadSlot() {
  const DWORD slot = TlsAlloc();
  if (slot == TLS_OUT_OF_INDEXES) return kUncounted;
  TlsFree(slot);
  return slot;
}

}  // namespace velpra::testing
