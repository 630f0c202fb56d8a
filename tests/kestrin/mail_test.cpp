// The crash mail: MIME composition, the SMTP dialogue against a scripted server, and the
// installation's mail settings.
#include <gtest/gtest.h>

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
                       }};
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

bool Mentions(const std::string& text, const std::string& secret) {
  return text.find(secret) != std::string::npos || text.find(EncodeBase64(secret)) != std::string::npos;
}

TEST(Smtp, AuthPlainWhenOffered) {
  ScriptedServer server({"220 sink ready\r\n", "250-sink\r\n250-AUTH LOGIN PLAIN\r\n250 8BITMIME\r\n",
                         "235 ok\r\n", "250 ok\r\n", "250 ok\r\n", "354 go\r\n", "250 queued\r\n", "221 bye\r\n"});
  EXPECT_EQ(RunSmtpSession(server.Channel(), Job()), "");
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
  EXPECT_EQ(RunSmtpSession(server.Channel(), Job()), "");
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
    const std::string error = RunSmtpSession(server.Channel(), Job());
    EXPECT_EQ(error, c.expected);
    EXPECT_FALSE(Mentions(error, "s3cr3t-Pa55"));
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

  const auto named = ParseMailSettings(
      "[CrashMail]\r\nRecipient=it@city.example\r\nServer=mail\r\nPort=2525\r\nAccount=kestrin\r\n"
      "Password=dpapi:00\r\n");
  ASSERT_TRUE(named);
  EXPECT_EQ(named->port, 2525);
  EXPECT_EQ(named->sender, "it@city.example");  // the account is no address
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
