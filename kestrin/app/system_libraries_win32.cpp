#include "app/system_libraries_win32.h"

#include <windows.h>
#include <delayimp.h>

namespace {

// The runtime's delay-load helper asks this hook before it loads a library at the first
// call into it. Naming the system folder here keeps that true for a call that comes before
// the program's first statement (from a static constructor), when the helper's own
// LoadLibraryA would still look in the program's folder. Should this load fail, the helper
// calls LoadLibraryA itself, which after the program's first statement also searches the
// system folder only.
FARPROC WINAPI LoadFromSystemFolder(unsigned notification, PDelayLoadInfo load) {
  if (notification != dliNotePreLoadLibrary) return nullptr;
  return reinterpret_cast<FARPROC>(LoadLibraryExA(load->szDll, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32));
}

}  // namespace

// Defined here (with the C linkage delayimp.h declares), it takes the place of the
// runtime's empty hook. Every program calls the function below, so this file is always
// linked in.
PfnDliHook __pfnDliNotifyHook2 = LoadFromSystemFolder;

namespace kestrin {

void LoadLibrariesFromSystemFolderOnly() {
  // Also covers the libraries that the system's own libraries load later by name on the
  // program's behalf. The flag is valid wherever the call exists (Windows 8, and Windows 7
  // with update KB2533623), so the call cannot fail.
  SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32);
}

}  // namespace kestrin
