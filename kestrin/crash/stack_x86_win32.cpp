// The stack walk of 32-bit Windows: the chain of frame pointers (Kestrin is built with
// -fno-omit-frame-pointer), each frame holding the caller's frame pointer and then the
// return address.
#include "crash/stack_win32.h"

#include <windows.h>

namespace kestrin::crash {
namespace {

std::size_t FollowFramePointers(std::uintptr_t framePointer, std::uintptr_t* frames, std::size_t limit) {
  // The thread's stack bounds from its information block (FS:4 is the base, FS:8 the
  // limit); read directly, as NtCurrentTeb's header form upsets the bounds checker.
  std::uintptr_t high = 0;
  std::uintptr_t low = 0;
  __asm__("movl %%fs:4, %0" : "=r"(high));
  __asm__("movl %%fs:8, %0" : "=r"(low));
  std::size_t count = 0;
  std::uintptr_t frame = framePointer;
  while (count < limit && frame >= low && frame + 2 * sizeof(std::uintptr_t) <= high &&
         frame % sizeof(std::uintptr_t) == 0) {
    const auto* slots = reinterpret_cast<const std::uintptr_t*>(frame);
    const std::uintptr_t next = slots[0];
    const std::uintptr_t returnAddress = slots[1];
    if (returnAddress == 0) break;
    frames[count++] = returnAddress;
    // Frames lie ever higher on the stack; anything else is no frame pointer.
    if (next <= frame) break;
    frame = next;
  }
  return count;
}

}  // namespace

[[gnu::noinline]] std::size_t CaptureFrames(std::uintptr_t* frames, std::size_t limit) {
  // This function's own frame holds the caller's frame pointer, where the walk starts.
  const auto* own = static_cast<const std::uintptr_t*>(__builtin_frame_address(0));
  return FollowFramePointers(own[0], frames, limit);
}

std::size_t WalkFromContext(const void* context, std::uintptr_t* frames, std::size_t limit) {
  return FollowFramePointers(static_cast<const CONTEXT*>(context)->Ebp, frames, limit);
}

}  // namespace kestrin::crash
