// The device handle the platform seams hand to the portable transports: a Windows HANDLE
// or a POSIX file descriptor, carried as an integer so the records stay portable.
#pragma once
#include <cstdint>

namespace velpra {

using OsHandle = intptr_t;
// INVALID_HANDLE_VALUE on Windows, -1 for a descriptor.
constexpr OsHandle kNoHandle = -1;

}  // namespace velpra
