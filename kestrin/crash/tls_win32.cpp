#include "crash/tls_win32.h"

#include <windows.h>
#include <schannel.h>
#include <wincrypt.h>

#include <algorithm>
#include <vector>

namespace kestrin::crash {
namespace {

constexpr ULONG kContextFlags = ISC_REQ_SEQUENCE_DETECT | ISC_REQ_REPLAY_DETECT | ISC_REQ_CONFIDENTIALITY |
                                ISC_REQ_EXTENDED_ERROR | ISC_REQ_ALLOCATE_MEMORY | ISC_REQ_STREAM;
// A handshake takes a handful of rounds; this only stops a server that never finishes.
constexpr int kMaxHandshakeRounds = 64;

bool SendAll(SOCKET socket, const char* data, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    const int chunk = static_cast<int>(std::min<std::size_t>(size - done, 65536));
    const int n = send(socket, data + done, chunk, 0);
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

SecBuffer Buffer(unsigned long type, void* data = nullptr, unsigned long size = 0) {
  SecBuffer b;
  b.cbBuffer = size;
  b.BufferType = type;
  b.pvBuffer = data;
  return b;
}

}  // namespace

TlsClient::~TlsClient() {
  if (haveContext_) DeleteSecurityContext(&context_);
  if (haveCredentials_) FreeCredentialsHandle(&credentials_);
}

bool TlsClient::ReadMore(std::string& into) {
  char buffer[8192];
  const int n = recv(socket_, buffer, sizeof buffer, 0);
  if (n <= 0) return false;
  into.append(buffer, static_cast<std::size_t>(n));
  return true;
}

bool TlsClient::Handshake(SOCKET socket, const std::string& serverName) {
  socket_ = socket;
  // Automatic validation is SChannel's default: the chain must end in a trusted root and
  // the certificate must name serverName. It is asked for explicitly and never turned off.
  SCHANNEL_CRED settings = {};
  settings.dwVersion = SCHANNEL_CRED_VERSION;
  settings.grbitEnabledProtocols = SP_PROT_TLS1_2_CLIENT;
  settings.dwFlags = SCH_CRED_AUTO_CRED_VALIDATION | SCH_CRED_NO_DEFAULT_CREDS;
  TimeStamp expiry;
  char package[] = UNISP_NAME_A;
  if (AcquireCredentialsHandleA(nullptr, package, SECPKG_CRED_OUTBOUND, nullptr, &settings, nullptr, nullptr,
                                &credentials_, &expiry) != SEC_E_OK) {
    return false;
  }
  haveCredentials_ = true;

  std::string target = serverName;
  std::string input;  // handshake bytes from the server not consumed yet
  for (int round = 0; round < kMaxHandshakeRounds; ++round) {
    SecBuffer in[2] = {Buffer(SECBUFFER_TOKEN, input.data(), static_cast<unsigned long>(input.size())),
                       Buffer(SECBUFFER_EMPTY)};
    SecBuffer out[1] = {Buffer(SECBUFFER_TOKEN)};
    SecBufferDesc inDesc = {SECBUFFER_VERSION, 2, in};
    SecBufferDesc outDesc = {SECBUFFER_VERSION, 1, out};
    ULONG attributes = 0;
    const SECURITY_STATUS status = InitializeSecurityContextA(
        &credentials_, haveContext_ ? &context_ : nullptr, target.data(), kContextFlags, 0, 0,
        haveContext_ ? &inDesc : nullptr, 0, &context_, &outDesc, &attributes, &expiry);
    if (status == SEC_E_INCOMPLETE_MESSAGE) {
      if (!ReadMore(input)) return false;
      continue;
    }
    if (!haveContext_ && !FAILED(status)) haveContext_ = true;
    if (out[0].pvBuffer != nullptr) {
      const bool sent = out[0].cbBuffer == 0 || SendAll(socket_, static_cast<const char*>(out[0].pvBuffer),
                                                        out[0].cbBuffer);
      FreeContextBuffer(out[0].pvBuffer);
      if (!sent) return false;
    }
    if (FAILED(status)) return false;
    // Bytes after the handshake message belong to the next step (or to the data).
    std::string extra;
    if (haveContext_ && in[1].BufferType == SECBUFFER_EXTRA && in[1].cbBuffer > 0 &&
        in[1].cbBuffer <= input.size()) {
      extra = input.substr(input.size() - in[1].cbBuffer);
    }
    if (status == SEC_E_OK) {
      incoming_ = extra;
      if (QueryContextAttributesA(&context_, SECPKG_ATTR_STREAM_SIZES, &sizes_) != SEC_E_OK) return false;
      return VerifyServerCertificate(serverName);
    }
    if (status != SEC_I_CONTINUE_NEEDED) return false;  // e.g. the server asks for a client certificate
    input = extra;
    if (input.empty() && !ReadMore(input)) return false;
  }
  return false;
}

// SChannel has validated the certificate already; this checks it once more with the
// certificate chain engine (a whole chain to a trusted root, server use, server name), so
// that an SChannel that validated less is not trusted blindly. (Wine's SChannel, for one,
// accepts a certificate from an unknown authority.)
bool TlsClient::VerifyServerCertificate(const std::string& serverName) {
  PCCERT_CONTEXT certificate = nullptr;
  if (QueryContextAttributesA(&context_, SECPKG_ATTR_REMOTE_CERT_CONTEXT, &certificate) != SEC_E_OK ||
      certificate == nullptr) {
    return false;
  }
  char serverAuth[] = szOID_PKIX_KP_SERVER_AUTH;
  LPSTR usages[] = {serverAuth};
  CERT_CHAIN_PARA chainSettings = {};
  chainSettings.cbSize = sizeof chainSettings;
  chainSettings.RequestedUsage.dwType = USAGE_MATCH_TYPE_OR;
  chainSettings.RequestedUsage.Usage.cUsageIdentifier = 1;
  chainSettings.RequestedUsage.Usage.rgpszUsageIdentifier = usages;
  PCCERT_CHAIN_CONTEXT chain = nullptr;
  bool trusted = false;
  if (CertGetCertificateChain(nullptr, certificate, nullptr, certificate->hCertStore, &chainSettings, 0, nullptr,
                              &chain)) {
    const int length = MultiByteToWideChar(CP_ACP, 0, serverName.c_str(), -1, nullptr, 0);
    std::vector<WCHAR> name(static_cast<std::size_t>(length > 0 ? length : 1), L'\0');
    if (length > 0) MultiByteToWideChar(CP_ACP, 0, serverName.c_str(), -1, name.data(), length);
    HTTPSPolicyCallbackData ssl = {};
    ssl.cbStruct = sizeof ssl;
    ssl.dwAuthType = AUTHTYPE_SERVER;
    ssl.fdwChecks = 0;
    ssl.pwszServerName = name.data();
    CERT_CHAIN_POLICY_PARA policy = {};
    policy.cbSize = sizeof policy;
    policy.pvExtraPolicyPara = &ssl;
    CERT_CHAIN_POLICY_STATUS result = {};
    result.cbSize = sizeof result;
    // The chain itself must be whole and sound: some implementations of the SSL policy
    // pass a chain that ends in a certificate nobody trusts (a partial chain). Revocation
    // is not asked for, as SChannel does not ask by default.
    const DWORD tolerated = CERT_TRUST_REVOCATION_STATUS_UNKNOWN | CERT_TRUST_IS_OFFLINE_REVOCATION;
    trusted = length > 0 && (chain->TrustStatus.dwErrorStatus & ~tolerated) == 0 &&
              CertVerifyCertificateChainPolicy(CERT_CHAIN_POLICY_SSL, chain, &policy, &result) && result.dwError == 0;
    CertFreeCertificateChain(chain);
  }
  CertFreeCertificateContext(certificate);
  return trusted;
}

bool TlsClient::Send(const std::string& bytes) {
  const std::size_t most = sizes_.cbMaximumMessage;
  if (most == 0) return false;
  std::vector<char> record;
  for (std::size_t done = 0; done < bytes.size();) {
    const std::size_t size = std::min(bytes.size() - done, most);
    record.assign(sizes_.cbHeader + size + sizes_.cbTrailer, '\0');
    std::copy_n(bytes.data() + done, size, record.data() + sizes_.cbHeader);
    SecBuffer parts[4] = {Buffer(SECBUFFER_STREAM_HEADER, record.data(), sizes_.cbHeader),
                          Buffer(SECBUFFER_DATA, record.data() + sizes_.cbHeader, static_cast<unsigned long>(size)),
                          Buffer(SECBUFFER_STREAM_TRAILER, record.data() + sizes_.cbHeader + size, sizes_.cbTrailer),
                          Buffer(SECBUFFER_EMPTY)};
    SecBufferDesc desc = {SECBUFFER_VERSION, 4, parts};
    if (EncryptMessage(&context_, 0, &desc, 0) != SEC_E_OK) return false;
    if (!SendAll(socket_, record.data(),
                 std::size_t{parts[0].cbBuffer} + parts[1].cbBuffer + parts[2].cbBuffer)) {
      return false;
    }
    done += size;
  }
  return true;
}

bool TlsClient::Receive(std::string& out) {
  for (int records = 0; records < 1000; ++records) {
    if (incoming_.empty() && !ReadMore(incoming_)) return false;
    SecBuffer parts[4] = {Buffer(SECBUFFER_DATA, incoming_.data(), static_cast<unsigned long>(incoming_.size())),
                          Buffer(SECBUFFER_EMPTY), Buffer(SECBUFFER_EMPTY), Buffer(SECBUFFER_EMPTY)};
    SecBufferDesc desc = {SECBUFFER_VERSION, 4, parts};
    const SECURITY_STATUS status = DecryptMessage(&context_, &desc, 0, nullptr);
    if (status == SEC_E_INCOMPLETE_MESSAGE) {
      if (!ReadMore(incoming_)) return false;
      continue;
    }
    // The end of the session (SEC_I_CONTEXT_EXPIRED), a renegotiation, which the mail
    // does not need, and every error end the connection.
    if (status != SEC_E_OK) return false;
    std::string plain;
    std::string extra;
    for (const SecBuffer& part : parts) {
      if (part.BufferType == SECBUFFER_DATA && part.pvBuffer != nullptr) {
        plain.append(static_cast<const char*>(part.pvBuffer), part.cbBuffer);
      } else if (part.BufferType == SECBUFFER_EXTRA && part.cbBuffer <= incoming_.size()) {
        // The next record's bytes, still untouched at the end of what was received.
        extra = incoming_.substr(incoming_.size() - part.cbBuffer);
      }
    }
    incoming_ = extra;
    if (!plain.empty()) {
      out += plain;
      return true;
    }
  }
  return false;
}

}  // namespace kestrin::crash
