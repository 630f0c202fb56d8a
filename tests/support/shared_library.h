// Loads the built library (libvelpra.so or velpra.dll) at run time, as a client does, and
// resolves export names from it.
#pragma once
#include <string>

namespace velpra::testing {

class SharedLibrary {
 public:
  explicit SharedLibrary(const std::string& path);
  ~SharedLibrary();
  SharedLibrary(const SharedLibrary&) = delete;
  SharedLibrary& operator=(const SharedLibrary&) = delete;
  bool loaded() const { return handle_ != nullptr; }
  // The address of an export, or null.
  void* find(const char* name) const;
  // Unloads now (the destructor then does nothing); returns true when the system agreed.
  bool unload();

 private:
  void* handle_;
};

// The path of the library built beside the test binaries (VELPRA_LIBRARY_PATH at build time).
std::string BuiltLibraryPath();

}  // namespace velpra::testing
