// The crash mail: MIME composition, the SMTP dialogue against a scripted server, and the
// installation's mail settings.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <map>

#include "crash/mail_settings.h"
#include "crash/mime.h"
#include "crash/smtp_session.h"

namespace kestrin::crash {
namespace {

std::string DecodeBase64(const std::string& text) {
  static const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  unsigned value = 0;
  int bits = 0;
  for (const char c : text) {
    const auto at = alphabet.find(c);
    if (at == std::string::npos) continue;  // line breaks and padding
    value = (value << 6) | static_cast<unsigned>(at);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out += static_cast<char>((value >> bits) & 0xFF);
    }
  }
  return out;
}

TEST(Mime, Base64OfTheStandardVectors) {
  const std::map<std::string, std::string> vectors = {{"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},
                                                      {"foo", "Zm9v"},  {"foob", "Zm9vYg=="},  {"fooba", "Zm9vYmE="},
                                                      {"foobar", "Zm9vYmFy"}};
  for (const auto& [plain, encoded] : vectors) EXPECT_EQ(EncodeBase64(plain), encoded) << plain;
  const std::string binary("\x00\xFF\x80\x7F\r\n", 6);
  EXPECT_EQ(DecodeBase64(EncodeBase64(binary)), binary);
}

TEST(Mime, SubjectWithAccentsIsAnEncodedWord) {
  EXPECT_EQ(EncodeHeaderText("Relat\xF3rio de Erro"), "=?windows-1252?Q?Relat=F3rio_de_Erro?=");
  EXPECT_EQ(EncodeHeaderText("plain subject"), "plain subject");
  EXPECT_EQ(EncodeHeaderText("a=b?\xE9"), "=?windows-1252?Q?a=3Db=3F=E9?=");
}

TEST(Mime, MessageCarriesBodyAndAttachmentsIntact) {
  MailMessage m;
  m.from = "kestrin@city.example";
  m.to = "it@city.example";
  m.subject = "Relat\xF3rio de Erro";
  m.body = "please find the bug report attached";
  m.date = "Mon, 16 Dec 2024 22:30:01 +0000";
  m.boundary = "=_kestrin_0123";
  std::string report = "line one\r\n.line with a dot\r\n";
  std::string png("\x89PNG\r\n\x1a\n\0\0binary", 16);
  png += std::string(200, '\xAB');
  m.attachments = {{"bugreport.txt", "text/plain; charset=windows-1252", report}, {"screenshot.png", "image/png", png}};
  const std::string text = ComposeMail(m);

  EXPECT_EQ(text.find("From: <kestrin@city.example>\r\nTo: <it@city.example>\r\n"
                      "Subject: =?windows-1252?Q?Relat=F3rio_de_Erro?=\r\n"),
            0u);
  EXPECT_NE(text.find("Content-Type: multipart/mixed; boundary=\"=_kestrin_0123\"\r\n"), std::string::npos);
  EXPECT_NE(text.find("\r\n\r\nplease find the bug report attached\r\n--=_kestrin_0123\r\n"), std::string::npos);
  EXPECT_EQ(text.substr(text.size() - 22), "\r\n--=_kestrin_0123--\r\n");
  for (const auto& file : m.attachments) {
    const std::string head = "filename=\"" + file.fileName + "\"\r\n\r\n";
    const auto start = text.find(head);
    ASSERT_NE(start, std::string::npos) << file.fileName;
    const auto end = text.find("--=_kestrin_0123", start);
    const std::string encoded = text.substr(start + head.size(), end - start - head.size());
    EXPECT_EQ(DecodeBase64(encoded), file.bytes) << file.fileName;
    for (std::size_t at = 0, next; (next = encoded.find("\r\n", at)) != std::string::npos; at = next + 2) {
      EXPECT_LE(next - at, 76u) << "line too long in " << file.fileName;
    }
  }
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n') {
      ASSERT_EQ(text[i - 1], '\r') << "bare LF at " << i;
    }
    ASSERT_LT(static_cast<unsigned char>(text[i]), 0x80) << "8-bit byte at " << i;
  }
}

TEST(Smtp, DotStuffing) {
  EXPECT_EQ(DotStuff(".hidden\r\nx\r\n"), "..hidden\r\nx\r\n.\r\n");
  EXPECT_EQ(DotStuff("a\r\n.b"), "a\r\n..b\r\n.\r\n");
  EXPECT_EQ(DotStuff("a.b\r\n"), "a.b\r\n.\r\n");
}

