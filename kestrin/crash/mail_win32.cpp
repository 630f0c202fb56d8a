#include "crash/mail_win32.h"

// winsock2.h must come before windows.h.
#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>

#include "crash/mime.h"
#include "crash/protect_win32.h"
#include "crash/report_file.h"
#include "crash/smtp_session.h"
#include "crash/tls_win32.h"

namespace kestrin::crash {
namespace {

constexpr DWORD kTimeoutMs = 20000;
// FIONBIO as the signed number ioctlsocket takes; the header's macro is unsigned.
constexpr long kNonBlockingIo = static_cast<long>(0x8004667EL);
constexpr char kSubject[] = "Relat\xF3rio de Erro";
constexpr char kBody[] = "please find the bug report attached";

// One TCP connection with a line reader, closed when it goes out of scope; after StartTls
// everything goes through TLS.
class Connection {
 public:
  ~Connection() {
    tls_.reset();
    if (socket_ != INVALID_SOCKET) closesocket(socket_);
  }

  std::string Open(const std::string& server, std::uint16_t port) {
    addrinfo hints = {};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    addrinfo* found = nullptr;
    if (getaddrinfo(server.c_str(), std::to_string(port).c_str(), &hints, &found) != 0 || found == nullptr) {
      return "the SMTP server " + server + " was not found";
    }
    std::string error = "no connection to " + server + " port " + std::to_string(port);
    for (addrinfo* a = found; a != nullptr && socket_ == INVALID_SOCKET; a = a->ai_next) {
      const SOCKET s = socket(a->ai_family, a->ai_socktype, a->ai_protocol);
      if (s == INVALID_SOCKET) continue;
      if (ConnectWithin(s, a->ai_addr, static_cast<int>(a->ai_addrlen))) {
        socket_ = s;
      } else {
        closesocket(s);
      }
    }
    freeaddrinfo(found);
    if (socket_ == INVALID_SOCKET) return error;
    server_ = server;
    const DWORD timeout = kTimeoutMs;
    setsockopt(socket_, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&timeout), sizeof timeout);
    setsockopt(socket_, SOL_SOCKET, SO_SNDTIMEO, reinterpret_cast<const char*>(&timeout), sizeof timeout);
    return std::string();
  }

  // The handshake right after the server's "220" to STARTTLS. Reply bytes that came before
  // it would be read as if they had come through TLS: a server (or someone in between)
  // that sends them is not trusted.
  bool StartTls() {
    if (!pending_.empty() || tls_) return false;
    tls_ = std::make_unique<TlsClient>();
    return tls_->Handshake(socket_, server_);
  }

  bool Send(const std::string& bytes) {
    if (tls_) return tls_->Send(bytes);
    std::size_t done = 0;
    while (done < bytes.size()) {
      const int chunk = static_cast<int>(std::min<std::size_t>(bytes.size() - done, 65536));
      const int n = send(socket_, bytes.data() + done, chunk, 0);
      if (n <= 0) return false;
      done += static_cast<std::size_t>(n);
    }
    return true;
  }

  bool ReadLine(std::string& line) {
    for (;;) {
      const std::size_t end = pending_.find('\n');
      if (end != std::string::npos) {
        line = pending_.substr(0, end > 0 && pending_[end - 1] == '\r' ? end - 1 : end);
        pending_.erase(0, end + 1);
        return true;
      }
      // A reply line longer than this is no SMTP reply.
      if (pending_.size() > 8192) return false;
      if (tls_) {
        if (!tls_->Receive(pending_)) return false;
        continue;
      }
      char buffer[1024];
      const int n = recv(socket_, buffer, sizeof buffer, 0);
      if (n <= 0) return false;
      pending_.append(buffer, static_cast<std::size_t>(n));
    }
  }

