/*
 * Holds a module handle from LoadLibraryA as a plain pointer, which is null whenever nothing is
 * loaded and is cast back to HMODULE for each system call.
 */
#include <windows.h>

#include "tests/support/shared_library.h"

namespace velpra::testing {

SharedLibrary::SharedLibrary(const std::string& path) : handle_(LoadLibraryA(path.c_str())) {}
SharedLibrary::~SharedLibrary() { unload(); }
void* SharedLibrary::find(const char* name) const {
  if (handle_ == nullptr) return nullptr;
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle_), name));
}
bool SharedLibrary::unload() {
  if (handle_ == nullptr) return false;
  const bool ok = FreeLibrary(static_cast<HMODULE>(handle_)) != 0;
  // Cleared even when FreeLibrary refused, so the destructor does not release it twice.
  handle_ = nullptr;
  return ok;
}
std::string BuiltLibraryPath() { return VELPRA_LIBRARY_PATH; }

}  // namespace velpra::testing
