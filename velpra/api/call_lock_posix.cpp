#include <pthread.h>

#include "velpra/api/call_lock.h"

namespace velpra {
namespace {

// A constant the system's loader sets up with the library's data: ready before any code of
// the library runs (an export may be called while another library's constructors run), no
// destructor (a thread that outlives the library's tear-down at process exit still finds it
// whole), and nothing on the heap (a lock made at its first use would be lost at every
// unload of the library). Recursive, as the call lock must be.
pthread_mutex_t gLock = PTHREAD_RECURSIVE_MUTEX_INITIALIZER_NP;

}  // namespace

CallLock::CallLock() { pthread_mutex_lock(&gLock); }
CallLock::~CallLock() { pthread_mutex_unlock(&gLock); }

}  // namespace velpra
