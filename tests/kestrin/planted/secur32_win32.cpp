// The planted secur32.dll's exports: what Kestrin takes from the real one
// (kestrin/app/delay_load/secur32.def), each failing, so that a program importing them
// starts with this copy and gets no TLS.
#define DECLSPEC_IMPORT  // the header's declarations are this file's own exports
#define _NO_KSECDD_IMPORT_
#define SECURITY_WIN32
#include <windows.h>
#include <sspi.h>

SECURITY_STATUS SEC_ENTRY AcquireCredentialsHandleA(SEC_CHAR*, SEC_CHAR*, ULONG, void*, void*, SEC_GET_KEY_FN,
                                                    void*, PCredHandle, PTimeStamp) {
  return SEC_E_UNSUPPORTED_FUNCTION;
}

SECURITY_STATUS SEC_ENTRY InitializeSecurityContextA(PCredHandle, PCtxtHandle, SEC_CHAR*, ULONG, ULONG, ULONG,
                                                     PSecBufferDesc, ULONG, PCtxtHandle, PSecBufferDesc, ULONG*,
                                                     PTimeStamp) {
  return SEC_E_UNSUPPORTED_FUNCTION;
}

SECURITY_STATUS SEC_ENTRY QueryContextAttributesA(PCtxtHandle, ULONG, void*) { return SEC_E_UNSUPPORTED_FUNCTION; }

SECURITY_STATUS SEC_ENTRY EncryptMessage(PCtxtHandle, ULONG, PSecBufferDesc, ULONG) {
  return SEC_E_UNSUPPORTED_FUNCTION;
}

SECURITY_STATUS SEC_ENTRY DecryptMessage(PCtxtHandle, PSecBufferDesc, ULONG, ULONG*) {
  return SEC_E_UNSUPPORTED_FUNCTION;
}

SECURITY_STATUS SEC_ENTRY DeleteSecurityContext(PCtxtHandle) { return SEC_E_INVALID_HANDLE; }

SECURITY_STATUS SEC_ENTRY FreeCredentialsHandle(PCredHandle) { return SEC_E_INVALID_HANDLE; }

SECURITY_STATUS SEC_ENTRY FreeContextBuffer(void*) { return SEC_E_OK; }
