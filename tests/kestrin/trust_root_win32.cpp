// kestrin_trust_root add|remove FILE.der: puts a test certificate authority into the
// current user's trusted roots of the Wine prefix the tests run in, or takes it out again,
// so that the crash mail test can run STARTTLS against a local server with a certificate
// this prefix trusts, and only while the test runs.
#include <windows.h>
#include <wincrypt.h>

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("usage: kestrin_trust_root add|remove FILE.der\n", stderr);
    return 2;
  }
  const std::string mode = argv[1];
  std::string der;
  if (std::FILE* file = std::fopen(argv[2], "rb")) {
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) der.append(buffer, n);
    std::fclose(file);
  }
  if (der.empty() || (mode != "add" && mode != "remove")) {
    std::fprintf(stderr, "kestrin_trust_root: cannot read %s or bad mode %s\n", argv[2], argv[1]);
    return 2;
  }
  // Each step is said as it is done, so that a tool ended from outside (Wine's server ends
  // its programs with status 1 and no word when it shuts down) still shows how far it came.
  std::printf("kestrin_trust_root: %s %s: opening the trusted roots\n", argv[1], argv[2]);
  std::fflush(stdout);
  const HCERTSTORE store = CertOpenSystemStoreA(0, "ROOT");
  if (store == nullptr) {
    std::fprintf(stderr, "kestrin_trust_root: cannot open the trusted roots (error %lu)\n", GetLastError());
    return 1;
  }
  PCCERT_CONTEXT added = nullptr;
  const char* step = "adding the certificate";
  bool ok = CertAddEncodedCertificateToStore(store, X509_ASN_ENCODING, reinterpret_cast<const BYTE*>(der.data()),
                                             static_cast<DWORD>(der.size()), CERT_STORE_ADD_REPLACE_EXISTING,
                                             &added) != FALSE;
  DWORD error = ok ? 0 : GetLastError();
  // Removing goes through the store's copy of the certificate, which adding just found.
  if (ok && mode == "remove") {
    step = "deleting the certificate";
    ok = CertDeleteCertificateFromStore(added) != FALSE;
    if (!ok) error = GetLastError();
  } else if (added != nullptr) {
    CertFreeCertificateContext(added);
  }
  // The registry store is written when it is closed.
  if (CertCloseStore(store, 0) == FALSE && ok) {
    step = "writing the trusted roots";
    ok = false;
    error = GetLastError();
  }
  if (!ok)
    std::fprintf(stderr, "kestrin_trust_root: %s failed while %s (error %lu)\n", argv[1], step, error);
  else
    std::printf("kestrin_trust_root: %s done\n", argv[1]);
  return ok ? 0 : 1;
}
