// Stack traces on Windows: the return addresses of a thread's stack (walked by the file of
// each processor: stack_x86_win32.cpp follows frame pointers, stack_x64_win32.cpp the
// unwind tables), each named by its module, offset and, when debug information is at
// hand, its function.
#pragma once
#include <cstdint>
#include <string>

namespace kestrin::crash {

// The calling thread's return addresses, from the one its caller returns to outwards, at
// most `limit` of them, into `frames`; returns how many. Only this thread's stack is read.
// Allocates nothing, so it can run while an exception is thrown.
std::size_t CaptureFrames(std::uintptr_t* frames, std::size_t limit);

// The same from a fault: `context` is the CONTEXT the fault left (EXCEPTION_POINTERS'
// ContextRecord), which is not changed. The faulting address itself is not among them.
std::size_t WalkFromContext(const void* context, std::uintptr_t* frames, std::size_t limit);

// A C++ name as written in source; the name itself when it is not a mangled one.
std::string Demangle(const char* name);

// "kestrin.exe+0x1a2b kestrin::SaveSettings (settings_store.cpp:12)", as much as is known.
std::string DescribeAddress(std::uintptr_t address);

}  // namespace kestrin::crash
