// The stack walk of 64-bit Windows. x64 code keeps no frame-pointer chain; every function
// that is not a leaf has an unwind entry in its module's exception table (.pdata), and the
// system's unwinder takes a register context from one frame to its caller's.
#include "crash/stack_win32.h"

#include <windows.h>

namespace kestrin::crash {
namespace {

// Unwinds `context` frame by frame and notes each return address after the first `skip`.
// Only this thread's stack is read, and each step must move up the stack, so a damaged
// stack ends the walk instead of looping or reading elsewhere.
std::size_t Unwind(CONTEXT& context, std::uintptr_t* frames, std::size_t limit, std::size_t skip) {
  // The thread's stack bounds from its information block (GS:8 is the base, GS:16 the
  // limit); read directly, as NtCurrentTeb's header form upsets the bounds checker.
  DWORD64 high = 0;
  DWORD64 low = 0;
  __asm__("movq %%gs:8, %0" : "=r"(high));
  __asm__("movq %%gs:16, %0" : "=r"(low));
  std::size_t count = 0;
  while (count < limit) {
    const DWORD64 stack = context.Rsp;
    if (stack < low || stack + sizeof(DWORD64) > high) break;
    DWORD64 imageBase = 0;
    PRUNTIME_FUNCTION function = RtlLookupFunctionEntry(context.Rip, &imageBase, nullptr);
    if (function != nullptr) {
      void* handlerData = nullptr;
      DWORD64 establisherFrame = 0;
      RtlVirtualUnwind(UNW_FLAG_NHANDLER, imageBase, context.Rip, function, &context, &handlerData, &establisherFrame,
                       nullptr);
    } else {
      // A leaf function has no unwind entry and leaves the stack as the call left it: the
      // return address on top.
      context.Rip = *reinterpret_cast<const DWORD64*>(stack);
      context.Rsp = stack + sizeof(DWORD64);
    }
    if (context.Rip == 0 || context.Rsp <= stack) break;
    if (skip > 0) {
      --skip;
    } else {
      frames[count++] = static_cast<std::uintptr_t>(context.Rip);
    }
  }
  return count;
}

}  // namespace

[[gnu::noinline]] std::size_t CaptureFrames(std::uintptr_t* frames, std::size_t limit) {
  CONTEXT context;
  RtlCaptureContext(&context);
  // The context is this function's; its first step leads into the caller, whose own return
  // address is the first one wanted.
  return Unwind(context, frames, limit, 1);
}

std::size_t WalkFromContext(const void* context, std::uintptr_t* frames, std::size_t limit) {
  CONTEXT copy = *static_cast<const CONTEXT*>(context);
  return Unwind(copy, frames, limit, 0);
}

}  // namespace kestrin::crash
