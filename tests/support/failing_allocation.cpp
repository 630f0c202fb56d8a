/*
 * Routes the program's global operator new through Allocate, which refuses a request once its size
 * reaches a threshold. LargeAllocationsFail sets that threshold when it is made and zeroes it when
 * it ends. Threshold and count belong to the whole program rather than to one object, so two such
 * objects must not overlap: the end of one lifts the refusals of the other.
 */
#include "tests/support/failing_allocation.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace velpra::testing {
namespace {

std::atomic<size_t> gSmallestFailing{0};  // 0: nothing fails
std::atomic<size_t> gRefused{0};

void* Allocate(size_t bytes) {
  const size_t smallest = gSmallestFailing.load();
  if (smallest != 0 && bytes >= smallest) {
    ++gRefused;
    throw std::bad_alloc();
  }
  // malloc(0) may return null, which the next line would take for a full memory; operator new owes
  // its caller a real pointer even for zero bytes.
  void* area = std::malloc(bytes != 0 ? bytes : 1);
  if (area == nullptr) throw std::bad_alloc();
  return area;
}

}  // namespace

LargeAllocationsFail::LargeAllocationsFail(size_t smallestFailing) {
  // Cleared before the threshold is set, so that a refusal on another thread straight afterwards
  // is still counted.
  gRefused = 0;
  gSmallestFailing = smallestFailing;
}

LargeAllocationsFail::~LargeAllocationsFail() { gSmallestFailing = 0; }

size_t LargeAllocationsFail::refused() const { return gRefused.load(); }

}  // namespace velpra::testing

// The replaceable forms that allocate with malloc, and every delete with free, so that the
// two always pair (a sanitizer checks that they do).
void* operator new(size_t bytes) { return velpra::testing::Allocate(bytes); }
void* operator new[](size_t bytes) { return velpra::testing::Allocate(bytes); }
void* operator new(size_t bytes, const std::nothrow_t&) noexcept {
  try {
    return velpra::testing::Allocate(bytes);
  } catch (const std::bad_alloc&) {
    // An exception leaving a noexcept function would end the program, so the refusal becomes the
    // null that nothrow callers test for.
    return nullptr;
  }
}
void* operator new[](size_t bytes, const std::nothrow_t& tag) noexcept { return operator new(bytes, tag); }
void operator delete(void* area) noexcept { std::free(area); }
void operator delete[](void* area) noexcept { std::free(area); }
void operator delete(void* area, size_t) noexcept { std::free(area); }
void operator delete[](void* area, size_t) noexcept { std::free(area); }
void operator delete(void* area, const std::nothrow_t&) noexcept { std::free(area); }
void operator delete[](void* area, const std::nothrow_t&) noexcept { std::free(area); }
