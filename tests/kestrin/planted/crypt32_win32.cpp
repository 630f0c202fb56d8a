// The planted crypt32.dll's exports: what Kestrin takes from the real one
// (kestrin/app/delay_load/crypt32.def), each failing, so that a program importing them
// starts with this copy and can neither protect a secret nor trust a certificate.
#define DECLSPEC_IMPORT  // the header's declarations are this file's own exports
#include <windows.h>
#include <dpapi.h>
#include <wincrypt.h>

BOOL WINAPI CryptProtectData(DATA_BLOB*, LPCWSTR, DATA_BLOB*, PVOID, CRYPTPROTECT_PROMPTSTRUCT*, DWORD, DATA_BLOB*) {
  SetLastError(ERROR_NOT_SUPPORTED);
  return FALSE;
}

BOOL WINAPI CryptUnprotectData(DATA_BLOB*, LPWSTR*, DATA_BLOB*, PVOID, CRYPTPROTECT_PROMPTSTRUCT*, DWORD, DATA_BLOB*) {
  SetLastError(ERROR_NOT_SUPPORTED);
  return FALSE;
}

BOOL WINAPI CertGetCertificateChain(HCERTCHAINENGINE, PCCERT_CONTEXT, LPFILETIME, HCERTSTORE, PCERT_CHAIN_PARA, DWORD,
                                    LPVOID, PCCERT_CHAIN_CONTEXT*) {
  SetLastError(ERROR_NOT_SUPPORTED);
  return FALSE;
}

BOOL WINAPI CertVerifyCertificateChainPolicy(LPCSTR, PCCERT_CHAIN_CONTEXT, PCERT_CHAIN_POLICY_PARA,
                                             PCERT_CHAIN_POLICY_STATUS) {
  SetLastError(ERROR_NOT_SUPPORTED);
  return FALSE;
}

VOID WINAPI CertFreeCertificateChain(PCCERT_CHAIN_CONTEXT) {}

BOOL WINAPI CertFreeCertificateContext(PCCERT_CONTEXT) { return TRUE; }
