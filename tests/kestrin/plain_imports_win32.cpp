// Imports dbghelp.dll, secur32.dll and crypt32.dll the ordinary way, as Kestrin did before
// it delay-loaded them from the system folder. The planted-library test runs it first: the
// copies planted beside it must be the ones it gets, or that test could not see a fault.
#include <windows.h>
#include <dbghelp.h>
#define SECURITY_WIN32
#include <sspi.h>
#include <wincrypt.h>

int main() {
  SymSetOptions(SYMOPT_DEFERRED_LOADS);
  FreeContextBuffer(nullptr);
  CertFreeCertificateContext(nullptr);
  return 0;
}
