// The DLL's entry point, for what an unload must give back that the runtime linked into
// velpra.dll does not give back itself. A client may load and unload the DLL again and again
// in one process; whatever is kept at each unload adds up until the process fails.
// Only on FreeLibrary (`reserved` is null): at process exit there is nothing to give back.
#include <windows.h>

namespace __gnu_cxx {
void __freeres() noexcept;  // the C++ runtime's own release of its emergency area
}

namespace {

// TLS slots a process has: 64 in the thread block and 1,024 more.
constexpr DWORD kThreadSlots = 64 + 1024;

// The thread library of the runtime keeps a record of each thread that used it (an event, a
// duplicate of the thread's handle and memory) in a thread-local slot it takes at its first
// use; the record goes when the thread ends and the slot never. On 32-bit Windows the first
// use comes at every load: the exception tables are registered under a lock of that library.
// So the thread that unloads is told, through this module's own TLS callbacks, that it is
// done with the module (as when a thread ends), and any slot those callbacks emptied is
// returned to the process: such a slot belongs to this module, which is going away. Without
// this each load kept two handles and a slot, and once the slots ran out (after about a
// thousand loads) the runtime ended the process. Other threads that called the library keep
// their records; the client calls from one.
void ReleaseThisThreadsData(HINSTANCE self) {
  auto* const base = reinterpret_cast<unsigned char*>(self);
  const auto* const dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  const auto* const nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  const IMAGE_DATA_DIRECTORY& entry = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_TLS];
  if (entry.VirtualAddress == 0) return;
  const auto* const tls = reinterpret_cast<const IMAGE_TLS_DIRECTORY*>(base + entry.VirtualAddress);
  auto* callback = reinterpret_cast<PIMAGE_TLS_CALLBACK*>(tls->AddressOfCallBacks);
  if (callback == nullptr) return;

  static void* held[kThreadSlots];  // the loader lock is held: one unload at a time
  for (DWORD slot = 0; slot < kThreadSlots; ++slot) held[slot] = TlsGetValue(slot);
  for (; *callback != nullptr; ++callback) (*callback)(self, DLL_THREAD_DETACH, nullptr);
  for (DWORD slot = 0; slot < kThreadSlots; ++slot) {
    if (held[slot] != nullptr && TlsGetValue(slot) == nullptr) TlsFree(slot);
  }
}

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE self, DWORD reason, LPVOID reserved) {
  if (reason == DLL_PROCESS_DETACH && reserved == nullptr) {
    __gnu_cxx::__freeres();
    ReleaseThisThreadsData(self);
  }
  return TRUE;
}
