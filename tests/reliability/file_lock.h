// Another program holding a file open with no sharing, as an editor or a backup tool may
// do to a day file: on Windows every other open of it fails until the file is let go.
// Linux has no such lock (advisory locks stop nobody): there the tests that need it are
// skipped.
#pragma once
#include <string>

namespace velpra::testing {

// False when the platform cannot lock a file against other opens.
bool LockFileAgainstOthers(const std::string& path);
void ReleaseFileLock();

}  // namespace velpra::testing
