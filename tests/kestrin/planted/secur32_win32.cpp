// The planted secur32.dll's exports (kestrin/app/delay_load/secur32.def), each failing, so
// that a program loading this copy gets no TLS.
#define DECLSPEC_IMPORT  // the header's declarations are this file's own exports
#define _NO_KSECDD_IMPORT_
#define SECURITY_WIN32
#include <windows.h>
#include <sspi.h>

PSecurityFunctionTableA SEC_ENTRY InitSecurityInterfaceA() { return nullptr; }

SECURITY_STATUS SEC_ENTRY FreeContextBuffer(PVOID) { return SEC_E_UNSUPPORTED_FUNCTION; }
