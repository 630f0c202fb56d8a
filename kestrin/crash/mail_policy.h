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

}  // namespace kestrin::crash
