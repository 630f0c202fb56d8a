// The crash mail's settings and its TLS policy: when the password may be given to the
// transfer and when a mail may go out in the clear.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "crash/mail_policy.h"
#include "crash/mail_settings.h"

namespace kestrin::crash {
namespace {

// Complete settings in which only the two flags that the policy tests vary can differ. They are
// filled in directly, without ParseMailSettings, so the password need not have the form the parser
// demands.
MailSettings Settings(bool allowPlainAuth, bool implicitTls) {
  MailSettings s;
  s.recipient = "it@city.example";
  s.server = "mail.city.example";
  s.account = "kestrin@city.example";
  s.protectedPassword = "x";
  s.allowPlainAuth = allowPlainAuth;
  s.implicitTls = implicitTls;
  return s;
}

TEST(MailPolicy, FirstAttemptRequiresTlsAndSignsIn) {
  // Allowing a plain sign-in must not weaken the first attempt: with either value it uses TLS, and
  // implicitTls alone chooses which kind.
  for (const bool allowPlain : {false, true}) {
    const MailAttempt starttls = FirstMailAttempt(Settings(allowPlain, false));
    EXPECT_EQ(starttls.transport, MailTransport::StartTls) << allowPlain;
    EXPECT_TRUE(starttls.signIn) << allowPlain;
    const MailAttempt implicit = FirstMailAttempt(Settings(allowPlain, true));
    EXPECT_EQ(implicit.transport, MailTransport::ImplicitTls) << allowPlain;
    EXPECT_TRUE(implicit.signIn) << allowPlain;
  }
}

// What may follow once the server turns out not to offer STARTTLS. If plain sign-in is not
// allowed, a server that offers AUTH gets no second attempt, while one that does not gets the mail
// in the clear without the password. If it is allowed, the second attempt signs in whether or not
// AUTH was offered.
TEST(MailPolicy, WithoutStartTlsThePasswordCrossesOnlyWhenAllowed) {
  const struct {
    const char* name;
    bool allowPlain;
    bool implicitTls;
    bool offersAuth;
    bool again;  // a second attempt in the clear
    bool signIn;
  } cases[] = {
      {"wants a sign-in, plain not allowed", false, false, true, false, false},
      {"relay without AUTH", false, false, false, true, false},
      {"plain allowed, wants a sign-in", true, false, true, true, true},
      {"plain allowed, relay", true, false, false, true, true},
      // Implicit TLS never falls back: there is no plain variant of that connection.
      {"implicit TLS", true, true, false, false, false},
      {"implicit TLS, plain not allowed", false, true, false, false, false},
  };
  for (const auto& c : cases) {
    const auto second = AttemptWithoutStartTls(Settings(c.allowPlain, c.implicitTls), c.offersAuth);
    // An assertion rather than an expectation, because the checks below read through second; a
    // mismatch ends the test at that row.
    ASSERT_EQ(second.has_value(), c.again) << c.name;
    if (!second) continue;
    EXPECT_EQ(second->transport, MailTransport::Plain) << c.name;
    EXPECT_EQ(second->signIn, c.signIn) << c.name;
  }
}

// An offer counts only in a 250 line whose keyword is exactly AUTH, in any case, followed by a
// blank or "=", and whose list has PLAIN or LOGIN as a whole word. So AUTHX and PLAINER do not
// match, nor does an AUTH line that names no mechanism.
TEST(MailPolicy, AuthOfferFoundInTheEhloReply) {
  const struct {
    const char* replies;
    bool offers;
  } cases[] = {
      {"220 ready\r\n250-sink\r\n250-8BITMIME\r\n250 AUTH PLAIN LOGIN\r\n", true},
      {"220 ready\n250-sink\n250-AUTH=LOGIN\n250 HELP\n", true},
      {"250-sink\r\n250-auth cram-md5 login\r\n250 SIZE 1000\r\n", true},
      {"250-sink\r\n250 AUTH CRAM-MD5 XOAUTH2\r\n", false},  // nothing the mail signs in with
      {"250-sink\r\n250-SIZE 1000\r\n250 HELP\r\n", false},
      {"220 ready AUTH PLAIN\r\n250 sink\r\n", false},  // the greeting offers nothing
      {"250-sink\r\n250-AUTHX PLAIN\r\n250 HELP\r\n", false},
      {"250-sink\r\n250-AUTH PLAINER\r\n250 HELP\r\n", false},
      {"250-sink\r\n250 AUTH", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(OffersPlainOrLoginAuth(c.replies), c.offers) << c.replies;
}

// The wider question: CRAM-MD5 alone counts here, though OffersPlainOrLoginAuth says no to it. The
// greeting is ignored by both.
TEST(MailPolicy, AnyAuthOfferFound) {
  EXPECT_TRUE(OffersAnyAuth("220 ready\r\n250-sink\r\n250 AUTH CRAM-MD5\r\n"));
  EXPECT_TRUE(OffersAnyAuth("250-sink\r\n250-AUTH=LOGIN\r\n250 HELP\r\n"));
  // Postfix without SASL: no AUTH line at all, which is why it then refuses to relay.
  EXPECT_FALSE(OffersAnyAuth("220 mx ESMTP\r\n250-mx\r\n250-PIPELINING\r\n250-STARTTLS\r\n250 8BITMIME\r\n"));
  EXPECT_FALSE(OffersAnyAuth("220 AUTH ready\r\n250 sink\r\n"));
}

// The step a failure is put down to, and the server's last words, after a session seen as
// libcurl reports it: what the client sent ("> "), what the server said ("< "), message
// bytes ("+").
TEST(SmtpTrace, NamesTheStepAndTheLastReply) {
  const struct {
    // Fed to the trace in order; the two-character mark in front only says which method gets the
    // rest.
    std::vector<const char*> events;
    const char* step;
    // The last line of the latest reply without its line end, so a reply of several lines is
    // represented by its final one.
    const char* lastReply;
    // True once a whole greeting has arrived; only the row without events leaves it false.
    bool pastGreeting;
  } cases[] = {
      {{}, "connecting and waiting for the greeting", "", false},
      {{"< 220 mx ESMTP\r\n", "> EHLO pc\r\n"}, "waiting for the reply to EHLO", "220 mx ESMTP", true},
      {{"< 220 mx\r\n", "> EHLO pc\r\n", "< 250-mx\r\n250-STARTTLS\r\n250 8BITMIME\r\n", "> STARTTLS\r\n",
        "< 220 2.0.0 Ready to start TLS\r\n"},
       "the TLS handshake after STARTTLS",
       "220 2.0.0 Ready to start TLS",
       true},
      // AUTH LOGIN: the user name and password lines are the sign-in's own, not commands.
      {{"< 220 mx\r\n", "> EHLO pc\r\n", "< 250 AUTH LOGIN\r\n", "> AUTH LOGIN\r\n", "< 334 VXNlcm5hbWU6\r\n",
        "> a2VzdHJpbg==\r\n"},
       "waiting for the reply to AUTH",
       "334 VXNlcm5hbWU6",
       true},
      {{"< 220 mx\r\n", "> EHLO pc\r\n", "< 250 mx\r\n", "> MAIL FROM:<k@city.example>\r\n", "< 250 2.1.0 Ok\r\n",
        "> RCPT TO:<it@city.example>\r\n"},
       "waiting for the reply to RCPT TO",
       "250 2.1.0 Ok",
       true},
      {{"< 220 mx\r\n", "> EHLO pc\r\n", "< 250 mx\r\n", "> MAIL FROM:<k@c>\r\n", "< 250 Ok\r\n", "> RCPT TO:<i@c>\r\n",
        "< 554 5.7.1 Relay access denied\r\n", "> QUIT\r\n"},
       "after the reply to RCPT TO",
       "554 5.7.1 Relay access denied",
       true},
      {{"< 220 mx\r\n", "> EHLO pc\r\n", "< 250 mx\r\n", "> DATA\r\n", "< 354 go ahead\r\n"},
       "sending the message",
       "354 go ahead",
       true},
      {{"< 220 mx\r\n", "> EHLO pc\r\n", "< 250 mx\r\n", "> DATA\r\n", "< 354 go ahead\r\n", "+"},
       "sending the message and waiting for the server to accept it",
       "354 go ahead",
       true},
      // A reply cut in two pieces counts once it is whole; a continuation line is not final.
      {{"< 22", "< 0 mx\r\n", "> EHLO pc\r\n", "< 250-mx\r\n"}, "waiting for the reply to EHLO", "250-mx", true},
  };
  for (const auto& c : cases) {
    // A trace gathers state over a whole session, so every row needs its own.
    SmtpTrace trace;
    std::string events;
    for (const char* e : c.events) {
      // Kept only to show the session when a check fails.
      events += e;
      if (e[0] == '>') trace.Sent(e + 2);
      if (e[0] == '<') trace.Received(e + 2);
      if (e[0] == '+') trace.SentMessageBytes();
    }
    // QUIT does not become the step: after "554 5.7.1 Relay access denied" the failure still
    // belongs to RCPT TO, the command that was refused.
    EXPECT_EQ(trace.Step(), c.step) << events;
    EXPECT_EQ(trace.LastReply(), c.lastReply) << events;
    EXPECT_EQ(trace.PastGreeting(), c.pastGreeting) << events;
  }
}

TEST(MailPolicy, MessageIdFromTimeRandomAndSenderDomain) {
  // The parts are the time, the random bytes in lowercase hex and the sender's domain. The word
  // kestrin is fixed and not taken from the sender, as the address starting with "odd" shows.
  EXPECT_EQ(MessageId(1734567890, std::string("\x01\xab\xff", 3), "kestrin@city.example"),
            "<1734567890.01abff.kestrin@city.example>");
  // Characters a message id may not hold are left out; without a domain, localhost.
  EXPECT_EQ(MessageId(5, "\x10", "odd@ma<il>.ex ample."), "<5.10.kestrin@mail.example>");
  EXPECT_EQ(MessageId(5, "\x10", "kestrin"), "<5.10.kestrin@localhost>");
  // With the same second and sender, the random bytes alone keep two ids apart.
  EXPECT_NE(MessageId(5, "\x10", "a@b"), MessageId(5, "\x11", "a@b"));
}

TEST(MailSettings, CompleteSettingsAndTheirDefaults) {
  const auto s = ParseMailSettings(
      "[CrashMail]\r\nRecipient=it@city.example\r\nServer=127.0.0.9\r\nAccount=kestrin@city.example\r\n"
      "Password=dpapi:01ab\r\n");
  ASSERT_TRUE(s);
  EXPECT_EQ(s->recipient, "it@city.example");
  EXPECT_EQ(s->server, "127.0.0.9");
  // The port when none is given and implicit TLS is off.
  EXPECT_EQ(s->port, 25);
  // Without a sender of its own, the mail comes from the account if that is an address, otherwise
  // from the recipient.
  EXPECT_EQ(s->sender, "kestrin@city.example");
  // The parser removes the "dpapi:" mark and decodes the hex, but leaves the bytes protected.
  EXPECT_EQ(s->protectedPassword, std::string("\x01\xAB"));
  EXPECT_FALSE(s->allowPlainAuth);
  EXPECT_FALSE(s->implicitTls);

  const auto named = ParseMailSettings(
      "[CrashMail]\r\nRecipient=it@city.example\r\nServer=mail\r\nPort=2525\r\nAccount=kestrin\r\n"
      "Password=dpapi:00\r\n");
  ASSERT_TRUE(named);
  EXPECT_EQ(named->port, 2525);
  EXPECT_EQ(named->sender, "it@city.example");  // the account is no address
}

TEST(MailSettings, PlainAuthOnlyWhenExplicitlyAllowed) {
  const std::string base = "[CrashMail]\r\nRecipient=a@b\r\nServer=s\r\nAccount=k\r\nPassword=dpapi:00\r\n";
  // Only the exact value 1 allows it; "11" shows that a leading 1 is not enough.
  const std::map<std::string, bool> values = {{"1", true}, {"0", false}, {"", false}, {"yes", false}, {"11", false}};
  for (const auto& [value, allowed] : values) {
    // The base text ends inside [CrashMail], so the added line belongs to that section.
    const auto s = ParseMailSettings(base + "AllowPlainAuth=" + value + "\r\n");
    ASSERT_TRUE(s) << value;
    EXPECT_EQ(s->allowPlainAuth, allowed) << "AllowPlainAuth=" << value;
  }
  // The same line under another section has no effect.
  const auto elsewhere = ParseMailSettings(base + "[Other]\r\nAllowPlainAuth=1\r\n");
  ASSERT_TRUE(elsewhere);
  EXPECT_FALSE(elsewhere->allowPlainAuth);
}

// The order of the two lines does not matter, and the port never turns implicit TLS on: Port=465
// with ImplicitTls=0 stays off. A value such as "yes" counts as off and so leaves the port at 25.
TEST(MailSettings, ImplicitTlsTakesPort465UnlessAPortIsGiven) {
  const std::string base = "[CrashMail]\r\nRecipient=a@b\r\nServer=s\r\nAccount=k\r\nPassword=dpapi:00\r\n";
  const struct {
    const char* lines;
    bool implicitTls;
    int port;
  } cases[] = {
      {"ImplicitTls=1\r\n", true, 465},
      {"ImplicitTls=1\r\nPort=2465\r\n", true, 2465},
      {"Port=2465\r\nImplicitTls=1\r\n", true, 2465},
      {"ImplicitTls=yes\r\n", false, 25},
      {"ImplicitTls=0\r\nPort=465\r\n", false, 465},
  };
  for (const auto& c : cases) {
    const auto s = ParseMailSettings(base + c.lines);
    ASSERT_TRUE(s) << c.lines;
    EXPECT_EQ(s->implicitTls, c.implicitTls) << c.lines;
    EXPECT_EQ(s->port, c.port) << c.lines;
  }
}

TEST(MailSettings, IncompleteOrUnprotectedSettingsSendNothing) {
  const std::string full[] = {"Recipient=it@city.example", "Server=127.0.0.9", "Account=k@city.example",
                              "Password=dpapi:01ab"};
  // Leaves out one of the four required lines at a time; each absence alone must make the parser
  // return nothing.
  for (std::size_t skip = 0; skip < 4; ++skip) {
    std::string text = "[CrashMail]\r\n";
    for (std::size_t i = 0; i < 4; ++i) {
      if (i != skip) text += full[i] + "\r\n";
    }
    EXPECT_FALSE(ParseMailSettings(text)) << "without " << full[skip];
  }
  const std::string base = "[CrashMail]\r\nRecipient=a@b\r\nServer=s\r\nAccount=k\r\n";
  // The password must carry the "dpapi:" mark followed by at least one byte in valid hex. Plain
  // text, "0G" and an empty remainder each void the settings as a whole.
  EXPECT_FALSE(ParseMailSettings(base + "Password=plain-text\r\n"));
  EXPECT_FALSE(ParseMailSettings(base + "Password=dpapi:0G\r\n"));
  EXPECT_FALSE(ParseMailSettings(base + "Password=dpapi:\r\n"));
  // 0 and 65536 lie just outside the valid range of 1 to 65535. A bad port is refused rather than
  // replaced by the default.
  for (const char* port : {"0", "65536", "25x", "-1"}) {
    EXPECT_FALSE(ParseMailSettings(base + "Password=dpapi:00\r\nPort=" + port + "\r\n")) << port;
  }
  EXPECT_FALSE(ParseMailSettings(""));
}

TEST(MailSettings, HexRoundTrip) {
  // The length is given because the first byte is zero: built from the literal alone, the string
  // would be empty.
  const std::string bytes("\x00\x01\x7F\x80\xFF", 5);
  EXPECT_EQ(HexEncode(bytes), "00017F80FF");
  // Encoding gives uppercase digits, while decoding takes both cases, even mixed.
  EXPECT_EQ(HexDecode("00017f80FF"), bytes);
  // An odd number of digits makes no whole bytes.
  EXPECT_FALSE(HexDecode("123"));
}

}  // namespace
}  // namespace kestrin::crash
