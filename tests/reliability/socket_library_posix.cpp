#include "tests/reliability/socket_library.h"

namespace velpra::testing {

// The C library's sockets are never unloaded.
void KeepSocketLibraryLoaded() {}

}  // namespace velpra::testing
