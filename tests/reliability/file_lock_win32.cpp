#include <windows.h>

#include "tests/reliability/file_lock.h"

namespace velpra::testing {
namespace {
HANDLE gHeld = INVALID_HANDLE_VALUE;
}  // namespace

bool LockFileAgainstOthers(const std::string& path) {
  ReleaseFileLock();
  // Share mode 0: no other handle to the file, for reading or writing, while this one lives.
  gHeld = CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  return gHeld != INVALID_HANDLE_VALUE;
}

void ReleaseFileLock() {
  if (gHeld != INVALID_HANDLE_VALUE) CloseHandle(gHeld);
  gHeld = INVALID_HANDLE_VALUE;
}

}  // namespace velpra::testing