// A scripted SMTP server: every piece the client sends takes the next reply, and the
// conversation is recorded.
class ScriptedServer {
 public:
  explicit ScriptedServer(std::deque<std::string> replies) : replies_(std::move(replies)) {
    pending_ = Next();  // the greeting
  }
  SmtpChannel Channel() {
    return SmtpChannel{[this](const std::string& bytes) {
                         sent.push_back(bytes);
                         pending_ += Next();
                         return true;
                       },
                       [this](std::string& line) {
                         const auto end = pending_.find("\r\n");
                         if (end == std::string::npos) return false;
                         line = pending_.substr(0, end);
                         pending_.erase(0, end + 2);
                         return true;
                       },
                       nullptr};
  }
  std::vector<std::string> sent;

 private:
  std::string Next() {
    if (replies_.empty()) return "";
    std::string r = replies_.front();
    replies_.pop_front();
    return r;
  }
  std::deque<std::string> replies_;
  std::string pending_;
};

SmtpJob Job() {
  SmtpJob job;
  job.heloName = "WS01";
  job.from = "kestrin@city.example";
  job.to = "it@city.example";
  job.account = "kestrin@city.example";
  job.password = "s3cr3t-Pa55";
  job.message = "Subject: x\r\n\r\n.dot\r\n";
  return job;
}

// For the plain connections of these scripts, which offer no STARTTLS.
SmtpJob PlainAuthJob() {
  SmtpJob job = Job();
  job.allowPlainAuth = true;
  return job;
}

bool Mentions(const std::string& text, const std::string& secret) {
  return text.find(secret) != std::string::npos || text.find(EncodeBase64(secret)) != std::string::npos;
}

TEST(Smtp, AuthPlainWhenOffered) {
  ScriptedServer server({"220 sink ready\r\n", "250-sink\r\n250-AUTH LOGIN PLAIN\r\n250 8BITMIME\r\n",
                         "235 ok\r\n", "250 ok\r\n", "250 ok\r\n", "354 go\r\n", "250 queued\r\n", "221 bye\r\n"});
  EXPECT_EQ(RunSmtpSession(server.Channel(), PlainAuthJob()), "");
  ASSERT_EQ(server.sent.size(), 7u);
  EXPECT_EQ(server.sent[0], "EHLO WS01\r\n");
  EXPECT_EQ(server.sent[1], "AUTH PLAIN " + EncodeBase64(std::string("\0kestrin@city.example\0s3cr3t-Pa55", 33)) + "\r\n");
  EXPECT_EQ(server.sent[2], "MAIL FROM:<kestrin@city.example>\r\n");
  EXPECT_EQ(server.sent[3], "RCPT TO:<it@city.example>\r\n");
  EXPECT_EQ(server.sent[4], "DATA\r\n");
  EXPECT_EQ(server.sent[5], "Subject: x\r\n\r\n..dot\r\n.\r\n");
  EXPECT_EQ(server.sent[6], "QUIT\r\n");
}

TEST(Smtp, AuthLoginWhenOnlyLoginIsOffered) {
  ScriptedServer server({"220 ready\r\n", "250-sink\r\n250 AUTH=LOGIN\r\n", "334 VXNlcm5hbWU6\r\n",
                         "334 UGFzc3dvcmQ6\r\n", "235 ok\r\n", "250 ok\r\n", "250 ok\r\n", "354 go\r\n",
                         "250 queued\r\n", "221 bye\r\n"});
  EXPECT_EQ(RunSmtpSession(server.Channel(), PlainAuthJob()), "");
  ASSERT_GE(server.sent.size(), 4u);
  EXPECT_EQ(server.sent[1], "AUTH LOGIN\r\n");
  EXPECT_EQ(server.sent[2], EncodeBase64("kestrin@city.example") + "\r\n");
  EXPECT_EQ(server.sent[3], EncodeBase64("s3cr3t-Pa55") + "\r\n");
}

TEST(Smtp, PasswordIsNotSentToAServerThatAsksForNone) {
  ScriptedServer server({"220 ready\r\n", "500 what\r\n", "250 hello\r\n", "250 ok\r\n", "250 ok\r\n",
                         "354 go\r\n", "250 queued\r\n", "221 bye\r\n"});
  EXPECT_EQ(RunSmtpSession(server.Channel(), Job()), "");
  ASSERT_GE(server.sent.size(), 3u);
  EXPECT_EQ(server.sent[1], "HELO WS01\r\n");  // EHLO refused
  EXPECT_EQ(server.sent[2], "MAIL FROM:<kestrin@city.example>\r\n");
  for (const std::string& piece : server.sent) EXPECT_FALSE(Mentions(piece, "s3cr3t-Pa55")) << piece;
}

