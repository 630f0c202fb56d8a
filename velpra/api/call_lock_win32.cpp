#include <windows.h>

#include <atomic>

#include "velpra/api/call_lock.h"

namespace velpra {
namespace {

// A slim lock of the system made recursive by hand, not the C++ runtime's mutex: that one
// goes through the runtime's thread library, whose first use on a thread makes a record of
// the thread (an event, a thread handle and a thread-local slot) that an unload of the DLL
// never gives back, so a client loading and unloading the library would lose them at every
// cycle and, with the slots (1,088 per process) used up, be ended by the runtime. The lock
// is a constant, set up with no code at load, and holds nothing to release at unload.
SRWLOCK gLock = SRWLOCK_INIT;
std::atomic<DWORD> gOwner{0};  // the thread holding the lock; thread 0 never exists
unsigned gDepth = 0;           // times the owner has taken it; only the owner touches it

}  // namespace

CallLock::CallLock() {
  const DWORD me = GetCurrentThreadId();
  if (gOwner.load(std::memory_order_relaxed) == me) {
    ++gDepth;
    return;
  }
  AcquireSRWLockExclusive(&gLock);
  gOwner.store(me, std::memory_order_relaxed);
  gDepth = 1;
}

CallLock::~CallLock() {
  if (--gDepth != 0) return;
  gOwner.store(0, std::memory_order_relaxed);
  ReleaseSRWLockExclusive(&gLock);
}

}  // namespace velpra
