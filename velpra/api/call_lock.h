// The library-wide lock every exported call with a frame holds for its whole length.
//
// The client is meant to call from one thread, but one that does not would otherwise put the
// bytes of two receipts on the wire interleaved, write one call's log line into another's
// and share the status byte of a query. With the lock each call is whole: a second thread
// waits until the first call has returned. The lock may be taken again by the thread that
// holds it, so an export whose work goes through another framed body does not wait on
// itself. The frameless functions touch no state and take no lock.
#pragma once

namespace velpra {

struct CallLock {
  CallLock();
  ~CallLock();
  CallLock(const CallLock&) = delete;
  CallLock& operator=(const CallLock&) = delete;
};

}  // namespace velpra
