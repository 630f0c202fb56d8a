#include "velpra/api/call_lock.h"

#include <mutex>

namespace velpra {
namespace {

// Made on first use, so an export called while another library's constructors run still
// finds it ready; never destroyed, so a call from a thread that outlives the library's
// tear-down at process exit does not meet a destroyed lock.
std::recursive_mutex& LibraryLock() {
  static std::recursive_mutex* lock = new std::recursive_mutex;
  return *lock;
}

}  // namespace

CallLock::CallLock() { LibraryLock().lock(); }
CallLock::~CallLock() { LibraryLock().unlock(); }

}  // namespace velpra
