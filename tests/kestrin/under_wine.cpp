/*
 * Detects Wine by looking for wine_get_version, which Wine's ntdll.dll exports and Windows' own
 * does not.
 */
#include "under_wine.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace kestrin::testing {

bool UnderWine() {
#ifdef _WIN32
  const HMODULE ntdll = GetModuleHandleA("ntdll.dll");
  return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
#else
  return false;
#endif
}

}  // namespace kestrin::testing
