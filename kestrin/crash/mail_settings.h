// The installation's crash mail settings, kept beside the program in an INI file:
//   [CrashMail]
//   Recipient=it@city.example       where reports go
//   Server=mail.city.example        the SMTP server (a name or an address)
//   Port=25                         optional, 25 when missing (465 with ImplicitTls=1)
//   Account=kestrin@city.example    the account Kestrin signs in with
//   Sender=kestrin@city.example     optional: the From address, else Account when it is
//                                   an address, else Recipient
//   Password=dpapi:0100...          the password, protected by the Windows Data
//                                   Protection API, in hexadecimal
//   AllowPlainAuth=1                optional: sign in even when the server offers no
//                                   STARTTLS (the password then crosses the network
//                                   only base64-encoded); any other value or none: never
//   ImplicitTls=1                   optional: the server speaks TLS from the first byte
//                                   (SMTPS, usually port 465) instead of STARTTLS
// Mail is sent only when all four of recipient, server, account and password are there.
// A password not in the protected form is never used.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace kestrin::crash {

inline constexpr const char* kMailSettingsFileName = "kestrin-crashmail.ini";
inline constexpr const char* kMailSection = "CrashMail";
inline constexpr const char* kProtectedPrefix = "dpapi:";
inline constexpr std::uint16_t kSmtpPort = 25;
inline constexpr std::uint16_t kSmtpsPort = 465;

struct MailSettings {
  std::string recipient;
  std::string server;
  std::uint16_t port = kSmtpPort;
  std::string account;
  std::string sender;
  std::string protectedPassword;  // the protected bytes, not the password
  bool allowPlainAuth = false;
  bool implicitTls = false;
};

// The settings of an INI file's text, or nothing when mail is not configured completely.
std::optional<MailSettings> ParseMailSettings(const std::string& iniText);

std::string HexEncode(const std::string& bytes);
// Nothing when the text is not an even number of hexadecimal digits.
std::optional<std::string> HexDecode(const std::string& text);

}  // namespace kestrin::crash