TEST(Smtp, FailuresSayWhatWasRefusedButNeverThePassword) {
  const struct {
    std::deque<std::string> replies;
    const char* expected;
  } cases[] = {
      {{}, "no greeting from the server"},
      {{"554 go away\r\n"}, "connection refused: 554 go away"},
      {{"220 ready\r\n", "250 AUTH PLAIN\r\n", "535 5.7.8 bad credentials\r\n"},
       "AUTH PLAIN refused: 535 5.7.8 bad credentials"},
      {{"220 ready\r\n", "250 sink\r\n", "250 ok\r\n", "550 no such user\r\n"}, "RCPT TO refused: 550 no such user"},
      {{"220 ready\r\n", "250 sink\r\n", "250 ok\r\n", "250 ok\r\n", "354 go\r\n", "452 full\r\n"},
       "message refused: 452 full"},
      {{"220 ready\r\n", "250 sink\r\n", "250 ok\r\n"}, "no reply to RCPT TO"},
  };
  for (const auto& c : cases) {
    ScriptedServer server(c.replies);
    const std::string error = RunSmtpSession(server.Channel(), PlainAuthJob());
    EXPECT_EQ(error, c.expected);
    EXPECT_FALSE(Mentions(error, "s3cr3t-Pa55"));
  }
}

// A scripted server that offers STARTTLS, and a TLS seam that records when the handshake
// ran: the client's pieces sent after it are the ones the TLS layer would encrypt.
class TlsScript {
 public:
  TlsScript(std::deque<std::string> replies, bool handshakeWorks) : server(std::move(replies)), works_(handshakeWorks) {}
  SmtpChannel Channel() {
    SmtpChannel channel = server.Channel();
    channel.startTls = [this] {
      ++handshakes;
      tlsFrom = server.sent.size();
      return works_;
    };
    return channel;
  }
  // The pieces sent before TLS started (all of them when it never did).
  std::vector<std::string> Plain() const {
    return {server.sent.begin(), server.sent.begin() + static_cast<std::ptrdiff_t>(std::min(tlsFrom, server.sent.size()))};
  }
  ScriptedServer server;
  int handshakes = 0;
  std::size_t tlsFrom = SIZE_MAX;

 private:
  bool works_;
};

bool SentAny(const std::vector<std::string>& pieces, const std::string& prefix) {
  for (const std::string& piece : pieces) {
    if (piece.compare(0, prefix.size(), prefix) == 0) return true;
  }
  return false;
}

TEST(SmtpTls, StartTlsRunsBeforeAuthAndTheDialogueStartsAgainInside) {
  TlsScript script({"220 ready\r\n", "250-sink\r\n250-STARTTLS\r\n250 8BITMIME\r\n", "220 go ahead\r\n",
                    "250-sink\r\n250 AUTH PLAIN LOGIN\r\n", "235 ok\r\n", "250 ok\r\n", "250 ok\r\n",
                    "354 go\r\n", "250 queued\r\n", "221 bye\r\n"},
                   true);
  EXPECT_EQ(RunSmtpSession(script.Channel(), Job()), "");
  EXPECT_EQ(script.handshakes, 1);
  const auto& sent = script.server.sent;
  ASSERT_EQ(sent.size(), 9u);
  EXPECT_EQ(sent[0], "EHLO WS01\r\n");
  EXPECT_EQ(sent[1], "STARTTLS\r\n");
  EXPECT_EQ(script.tlsFrom, 2u);
  EXPECT_EQ(sent[2], "EHLO WS01\r\n");  // the extensions offered in the clear are not trusted
  EXPECT_EQ(sent[3].compare(0, 11, "AUTH PLAIN "), 0) << sent[3];
  EXPECT_EQ(sent[7], "Subject: x\r\n\r\n..dot\r\n.\r\n");
  for (const std::string& piece : script.Plain()) EXPECT_FALSE(Mentions(piece, "s3cr3t-Pa55")) << piece;
}

