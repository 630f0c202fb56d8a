// Keeps the system's socket library loaded for the rest of the process. Under Wine a
// process cannot load ws2_32.dll a second time: once it was unloaded, connect on a new
// socket fails with WSAENOTSOCK (10038), whether WSACleanup was called or not. A client
// that unloads velpra.dll while using sockets itself keeps ws2_32.dll loaded in any case.
#pragma once

namespace velpra::testing {

void KeepSocketLibraryLoaded();

}  // namespace velpra::testing
