// Stack traces on 32-bit Windows: the chain of frame pointers, and each return address
// named by its module, offset and, when debug information is at hand, its function.
#pragma once
#include <cstdint>
#include <string>

namespace kestrin::crash {

// Return addresses from the frame whose frame pointer is `framePointer` outwards, at most
// `limit` of them, into `frames`; returns how many. Only addresses inside this thread's
// stack are followed. Allocates nothing, so it can run while an exception is thrown.
std::size_t WalkFrames(std::uintptr_t framePointer, std::uintptr_t* frames, std::size_t limit);

// A C++ name as written in source; the name itself when it is not a mangled one.
std::string Demangle(const char* name);

// "kestrin.exe+0x1a2b kestrin::SaveSettings (settings_store.cpp:12)", as much as is known.
std::string DescribeAddress(std::uintptr_t address);

}  // namespace kestrin::crash
