/*
 * Writes the expected bytes to a scratch file and runs two outside readers on the archive in one
 * shell line, turning a nonzero status into a failed assertion that carries their output.
 */
#include "tests/log_rotation/archive_check.h"

#include "tests/support/native_tool/native_tool.h"
#include "tests/support/temp_folder.h"

namespace velpra::testing {

::testing::AssertionResult ArchiveHolds(const std::string& archivePath, const std::string& entryName,
                                        const std::string& expectedBytes) {
  TempFolder work;
  WriteFile(work.file("expected"), expectedBytes);
  const std::string archive = ShellQuote(NativePath(archivePath));
  // Because of the &&, the Python check runs only after unzip has passed the archive.
  const NativeRun run =
      RunNativeScript("unzip -tq " + archive + " && python3 " + ShellQuote(VELPRA_CHECK_ZIP_SCRIPT) + " " + archive +
                      " " + ShellQuote(entryName) + " " + ShellQuote(NativePath(work.file("expected"))));
  if (run.status != 0) {
    return ::testing::AssertionFailure() << archivePath << " (status " << run.status << "): " << run.output;
  }
  return ::testing::AssertionSuccess();
}

}  // namespace velpra::testing
