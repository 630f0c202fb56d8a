/*
 * Locking reports false without touching the file, so release has nothing to undo.
 */
#include "tests/reliability/file_lock.h"

namespace velpra::testing {

bool LockFileAgainstOthers(const std::string&) { return false; }
void ReleaseFileLock() {}

}  // namespace velpra::testing
