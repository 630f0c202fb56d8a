// The DLL's entry point, for one thing only: the C++ runtime linked into velpra.dll sets
// aside an area for exceptions thrown when memory runs out, every time the DLL is loaded,
// and never gives it back. A client that loads and unloads the DLL again and again would
// lose that area (and a page of memory in use) on every unload, so it is given back here.
// Only on FreeLibrary (`reserved` is null): at process exit there is nothing to give back.
#include <windows.h>

namespace __gnu_cxx {
void __freeres() noexcept;  // the C++ runtime's own release of that area
}

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID reserved) {
  if (reason == DLL_PROCESS_DETACH && reserved == nullptr) __gnu_cxx::__freeres();
  return TRUE;
}
