// The planted dbghelp.dll's exports: what Kestrin takes from the real one
// (kestrin/app/delay_load/dbghelp.def), each failing, so that a program importing them
// starts with this copy and goes on without symbols.
#define DECLSPEC_IMPORT  // the header's declarations are this file's own exports
#include <windows.h>
#include <dbghelp.h>

DWORD IMAGEAPI SymSetOptions(DWORD) { return 0; }

BOOL IMAGEAPI SymInitialize(HANDLE, PCSTR, BOOL) {
  SetLastError(ERROR_NOT_SUPPORTED);
  return FALSE;
}

BOOL IMAGEAPI SymFromAddr(HANDLE, DWORD64, PDWORD64, PSYMBOL_INFO) {
  SetLastError(ERROR_NOT_SUPPORTED);
  return FALSE;
}

BOOL IMAGEAPI SymGetLineFromAddr64(HANDLE, DWORD64, PDWORD, PIMAGEHLP_LINE64) {
  SetLastError(ERROR_NOT_SUPPORTED);
  return FALSE;
}
