// The planted crypt32.dll's exports: what Kestrin takes from the real one
// (kestrin/app/delay_load/crypt32.def), each failing, so that a program importing them
// starts with this copy and can neither protect a secret nor trust a certificate.
#define DECLSPEC_IMPORT  // the header's declarations are this file's own exports
#include <windows.h>
#include <dpapi.h>
#include <wincrypt.h>

namespace {

// Exports certificate and data-protection functions that do no work and keep no state beyond the
// thread's last error. Operations that report success as a BOOL share one helper that sets
// ERROR_NOT_SUPPORTED and returns FALSE; those that open a store set the same error and return
// null. Searches simply find nothing, and the release functions accept whatever they are given, so
// a caller's cleanup runs through after a failure.
BOOL Refuse() {
  SetLastError(ERROR_NOT_SUPPORTED);
  return FALSE;
}

}  // namespace

// The output blob is left as the caller had it, so the return value is the one sign of failure.
BOOL WINAPI CryptProtectData(DATA_BLOB*, LPCWSTR, DATA_BLOB*, PVOID, CRYPTPROTECT_PROMPTSTRUCT*, DWORD, DATA_BLOB*) {
  return Refuse();
}

BOOL WINAPI CryptUnprotectData(DATA_BLOB*, LPWSTR*, DATA_BLOB*, PVOID, CRYPTPROTECT_PROMPTSTRUCT*, DWORD, DATA_BLOB*) {
  return Refuse();
}

// The chain pointer is not written, so a caller must test the result before it reads the chain.
BOOL WINAPI CertGetCertificateChain(HCERTCHAINENGINE, PCCERT_CONTEXT, LPFILETIME, HCERTSTORE, PCERT_CHAIN_PARA, DWORD,
                                    LPVOID, PCCERT_CHAIN_CONTEXT*) {
  return Refuse();
}

BOOL WINAPI CertCreateCertificateChainEngine(PCERT_CHAIN_ENGINE_CONFIG, HCERTCHAINENGINE*) { return Refuse(); }

VOID WINAPI CertFreeCertificateChainEngine(HCERTCHAINENGINE) {}

VOID WINAPI CertFreeCertificateChain(PCCERT_CHAIN_CONTEXT) {}

BOOL WINAPI CertFreeCertificateContext(PCCERT_CONTEXT) { return TRUE; }

BOOL WINAPI CertAddCertificateContextToStore(HCERTSTORE, PCCERT_CONTEXT, DWORD, PCCERT_CONTEXT*) { return Refuse(); }

BOOL WINAPI CertCloseStore(HCERTSTORE, DWORD) { return TRUE; }

// A store is returned as a handle, so failure is null and the BOOL helper does not fit.
HCERTSTORE WINAPI CertOpenStore(LPCSTR, DWORD, HCRYPTPROV_LEGACY, DWORD, const void*) {
  SetLastError(ERROR_NOT_SUPPORTED);
  return nullptr;
}

HCERTSTORE WINAPI CertOpenSystemStoreA(HCRYPTPROV_LEGACY, LPCSTR) {
  SetLastError(ERROR_NOT_SUPPORTED);
  return nullptr;
}

// Null also marks the end of an enumeration, so a loop over a store ends before its first
// certificate.
PCCERT_CONTEXT WINAPI CertEnumCertificatesInStore(HCERTSTORE, PCCERT_CONTEXT) { return nullptr; }

PCCERT_CONTEXT WINAPI CertFindCertificateInStore(HCERTSTORE, DWORD, DWORD, DWORD, const void*, PCCERT_CONTEXT) {
  return nullptr;
}

PCERT_EXTENSION WINAPI CertFindExtension(LPCSTR, DWORD, CERT_EXTENSION*) { return nullptr; }

// The returned length counts the terminating null, so 1 means an empty name. A size query with a
// null buffer gets the same 1 and writes nothing.
DWORD WINAPI CertGetNameStringA(PCCERT_CONTEXT, DWORD, DWORD, void*, LPSTR name, DWORD size) {
  if (name != nullptr && size > 0) name[0] = '\0';
  return 1;
}

BOOL WINAPI CryptBinaryToStringA(const BYTE*, DWORD, DWORD, LPSTR, DWORD*) { return Refuse(); }

BOOL WINAPI CryptStringToBinaryA(LPCSTR, DWORD, DWORD, BYTE*, DWORD*, DWORD*, DWORD*) { return Refuse(); }

BOOL WINAPI CryptDecodeObjectEx(DWORD, LPCSTR, const BYTE*, DWORD, DWORD, PCRYPT_DECODE_PARA, void*, DWORD*) {
  return Refuse();
}

BOOL WINAPI CryptQueryObject(DWORD, const void*, DWORD, DWORD, DWORD, DWORD*, DWORD*, DWORD*, HCERTSTORE*, HCRYPTMSG*,
                             const void**) {
  return Refuse();
}

HCERTSTORE WINAPI PFXImportCertStore(CRYPT_DATA_BLOB*, LPCWSTR, DWORD) {
  SetLastError(ERROR_NOT_SUPPORTED);
  return nullptr;
}
