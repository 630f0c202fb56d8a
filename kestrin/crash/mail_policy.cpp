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
bool LineOffers(const std::string& line) {
  const std::string upper = Upper(line);
  if (upper.size() < 9 || upper.compare(0, 3, "250") != 0 || (upper[3] != '-' && upper[3] != ' ')) return false;
  if (upper.compare(4, 4, "AUTH") != 0 || (upper[8] != ' ' && upper[8] != '=')) return false;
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
  std::size_t at = 0;
  while (at < serverReplies.size()) {
    std::size_t end = serverReplies.find('\n', at);
    if (end == std::string::npos) end = serverReplies.size();
    std::string line = serverReplies.substr(at, end - at);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (LineOffers(line)) return true;
    at = end + 1;
  }
  return false;
}

}  // namespace kestrin::crash
