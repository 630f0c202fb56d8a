// Writing the three files without the dialog: the same checks and the same files as OK in
// the dialog, told line by line instead of in a window.
#pragma once
#include <functional>
#include <string>

namespace kestrin {

// One message for the person or the log that follows an unattended run (ANSI code page).
using Say = std::function<void(const std::string&)>;

// Writes the files for `host` and `key` into programFolder (which ends with the platform's
// separator); returns kExitWritten, or kExitNotWritten after saying which file failed (and
// that the others were left as they were). The key is never said.
int RunUnattended(const std::string& programFolder, const std::string& host, const std::string& key, const Say& say);

}  // namespace kestrin
