// Golden files are compared, never written, unless VELPRA_UPDATE_GOLDEN=1 is set: then each
// golden test first rewrites its files from this build, after a deliberate change of output.
// Read the difference before committing the new files.
#pragma once

namespace velpra::testing {

bool UpdatingGolden();

}  // namespace velpra::testing