TEST(SmtpTls, AuthOfferedOnlyBeforeTlsIsNotUsedAfterIt) {
  // Inside TLS the server no longer offers AUTH: it is a relay for this machine, and the
  // password goes nowhere.
  TlsScript script({"220 ready\r\n", "250-sink\r\n250-STARTTLS\r\n250 AUTH PLAIN\r\n", "220 go ahead\r\n",
                    "250 sink\r\n", "250 ok\r\n", "250 ok\r\n", "354 go\r\n", "250 queued\r\n", "221 bye\r\n"},
                   true);
  EXPECT_EQ(RunSmtpSession(script.Channel(), Job()), "");
  EXPECT_FALSE(SentAny(script.server.sent, "AUTH"));
  EXPECT_TRUE(SentAny(script.server.sent, "DATA"));
}

TEST(SmtpTls, WithoutTlsThePasswordAndTheMailStayHome) {
  // No STARTTLS offered, STARTTLS refused, or a build without TLS: the server wants AUTH,
  // the client says QUIT and nothing else.
  const struct {
    const char* name;
    std::deque<std::string> replies;
    bool tlsSeam;
  } cases[] = {
      {"not offered", {"220 ready\r\n", "250-sink\r\n250 AUTH PLAIN LOGIN\r\n", "221 bye\r\n"}, true},
      {"refused",
       {"220 ready\r\n", "250-sink\r\n250-STARTTLS\r\n250 AUTH=LOGIN\r\n", "454 TLS not available\r\n",
        "221 bye\r\n"},
       true},
      {"no TLS in this build", {"220 ready\r\n", "250-sink\r\n250-STARTTLS\r\n250 AUTH LOGIN\r\n", "221 bye\r\n"},
       false},
  };
  for (const auto& c : cases) {
    TlsScript script(c.replies, true);
    SmtpChannel channel = script.Channel();
    if (!c.tlsSeam) channel.startTls = nullptr;
    const std::string error = RunSmtpSession(channel, Job());
    EXPECT_NE(error.find("offers no STARTTLS, so the password was not sent"), std::string::npos) << c.name << ": " << error;
    EXPECT_EQ(script.handshakes, 0) << c.name;
    EXPECT_FALSE(SentAny(script.server.sent, "AUTH")) << c.name;
    EXPECT_FALSE(SentAny(script.server.sent, "MAIL FROM")) << c.name;
    EXPECT_EQ(script.server.sent.back(), "QUIT\r\n") << c.name;
    for (const std::string& piece : script.server.sent) EXPECT_FALSE(Mentions(piece, "s3cr3t-Pa55")) << c.name;
  }
}

TEST(SmtpTls, AllowPlainAuthSignsInWithoutTls) {
  TlsScript script({"220 ready\r\n", "250-sink\r\n250 AUTH PLAIN\r\n", "235 ok\r\n", "250 ok\r\n", "250 ok\r\n",
                    "354 go\r\n", "250 queued\r\n", "221 bye\r\n"},
                   true);
  SmtpJob job = Job();
  job.allowPlainAuth = true;
  EXPECT_EQ(RunSmtpSession(script.Channel(), job), "");
  EXPECT_EQ(script.handshakes, 0);
  EXPECT_TRUE(SentAny(script.server.sent, "AUTH PLAIN "));
  EXPECT_TRUE(SentAny(script.server.sent, "DATA"));
}

TEST(SmtpTls, AllowPlainAuthStillPrefersTls) {
  TlsScript script({"220 ready\r\n", "250-sink\r\n250-STARTTLS\r\n250 AUTH PLAIN\r\n", "220 go ahead\r\n",
                    "250-sink\r\n250 AUTH PLAIN\r\n", "235 ok\r\n", "250 ok\r\n", "250 ok\r\n", "354 go\r\n",
                    "250 queued\r\n", "221 bye\r\n"},
                   true);
  SmtpJob job = Job();
  job.allowPlainAuth = true;
  EXPECT_EQ(RunSmtpSession(script.Channel(), job), "");
  EXPECT_EQ(script.tlsFrom, 2u);
  for (const std::string& piece : script.Plain()) EXPECT_FALSE(Mentions(piece, "s3cr3t-Pa55")) << piece;
}

