// Sending the crash mail through libcurl, under the TLS policy of crash/mail_policy.h.
#pragma once
#include <string>

#include "crash/mail_settings.h"

namespace kestrin::crash {

// The longest a mail may take, its second attempt included; the reporter waits this long
// (and a little more) for it before a program ends.
inline constexpr long kMailSessionSeconds = 120;

// Sends the report file and the screenshot (left out when empty) to the recipient of the
// settings. Returns "" on success, else what failed; the password appears nowhere.
std::string SendCrashMail(const MailSettings& settings, const std::string& reportFile,
                          const std::string& screenshotPng);

}  // namespace kestrin::crash
