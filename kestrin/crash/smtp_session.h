// The SMTP dialogue of the crash mail, over any line channel: the Windows build gives it
// a Winsock connection with SChannel for STARTTLS, the tests a scripted server.
#pragma once
#include <functional>
#include <string>

namespace kestrin::crash {

struct SmtpChannel {
  // Sends bytes; false when the connection failed.
  std::function<bool(const std::string& bytes)> send;
  // Reads one reply line without its CR LF; false on a failure or time-out.
  std::function<bool(std::string& line)> readLine;
  // Runs the TLS handshake after the server agreed to STARTTLS, so that send and readLine
  // go through TLS from then on; false when the handshake or the server's certificate
  // failed. Empty where the build has no TLS.
  std::function<bool()> startTls;
};

struct SmtpJob {
  std::string heloName;  // the name this machine gives in EHLO
  std::string from;
  std::string to;
  std::string account;   // empty: no authentication
  std::string password;
  // The installation knowingly accepts AUTH on a connection without TLS.
  bool allowPlainAuth = false;
  std::string message;   // the whole message, lines ended by CR LF
};

// Runs one dialogue: greeting, EHLO (HELO when refused), STARTTLS and EHLO again when the
// server offers it, AUTH PLAIN or LOGIN when an account is set and the server offers one of
// them, MAIL FROM, RCPT TO, DATA and QUIT. The password is sent only inside TLS unless
// allowPlainAuth is set: a server that wants AUTH but offers no STARTTLS (or whose
// handshake fails) gets no mail at all.
// Returns "" when the server accepted the message, else what went wrong: the command and
// the server's reply. The password never appears in what it returns.
std::string RunSmtpSession(const SmtpChannel& channel, const SmtpJob& job);

// The message as DATA carries it: lines starting with "." get a second one, and the
// terminating line "." follows.
std::string DotStuff(const std::string& message);

}  // namespace kestrin::crash