TEST(SmtpTls, FailedHandshakeSendsNothingMore) {
  for (const bool allowPlain : {false, true}) {
    TlsScript script({"220 ready\r\n", "250-sink\r\n250-STARTTLS\r\n250 AUTH PLAIN\r\n", "220 go ahead\r\n",
                      "250 ok\r\n", "250 ok\r\n", "250 ok\r\n"},
                     false);
    SmtpJob job = Job();
    job.allowPlainAuth = allowPlain;
    const std::string error = RunSmtpSession(script.Channel(), job);
    EXPECT_EQ(error, "the TLS handshake with the SMTP server failed or its certificate is not trusted");
    EXPECT_EQ(script.handshakes, 1);
    // Nothing after STARTTLS: not a plain fallback, not even QUIT on the broken connection.
    EXPECT_EQ(script.server.sent, (std::vector<std::string>{"EHLO WS01\r\n", "STARTTLS\r\n"})) << allowPlain;
  }
}

TEST(MailSettings, CompleteSettingsAndTheirDefaults) {
  const auto s = ParseMailSettings(
      "[CrashMail]\r\nRecipient=it@city.example\r\nServer=127.0.0.9\r\nAccount=kestrin@city.example\r\n"
      "Password=dpapi:01ab\r\n");
  ASSERT_TRUE(s);
  EXPECT_EQ(s->recipient, "it@city.example");
  EXPECT_EQ(s->server, "127.0.0.9");
  EXPECT_EQ(s->port, 25);
  EXPECT_EQ(s->sender, "kestrin@city.example");
  EXPECT_EQ(s->protectedPassword, std::string("\x01\xAB"));
  EXPECT_FALSE(s->allowPlainAuth);

  const auto named = ParseMailSettings(
      "[CrashMail]\r\nRecipient=it@city.example\r\nServer=mail\r\nPort=2525\r\nAccount=kestrin\r\n"
      "Password=dpapi:00\r\n");
  ASSERT_TRUE(named);
  EXPECT_EQ(named->port, 2525);
  EXPECT_EQ(named->sender, "it@city.example");  // the account is no address
}

TEST(MailSettings, PlainAuthOnlyWhenExplicitlyAllowed) {
  const std::string base = "[CrashMail]\r\nRecipient=a@b\r\nServer=s\r\nAccount=k\r\nPassword=dpapi:00\r\n";
  const std::map<std::string, bool> values = {{"1", true}, {"0", false}, {"", false}, {"yes", false}, {"11", false}};
  for (const auto& [value, allowed] : values) {
    const auto s = ParseMailSettings(base + "AllowPlainAuth=" + value + "\r\n");
    ASSERT_TRUE(s) << value;
    EXPECT_EQ(s->allowPlainAuth, allowed) << "AllowPlainAuth=" << value;
  }
  const auto elsewhere = ParseMailSettings(base + "[Other]\r\nAllowPlainAuth=1\r\n");
  ASSERT_TRUE(elsewhere);
  EXPECT_FALSE(elsewhere->allowPlainAuth);
}

TEST(MailSettings, IncompleteOrUnprotectedSettingsSendNothing) {
  const std::string full[] = {"Recipient=it@city.example", "Server=127.0.0.9", "Account=k@city.example",
                              "Password=dpapi:01ab"};
  for (std::size_t skip = 0; skip < 4; ++skip) {
    std::string text = "[CrashMail]\r\n";
    for (std::size_t i = 0; i < 4; ++i) {
      if (i != skip) text += full[i] + "\r\n";
    }
    EXPECT_FALSE(ParseMailSettings(text)) << "without " << full[skip];
  }
  const std::string base = "[CrashMail]\r\nRecipient=a@b\r\nServer=s\r\nAccount=k\r\n";
  EXPECT_FALSE(ParseMailSettings(base + "Password=plain-text\r\n"));
  EXPECT_FALSE(ParseMailSettings(base + "Password=dpapi:0G\r\n"));
  EXPECT_FALSE(ParseMailSettings(base + "Password=dpapi:\r\n"));
  for (const char* port : {"0", "65536", "25x", "-1"}) {
    EXPECT_FALSE(ParseMailSettings(base + "Password=dpapi:00\r\nPort=" + port + "\r\n")) << port;
  }
  EXPECT_FALSE(ParseMailSettings(""));
}

TEST(MailSettings, HexRoundTrip) {
  const std::string bytes("\x00\x01\x7F\x80\xFF", 5);
  EXPECT_EQ(HexEncode(bytes), "00017F80FF");
  EXPECT_EQ(HexDecode("00017f80FF"), bytes);
  EXPECT_FALSE(HexDecode("123"));
}

}  // namespace
}  // namespace kestrin::crash
