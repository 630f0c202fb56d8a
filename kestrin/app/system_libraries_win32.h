// Kestrin lives in a folder its user can write (it writes its settings files beside
// itself), and installers start it, as an administrator or as the system account. For a
// library that is not one of its known system libraries Windows looks first in the
// program's own folder, so a dbghelp.dll dropped there would run inside Kestrin with the
// rights of whoever starts it next. Kestrin's programs therefore import only known system
// libraries; the others (app/delay_load/*.def) are loaded at their first call, from the
// system folder only.
#pragma once

namespace kestrin {

// From here on every library the process loads by name, and every library that such a
// library needs, is looked for in the system folder only. The first statement of every
// program of Kestrin's.
void LoadLibrariesFromSystemFolderOnly();

}  // namespace kestrin
