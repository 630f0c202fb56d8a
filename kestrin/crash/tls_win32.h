// TLS for the crash mail's STARTTLS, with SChannel over a connected Winsock socket.
#pragma once
#include <winsock2.h>

#define SECURITY_WIN32
#include <security.h>

#include <string>

namespace kestrin::crash {

class TlsClient {
 public:
  TlsClient() = default;
  TlsClient(const TlsClient&) = delete;
  TlsClient& operator=(const TlsClient&) = delete;
  ~TlsClient();

  // Runs the client handshake on the socket. The server's certificate must chain to a root
  // this Windows trusts and name serverName; false otherwise or when the handshake fails.
  bool Handshake(SOCKET socket, const std::string& serverName);
  // Sends the bytes encrypted; false when the connection failed.
  bool Send(const std::string& bytes);
  // Appends the next decrypted bytes to out; false on a failure, a time-out or the end.
  bool Receive(std::string& out);

 private:
  bool ReadMore(std::string& into);
  bool VerifyServerCertificate(const std::string& serverName);

  SOCKET socket_ = INVALID_SOCKET;
  CredHandle credentials_ = {};
  CtxtHandle context_ = {};
  bool haveCredentials_ = false;
  bool haveContext_ = false;
  SecPkgContext_StreamSizes sizes_ = {};
  std::string incoming_;  // received bytes not decrypted yet
};

}  // namespace kestrin::crash
