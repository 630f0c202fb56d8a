/*
 * Names a code address for a stack trace, adding detail as far as it is known: module and offset,
 * then function, then source file and line. The module part comes from the loader and needs no
 * symbols; the rest goes through dbghelp, which is set up on first use and called under one lock.
 */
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

// Call with symbolsLock held, since this enters dbghelp itself. The outcome is kept for the whole
// run, so a failed start is not tried again.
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
  // The demangler allocates its result with malloc, so it is released with free.
  std::free(plain);
  return result;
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
    // A module handle is its load address: 0x401a2b in a module loaded at 0x400000 gives +0x1a2b,
    // and the same offset when it is loaded elsewhere.
    std::snprintf(text, sizeof text, "+0x%lx",
                  static_cast<unsigned long>(address - reinterpret_cast<std::uintptr_t>(module)));
    description = std::string(name) + text;
  } else {
    std::snprintf(text, sizeof text, "0x%08llx", static_cast<unsigned long long>(address));
    description = text;
  }

  const std::lock_guard<std::mutex> hold(symbolsLock);
  if (!SymbolsReady()) return description;
  // SYMBOL_INFO ends in a name of variable length, so room for it follows the structure, while
  // SizeOfStruct counts the structure alone.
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
