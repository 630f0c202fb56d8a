// When the crash mail may sign in and when it may go out in the clear. The transfer itself
// is libcurl's (crash/mail_win32.cpp); these decisions are kept apart so that they can be
// tested without a server. libcurl alone would sign in over a plain connection whenever
// the server offers no STARTTLS, which the installation's password must never do unless
// AllowPlainAuth=1 says so.
#pragma once
#include <optional>
#include <string>

#include "crash/mail_settings.h"

namespace kestrin::crash {

enum class MailTransport {
  ImplicitTls,  // TLS from the first byte (SMTPS)
  StartTls,     // STARTTLS required before anything else is said
  Plain,        // no TLS at all
};

struct MailAttempt {
  MailTransport transport = MailTransport::StartTls;
  bool signIn = true;  // false: no account and no password are given to the transfer
};

// The first attempt: implicit TLS when the settings ask for it, else STARTTLS required,
// signing in either way.
MailAttempt FirstMailAttempt(const MailSettings& settings);

// After a first STARTTLS attempt that found no STARTTLS (not offered, or refused): a second
// attempt in the clear, with the password only when AllowPlainAuth is set, and without it
// only to a relay that asks for no sign-in (serverOffersAuth false). Nothing when the
// password would be needed but must not cross the network in the clear. Never used after
// a failed handshake or certificate check: those end the mail.
std::optional<MailAttempt> AttemptWithoutStartTls(const MailSettings& settings, bool serverOffersAuth);

// Whether the server's replies, as received (lines ended by LF or CR LF), hold an EHLO line
// offering AUTH PLAIN or LOGIN, the mechanisms the mail signs in with.
bool OffersPlainOrLoginAuth(const std::string& serverReplies);

// Whether the server's replies hold an EHLO line offering AUTH at all, by any mechanism.
bool OffersAnyAuth(const std::string& serverReplies);

// Where an SMTP session stands, followed from what the client sent and the server said, so
// that a failure names the step it happened in and what the server said last.
class SmtpTrace {
 public:
  // A command line the client sent ("EHLO host", "MAIL FROM:<a@b>"); the sign-in's
  // arguments are not kept.
  void Sent(const std::string& line);
  // One or more reply lines the server sent.
  void Received(const std::string& lines);
  // Bytes of the message itself went out (after DATA's 354).
  void SentMessageBytes();

  bool PastGreeting() const { return greeted_; }
  // The step the session was in, in words: "connecting and waiting for the greeting", "the
  // reply to RCPT TO", "the TLS handshake after STARTTLS", "sending the message", ...
  std::string Step() const;
  // The server's last complete reply line, without its line end; "" before the first.
  const std::string& LastReply() const { return lastReply_; }

 private:
  std::string command_;    // the verb of the last command sent ("MAIL FROM", "AUTH"), "" none
  bool answered_ = false;  // a final reply came after that command
  bool greeted_ = false;
  bool inMessage_ = false;
  std::string partial_;  // a reply line not yet ended
  std::string lastReply_;
  std::string lastCode_;  // the code of the last final reply
};

// A Message-ID header value for a mail sent at `unixTime`: "<time.random.kestrin@domain>",
// the domain being the sender's (after its last '@'; "localhost" without one) and `random`
// the hexadecimal text of the random bytes given, so that two mails never share an id.
std::string MessageId(long long unixTime, const std::string& randomBytes, const std::string& sender);

}  // namespace kestrin::crash
