// The allocation-failure seam of the tests: a program that links velpra_failing_allocation
// has its operator new replaced, so that while a LargeAllocationsFail object lives every
// allocation of at least its size throws std::bad_alloc, as on a machine that has no room
// left for a large area. Smaller ones (a log line, a file name) still succeed, so the call
// under test can still log its result. Link it into a test program of its own: the
// replacement holds for the whole program.
#pragma once
#include <cstddef>

namespace velpra::testing {

class LargeAllocationsFail {
 public:
  explicit LargeAllocationsFail(size_t smallestFailing);
  ~LargeAllocationsFail();
  LargeAllocationsFail(const LargeAllocationsFail&) = delete;
  LargeAllocationsFail& operator=(const LargeAllocationsFail&) = delete;
  // The allocations refused since this object was made.
  size_t refused() const;
};

}  // namespace velpra::testing