 private:
  static bool ConnectWithin(SOCKET s, const sockaddr* address, int length) {
    u_long nonBlocking = 1;
    ioctlsocket(s, kNonBlockingIo, &nonBlocking);
    if (connect(s, address, length) != 0 && WSAGetLastError() != WSAEWOULDBLOCK) return false;
    fd_set writable;
    fd_set failed;
    FD_ZERO(&writable);
    FD_ZERO(&failed);
    FD_SET(s, &writable);
    FD_SET(s, &failed);
    timeval wait = {static_cast<long>(kTimeoutMs / 1000), 0};
    if (select(0, nullptr, &writable, &failed, &wait) != 1 || !FD_ISSET(s, &writable)) return false;
    nonBlocking = 0;
    ioctlsocket(s, kNonBlockingIo, &nonBlocking);
    return true;
  }

  SOCKET socket_ = INVALID_SOCKET;
  std::string server_;
  std::unique_ptr<TlsClient> tls_;  // released before the socket closes
  std::string pending_;
};

std::string MailDate() {
  SYSTEMTIME t;
  GetLocalTime(&t);
  TIME_ZONE_INFORMATION zone;
  const DWORD kind = GetTimeZoneInformation(&zone);
  long bias = zone.Bias + (kind == TIME_ZONE_ID_DAYLIGHT ? zone.DaylightBias : 0);
  const long offset = -bias;  // minutes east of UTC
  static const char* const days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  char text[64];
  std::snprintf(text, sizeof text, "%s, %d %s %04d %02d:%02d:%02d %c%02ld%02ld", days[t.wDayOfWeek % 7], t.wDay,
                months[(t.wMonth + 11) % 12], t.wYear, t.wHour, t.wMinute, t.wSecond, offset < 0 ? '-' : '+',
                (offset < 0 ? -offset : offset) / 60, (offset < 0 ? -offset : offset) % 60);
  return text;
}

std::string MachineName() {
  char name[MAX_COMPUTERNAME_LENGTH + 1] = "";
  DWORD size = sizeof name;
  if (!GetComputerNameA(name, &size) || size == 0) return "kestrin";
  std::string result(name, size);
  for (char& c : result) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
    if (!ok) c = '-';
  }
  return result;
}

}  // namespace

std::string SendCrashMail(const MailSettings& settings, const std::string& reportFile, const std::string& screenshotPng) {
  MailMessage message;
  message.from = settings.sender;
  message.to = settings.recipient;
  message.subject = kSubject;
  message.body = kBody;
  message.date = MailDate();
  char boundary[48];
  std::snprintf(boundary, sizeof boundary, "=_kestrin_%08lx%08lx", static_cast<unsigned long>(GetTickCount()),
                static_cast<unsigned long>(GetCurrentProcessId()));
  message.boundary = boundary;
  message.attachments.push_back({kReportFileName, "text/plain; charset=windows-1252", reportFile});
  if (!screenshotPng.empty()) message.attachments.push_back({"screenshot.png", "image/png", screenshotPng});

  SmtpJob job;
  job.heloName = MachineName();
  job.from = settings.sender;
  job.to = settings.recipient;
  job.account = settings.account;
  job.allowPlainAuth = settings.allowPlainAuth;
  job.message = ComposeMail(message);
  auto password = UnprotectSecret(settings.protectedPassword);
  if (!password) return "the mail password could not be unprotected for this Windows account";
  job.password = *password;
  WipeSecret(*password);

  WSADATA winsock;
  if (WSAStartup(MAKEWORD(2, 2), &winsock) != 0) {
    WipeSecret(job.password);
    return "Windows Sockets are not available";
  }
  std::string result;
  {
    Connection connection;
    result = connection.Open(settings.server, settings.port);
    if (result.empty()) {
      const SmtpChannel channel{[&connection](const std::string& bytes) { return connection.Send(bytes); },
                                [&connection](std::string& line) { return connection.ReadLine(line); },
                                [&connection]() { return connection.StartTls(); }};
      result = RunSmtpSession(channel, job);
    }
  }
  WipeSecret(job.password);
  WSACleanup();
  return result;
}

}  // namespace kestrin::crash
