#include "crash/mail_policy.h"

#include <cstddef>

namespace kestrin::crash {
namespace {

std::string Upper(std::string s) {
  for (char& c : s) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return s;
}

// "250-AUTH PLAIN LOGIN", "250 AUTH=LOGIN": the words after AUTH name the mechanisms.
bool LineOffersAuth(const std::string& upper) {
  if (upper.size() < 9 || upper.compare(0, 3, "250") != 0 || (upper[3] != '-' && upper[3] != ' ')) return false;
  return upper.compare(4, 4, "AUTH") == 0 && (upper[8] == ' ' || upper[8] == '=');
}

bool LineOffers(const std::string& line) {
  const std::string upper = Upper(line);
  if (!LineOffersAuth(upper)) return false;
  std::size_t at = 9;
  while (at < upper.size()) {
    const std::size_t end = upper.find(' ', at);
    const std::string word = upper.substr(at, end == std::string::npos ? std::string::npos : end - at);
    if (word == "PLAIN" || word == "LOGIN") return true;
    if (end == std::string::npos) break;
    at = end + 1;
  }
  return false;
}

// Calls `take` with each line of `text` (ended by LF or CR LF, the last one perhaps not);
// stops and returns true as soon as `take` does.
template <typename Take>
bool AnyLine(const std::string& text, Take take) {
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(at, end - at);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (take(line)) return true;
    at = end + 1;
  }
  return false;
}

// The commands the mail sends, by the words that name them; anything else the client sends
// is a line of the sign-in's own dialogue (AUTH LOGIN's user name and password).
const char* const kCommands[] = {"EHLO",    "HELO", "STARTTLS", "AUTH", "MAIL FROM",
                                 "RCPT TO", "DATA", "RSET",     "NOOP", "QUIT"};

}  // namespace

MailAttempt FirstMailAttempt(const MailSettings& settings) {
  return {settings.implicitTls ? MailTransport::ImplicitTls : MailTransport::StartTls, true};
}

std::optional<MailAttempt> AttemptWithoutStartTls(const MailSettings& settings, bool serverOffersAuth) {
  if (settings.implicitTls) return std::nullopt;
  if (settings.allowPlainAuth) return MailAttempt{MailTransport::Plain, true};
  if (!serverOffersAuth) return MailAttempt{MailTransport::Plain, false};
  return std::nullopt;
}

bool OffersPlainOrLoginAuth(const std::string& serverReplies) {
  return AnyLine(serverReplies, [](const std::string& line) { return LineOffers(line); });
}

bool OffersAnyAuth(const std::string& serverReplies) {
  return AnyLine(serverReplies, [](const std::string& line) { return LineOffersAuth(Upper(line)); });
}

void SmtpTrace::Sent(const std::string& line) {
  const std::string upper = Upper(line);
  // QUIT is how the client hangs up after the failure, not the step that failed.
  if (upper.compare(0, 4, "QUIT") == 0 && (upper.size() == 4 || upper[4] == '\r' || upper[4] == '\n')) return;
  for (const char* command : kCommands) {
    const std::string name = command;
    if (upper.compare(0, name.size(), name) == 0 &&
        (upper.size() == name.size() || upper[name.size()] == ' ' || upper[name.size()] == ':' ||
         upper[name.size()] == '\r' || upper[name.size()] == '\n')) {
      command_ = name;
      answered_ = false;
      inMessage_ = false;
      return;
    }
  }
  // A line of the sign-in's dialogue waits for a reply as its command did.
  if (command_ == "AUTH") answered_ = false;
}

void SmtpTrace::Received(const std::string& lines) {
  partial_ += lines;
  std::size_t end;
  while ((end = partial_.find('\n')) != std::string::npos) {
    std::string line = partial_.substr(0, end);
    partial_.erase(0, end + 1);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    lastReply_ = line;
    // "250-..." goes on; "250 ..." or a bare "250" ends the reply.
    if (line.size() > 3 && line[3] == '-') continue;
    lastCode_ = line.substr(0, 3);
    if (command_.empty()) greeted_ = true;
    answered_ = true;
    inMessage_ = false;
  }
}

void SmtpTrace::SentMessageBytes() {
  if (command_ == "DATA" && answered_ && lastCode_ == "354") {
    inMessage_ = true;
    answered_ = false;
  }
}

std::string SmtpTrace::Step() const {
  if (command_.empty()) return greeted_ ? "after the greeting" : "connecting and waiting for the greeting";
  if (inMessage_) return "sending the message and waiting for the server to accept it";
  if (command_ == "STARTTLS" && answered_ && lastCode_ == "220") return "the TLS handshake after STARTTLS";
  if (command_ == "DATA" && answered_ && lastCode_ == "354") return "sending the message";
  return (answered_ ? "after the reply to " : "waiting for the reply to ") + command_;
}

std::string MessageId(long long unixTime, const std::string& randomBytes, const std::string& sender) {
  static const char hex[] = "0123456789abcdef";
  std::string random;
  for (const char c : randomBytes) {
    const auto b = static_cast<unsigned char>(c);
    random += hex[b >> 4];
    random += hex[b & 15];
  }
  // Only what a dot-atom may hold, so that a sender's odd characters cannot break the header.
  const std::size_t at = sender.rfind('@');
  std::string domain;
  if (at != std::string::npos) {
    for (const char c : sender.substr(at + 1)) {
      const bool ok =
          (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.';
      if (ok) domain += c;
    }
  }
  while (!domain.empty() && domain.front() == '.') domain.erase(0, 1);
  while (!domain.empty() && domain.back() == '.') domain.pop_back();
  if (domain.empty()) domain = "localhost";
  return "<" + std::to_string(unixTime) + "." + random + ".kestrin@" + domain + ">";
}

}  // namespace kestrin::crash
