/*
 * Holds a dlopen handle that is null whenever nothing is loaded.
 */
#include <dlfcn.h>

#include "tests/support/shared_library.h"

namespace velpra::testing {

// RTLD_NOW makes unresolved symbols fail the load here instead of at a later call.
SharedLibrary::SharedLibrary(const std::string& path) : handle_(dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL)) {}
SharedLibrary::~SharedLibrary() { unload(); }
void* SharedLibrary::find(const char* name) const { return handle_ ? dlsym(handle_, name) : nullptr; }
bool SharedLibrary::unload() {
  if (handle_ == nullptr) return false;
  const bool ok = dlclose(handle_) == 0;
  // Cleared even after a failed dlclose, so the destructor does not try again.
  handle_ = nullptr;
  return ok;
}
std::string BuiltLibraryPath() { return VELPRA_LIBRARY_PATH; }

}  // namespace velpra::testing
