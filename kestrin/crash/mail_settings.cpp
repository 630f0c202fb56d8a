/*
 * Turns INI text into one settings object, and converts between raw bytes and hexadecimal text.
 * Parsing yields a complete object or nothing: a bad port, a password that lacks the prefix or
 * does not decode, or a missing recipient, server or account ends it. The password stays protected
 * here; SendCrashMail unprotects it.
 */
#include "crash/mail_settings.h"

#include "core/ini_text.h"

namespace kestrin::crash {
namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::string HexEncode(const std::string& bytes) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string text;
  text.reserve(bytes.size() * 2);
  for (const char c : bytes) {
    // Where char is signed, a byte such as F3 is negative and would index before kDigits without
    // this cast.
    const auto byte = static_cast<unsigned char>(c);
    text += kDigits[byte >> 4];
    text += kDigits[byte & 15];
  }
  return text;
}

std::optional<std::string> HexDecode(const std::string& text) {
  if (text.size() % 2 != 0) return std::nullopt;
  std::string bytes;
  bytes.reserve(text.size() / 2);
  for (std::size_t i = 0; i < text.size(); i += 2) {
    const int high = HexDigit(text[i]);
    const int low = HexDigit(text[i + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    bytes += static_cast<char>(high << 4 | low);
  }
  return bytes;
}

std::optional<MailSettings> ParseMailSettings(const std::string& iniText) {
  auto value = [&iniText](const char* key) { return GetIniValue(iniText, kMailSection, key).value_or(""); };
  MailSettings settings;
  settings.recipient = value("Recipient");
  settings.server = value("Server");
  settings.account = value("Account");
  settings.sender = value("Sender");
  settings.allowPlainAuth = value("AllowPlainAuth") == "1";
  settings.implicitTls = value("ImplicitTls") == "1";
  // Set before Port is read, so that an explicit Port still wins over 465.
  if (settings.implicitTls) settings.port = kSmtpsPort;
  const std::string port = value("Port");
  if (!port.empty()) {
    unsigned long number = 0;
    for (const char c : port) {
      // The range test comes before the multiplication, so number stays at or below 655359 and
      // cannot overflow however many digits follow; 65536 passes the loop and is turned down after
      // it.
      if (c < '0' || c > '9' || number > 65535) return std::nullopt;
      number = number * 10 + static_cast<unsigned long>(c - '0');
    }
    if (number == 0 || number > 65535) return std::nullopt;
    settings.port = static_cast<std::uint16_t>(number);
  }
  const std::string password = value("Password");
  const std::string prefix = kProtectedPrefix;
  // A password shorter than the prefix compares unequal too, so the substr below starts within the
  // text.
  if (password.compare(0, prefix.size(), prefix) != 0) return std::nullopt;
  const auto blob = HexDecode(password.substr(prefix.size()));
  if (!blob || blob->empty()) return std::nullopt;
  settings.protectedPassword = *blob;
  if (settings.recipient.empty() || settings.server.empty() || settings.account.empty()) return std::nullopt;
  if (settings.sender.empty()) {
    settings.sender = settings.account.find('@') != std::string::npos ? settings.account : settings.recipient;
  }
  return settings;
}

}  // namespace kestrin::crash
