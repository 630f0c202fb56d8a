/*
 * Takes one reference to ws2_32.dll and never gives it back.
 */
#include <windows.h>

#include "tests/reliability/socket_library.h"

namespace velpra::testing {

void KeepSocketLibraryLoaded() {
  static const HMODULE kept = LoadLibraryA("ws2_32.dll");
  (void)kept;
}

}  // namespace velpra::testing
