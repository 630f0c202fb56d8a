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
  const HCERTSTORE store = CertOpenSystemStoreA(0, "ROOT");
  if (store == nullptr) {
    std::fputs("kestrin_trust_root: cannot open the trusted roots\n", stderr);
    return 1;
  }
  PCCERT_CONTEXT added = nullptr;
  bool ok = CertAddEncodedCertificateToStore(store, X509_ASN_ENCODING, reinterpret_cast<const BYTE*>(der.data()),
                                             static_cast<DWORD>(der.size()), CERT_STORE_ADD_REPLACE_EXISTING,
                                             &added) != FALSE;
  // Removing goes through the store's copy of the certificate, which adding just found.
  if (ok && mode == "remove") ok = CertDeleteCertificateFromStore(added) != FALSE;
  else if (added != nullptr) CertFreeCertificateContext(added);
  // The registry store is written when it is closed.
  ok = CertCloseStore(store, 0) != FALSE && ok;
  if (!ok) std::fprintf(stderr, "kestrin_trust_root: %s failed (error %lu)\n", argv[1], GetLastError());
  return ok ? 0 : 1;
}
