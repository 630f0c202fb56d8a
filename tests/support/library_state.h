// Puts the library's global log state back to how loading left it, so each test starts
// from a freshly loaded library without unloading it.
#pragma once

namespace velpra::testing {
void ResetLogState();
// Closes every transport and makes the serial one active again, as after loading.
void ClosePorts();
}  // namespace velpra::testing
