#include "crash/smtp_session.h"

#include <vector>

#include "crash/mime.h"

namespace kestrin::crash {
namespace {

struct Reply {
  int code = 0;
  std::vector<std::string> lines;  // the text after the code of every line
};

// Reads a reply, following continuation lines ("250-...") to the last one ("250 ...").
bool ReadReply(const SmtpChannel& channel, Reply& reply) {
  reply = Reply{};
  for (int count = 0; count < 1000; ++count) {
    std::string line;
    if (!channel.readLine(line)) return false;
    if (line.size() < 3) return false;
    int code = 0;
    for (std::size_t i = 0; i < 3; ++i) {
      if (line[i] < '0' || line[i] > '9') return false;
      code = code * 10 + (line[i] - '0');
    }
    reply.code = code;
    reply.lines.push_back(line.size() > 4 ? line.substr(4) : std::string());
    if (line.size() == 3 || line[3] != '-') return true;
  }
  return false;
}

std::string Describe(const std::string& step, const Reply& reply) {
  std::string text = step + " refused: " + std::to_string(reply.code);
  if (!reply.lines.empty()) text += " " + reply.lines.back();
  return text;
}

std::string Upper(std::string s) {
  for (char& c : s) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return s;
}

// True when the EHLO reply offers the mechanism ("AUTH PLAIN LOGIN" or "AUTH=LOGIN"), or,
// for "STARTTLS", the extension itself.
bool Offers(const Reply& ehlo, const std::string& mechanism) {
  for (const std::string& line : ehlo.lines) {
    if (mechanism == "STARTTLS") {
      if (Upper(line) == mechanism) return true;
      continue;
    }
    const std::string upper = " " + Upper(line) + " ";
    if (upper.compare(0, 6, " AUTH ") != 0 && upper.compare(0, 6, " AUTH=") != 0) continue;
    for (std::size_t at = 5; at < upper.size(); ++at) {
      if ((upper[at - 1] == ' ' || upper[at - 1] == '=') && upper.compare(at, mechanism.size(), mechanism) == 0 &&
          upper[at + mechanism.size()] == ' ') {
        return true;
      }
    }
  }
  return false;
}

}  // namespace

std::string DotStuff(const std::string& message) {
  std::string out;
  out.reserve(message.size() + 16);
  bool lineStart = true;
  for (const char c : message) {
    if (lineStart && c == '.') out += '.';
    out += c;
    lineStart = c == '\n';
  }
  if (!out.empty() && out.back() != '\n') out += "\r\n";
  return out + ".\r\n";
}

std::string RunSmtpSession(const SmtpChannel& channel, const SmtpJob& job) {
  Reply reply;
  // Sends a command and reads its reply; the command text is not echoed in errors
  // because AUTH commands carry the password.
  auto exchange = [&](const std::string& command) {
    return channel.send(command + "\r\n") && ReadReply(channel, reply);
  };
  if (!ReadReply(channel, reply)) return "no greeting from the server";
  if (reply.code != 220) return Describe("connection", reply);

  Reply ehlo;
  // EHLO, or HELO when the server refuses it (its reply then offers no extensions).
  auto greet = [&]() -> std::string {
    if (!exchange("EHLO " + job.heloName)) return "no reply to EHLO";
    ehlo = reply;
    if (reply.code != 250) {
      if (!exchange("HELO " + job.heloName)) return "no reply to HELO";
      if (reply.code != 250) return Describe("HELO", reply);
      ehlo = Reply{};
    }
    return std::string();
  };
  if (std::string error = greet(); !error.empty()) return error;

  bool encrypted = false;
  if (channel.startTls && Offers(ehlo, "STARTTLS")) {
    if (!exchange("STARTTLS")) return "no reply to STARTTLS";
    if (reply.code == 220) {
      // The connection is unusable after a failed handshake: no QUIT.
      if (!channel.startTls()) return "the TLS handshake with the SMTP server failed or its certificate is not trusted";
      encrypted = true;
      // What the server said before TLS is forgotten (it may have been forged).
      if (std::string error = greet(); !error.empty()) return error;
    }
  }

  const bool wantsAuth = !job.account.empty() && (Offers(ehlo, "PLAIN") || Offers(ehlo, "LOGIN"));
  if (wantsAuth && !encrypted && !job.allowPlainAuth) {
    exchange("QUIT");
    return "the SMTP server offers no STARTTLS, so the password was not sent (AllowPlainAuth is not set)";
  }

  if (!job.account.empty()) {
    if (Offers(ehlo, "PLAIN")) {
      if (!exchange("AUTH PLAIN " + EncodeBase64(std::string(1, '\0') + job.account + '\0' + job.password))) {
        return "no reply to AUTH";
      }
      if (reply.code != 235) return Describe("AUTH PLAIN", reply);
    } else if (Offers(ehlo, "LOGIN")) {
      if (!exchange("AUTH LOGIN")) return "no reply to AUTH";
      if (reply.code != 334) return Describe("AUTH LOGIN", reply);
      if (!exchange(EncodeBase64(job.account))) return "no reply to AUTH";
      if (reply.code != 334) return Describe("AUTH LOGIN account", reply);
      if (!exchange(EncodeBase64(job.password))) return "no reply to AUTH";
      if (reply.code != 235) return Describe("AUTH LOGIN password", reply);
    }
    // A server that offers no authentication is a relay that accepts this machine as it
    // is; the password is then not sent at all.
  }

  if (!exchange("MAIL FROM:<" + job.from + ">")) return "no reply to MAIL FROM";
  if (reply.code != 250) return Describe("MAIL FROM", reply);
  if (!exchange("RCPT TO:<" + job.to + ">")) return "no reply to RCPT TO";
  if (reply.code != 250 && reply.code != 251) return Describe("RCPT TO", reply);
  if (!exchange("DATA")) return "no reply to DATA";
  if (reply.code != 354) return Describe("DATA", reply);
  if (!channel.send(DotStuff(job.message)) || !ReadReply(channel, reply)) return "no reply to the message";
  if (reply.code != 250) return Describe("message", reply);
  exchange("QUIT");  // the mail is accepted; the reply to QUIT does not matter
  return std::string();
}

}  // namespace kestrin::crash
