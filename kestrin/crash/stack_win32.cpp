#include "crash/stack_win32.h"

// windows.h must come before dbghelp.h.
#include <windows.h>
#include <dbghelp.h>

#include <cxxabi.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace kestrin::crash {
namespace {

std::mutex symbolsLock;  // dbghelp is not thread-safe

bool SymbolsReady() {
  static const bool ready = [] {
    SymSetOptions(SYMOPT_DEFERRED_LOADS | SYMOPT_LOAD_LINES | SYMOPT_FAIL_CRITICAL_ERRORS);
    return SymInitialize(GetCurrentProcess(), nullptr, TRUE) != FALSE;
  }();
  return ready;
}

}  // namespace

std::string Demangle(const char* name) {
  int status = 0;
  char* plain = abi::__cxa_demangle(name, nullptr, nullptr, &status);
  if (status != 0 || plain == nullptr) return name;
  std::string result = plain;
  std::free(plain);
  return result;
}

std::size_t WalkFrames(std::uintptr_t framePointer, std::uintptr_t* frames, std::size_t limit) {
  // The thread's stack bounds from its information block (FS:4 is the base, FS:8 the
  // limit); read directly, as NtCurrentTeb's header form upsets the bounds checker.
  std::uintptr_t high = 0;
  std::uintptr_t low = 0;
  __asm__("movl %%fs:4, %0" : "=r"(high));
  __asm__("movl %%fs:8, %0" : "=r"(low));
  std::size_t count = 0;
  std::uintptr_t frame = framePointer;
  while (count < limit && frame >= low && frame + 2 * sizeof(std::uintptr_t) <= high &&
         frame % sizeof(std::uintptr_t) == 0) {
    const auto* slots = reinterpret_cast<const std::uintptr_t*>(frame);
    const std::uintptr_t next = slots[0];
    const std::uintptr_t returnAddress = slots[1];
    if (returnAddress == 0) break;
    frames[count++] = returnAddress;
    // Frames lie ever higher on the stack; anything else is no frame pointer.
    if (next <= frame) break;
    frame = next;
  }
  return count;
}

std::string DescribeAddress(std::uintptr_t address) {
  char text[64];
  HMODULE module = nullptr;
  std::string description;
  if (GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                         reinterpret_cast<LPCSTR>(address), &module)) {
    char path[MAX_PATH] = "";
    GetModuleFileNameA(module, path, MAX_PATH);
    const char* name = path;
    for (const char* p = path; *p != '\0'; ++p) {
      if (*p == '\\' || *p == '/') name = p + 1;
    }
    std::snprintf(text, sizeof text, "+0x%lx",
                  static_cast<unsigned long>(address - reinterpret_cast<std::uintptr_t>(module)));
    description = std::string(name) + text;
  } else {
    std::snprintf(text, sizeof text, "0x%08lx", static_cast<unsigned long>(address));
    description = text;
  }

  const std::lock_guard<std::mutex> hold(symbolsLock);
  if (!SymbolsReady()) return description;
  alignas(SYMBOL_INFO) char storage[sizeof(SYMBOL_INFO) + 256] = {};
  auto* symbol = reinterpret_cast<SYMBOL_INFO*>(storage);
  symbol->SizeOfStruct = sizeof(SYMBOL_INFO);
  symbol->MaxNameLen = 255;
  DWORD64 displacement = 0;
  // A return address points after its call; one byte back names the calling line.
  const DWORD64 lookup = address - 1;
  if (SymFromAddr(GetCurrentProcess(), lookup, &displacement, symbol)) {
    description += " " + Demangle(symbol->Name);
  }
  IMAGEHLP_LINE64 line = {};
  line.SizeOfStruct = sizeof line;
  DWORD column = 0;
  if (SymGetLineFromAddr64(GetCurrentProcess(), lookup, &column, &line) && line.FileName != nullptr) {
    const char* file = line.FileName;
    for (const char* p = line.FileName; *p != '\0'; ++p) {
      if (*p == '\\' || *p == '/') file = p + 1;
    }
    description += " (" + std::string(file) + ":" + std::to_string(line.LineNumber) + ")";
  }
  return description;
}

}  // namespace kestrin::crash
