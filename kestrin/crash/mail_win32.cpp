#include "crash/mail_win32.h"

// winsock2.h must come before windows.h.
#include <winsock2.h>
#include <windows.h>
#include <wincrypt.h>
// RtlGenRandom (advapi32), for the random part of the Message-ID.
#include <ntsecapi.h>

#include <curl/curl.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <vector>

#include "crash/mail_policy.h"
#include "crash/protect_win32.h"
#include "crash/report_file.h"

namespace kestrin::crash {
namespace {

// The limits of one session (docs/kestrin.md). A slow server that answers each step within
// a few seconds must get the mail; one that stops answering must not hold the report for
// long. libcurl counts the whole connection set-up as "connecting": TCP, TLS, the greeting,
// EHLO, STARTTLS and the sign-in.
constexpr long kConnectSeconds = 60;
constexpr long kReplySeconds = 30;  // each reply of the server
constexpr long kStallSeconds = 30;  // the message's transfer moving no byte
// "Relatório de Erro" as an encoded word: the subject is fixed, so it is written encoded.
constexpr char kSubject[] = "=?windows-1252?Q?Relat=F3rio_de_Erro?=";
constexpr char kBody[] = "please find the bug report attached";
constexpr char kHandshakeFailed[] = "the TLS handshake with the SMTP server failed or its certificate is not trusted";

std::string MailDate() {
  SYSTEMTIME t;
  GetLocalTime(&t);
  TIME_ZONE_INFORMATION zone;
  const DWORD kind = GetTimeZoneInformation(&zone);
  long bias = zone.Bias + (kind == TIME_ZONE_ID_DAYLIGHT ? zone.DaylightBias : 0);
  const long offset = -bias;  // minutes east of UTC
  static const char* const days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  char text[64];
  std::snprintf(text, sizeof text, "%s, %d %s %04d %02d:%02d:%02d %c%02ld%02ld", days[t.wDayOfWeek % 7], t.wDay,
                months[(t.wMonth + 11) % 12], t.wYear, t.wHour, t.wMinute, t.wSecond, offset < 0 ? '-' : '+',
                (offset < 0 ? -offset : offset) / 60, (offset < 0 ? -offset : offset) % 60);
  return text;
}

std::string MachineName() {
  char name[MAX_COMPUTERNAME_LENGTH + 1] = "";
  DWORD size = sizeof name;
  if (!GetComputerNameA(name, &size) || size == 0) return "kestrin";
  std::string result(name, size);
  for (char& c : result) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
    if (!ok) c = '-';
  }
  return result;
}

// The roots this Windows account trusts, as PEM, for libcurl's own chain check. SChannel's
// automatic check cannot be relied on (Wine's, for one, accepts any authority), so libcurl
// is given these roots and checks the chain and the server's name itself, with the system's
// chain engine. An empty result makes every TLS connection fail, never pass.
std::string TrustedRootsPem() {
  std::string pem;
  const HCERTSTORE store = CertOpenSystemStoreA(0, "ROOT");
  if (store == nullptr) return pem;
  for (PCCERT_CONTEXT c = CertEnumCertificatesInStore(store, nullptr); c != nullptr;
       c = CertEnumCertificatesInStore(store, c)) {
    DWORD size = 0;
    if (!CryptBinaryToStringA(c->pbCertEncoded, c->cbCertEncoded, CRYPT_STRING_BASE64HEADER, nullptr, &size)) {
      continue;
    }
    std::string text(size, '\0');
    if (CryptBinaryToStringA(c->pbCertEncoded, c->cbCertEncoded, CRYPT_STRING_BASE64HEADER, &text[0], &size)) {
      text.resize(size);
      pem += text;
    }
  }
  CertCloseStore(store, 0);
  return pem;
}

struct CurlDeleter {
  void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
  void operator()(curl_mime* mime) const { curl_mime_free(mime); }
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
template <typename T>
using CurlPtr = std::unique_ptr<T, CurlDeleter>;

// Appends a line to a list that stays owned; false when memory ran out.
bool Append(CurlPtr<curl_slist>& list, const std::string& line) {
  curl_slist* const longer = curl_slist_append(list.get(), line.c_str());
  if (longer == nullptr) return false;
  static_cast<void>(list.release());  // the same list, or the first node of a new one
  list.reset(longer);
  return true;
}

struct Outcome {
  CURLcode code = CURLE_OK;
  std::string detail;   // libcurl's own words
  std::string replies;  // everything the server said
  SmtpTrace trace;      // where the session stood when it ended
};

// Collects the server's replies and follows the session; of what the client sends only the
// command's name is kept (the sign-in's lines carry the password).
int FollowSession(CURL*, curl_infotype type, char* data, size_t size, void* outcome) {
  auto& o = *static_cast<Outcome*>(outcome);
  if (type == CURLINFO_HEADER_IN) {
    o.replies.append(data, size);
    o.trace.Received(std::string(data, size));
  } else if (type == CURLINFO_HEADER_OUT) {
    o.trace.Sent(std::string(data, size));
  } else if (type == CURLINFO_DATA_OUT) {
    o.trace.SentMessageBytes();
  }
  return 0;
}

std::string NewMessageId(const std::string& sender) {
  char random[8] = {};
  if (!RtlGenRandom(random, sizeof random)) {
    // Without the system's random numbers the id still differs between mails and machines.
    const unsigned long long mix = GetTickCount() ^ (static_cast<unsigned long long>(GetCurrentProcessId()) << 32);
    std::memcpy(random, &mix, sizeof random);
  }
  return MessageId(static_cast<long long>(std::time(nullptr)), std::string(random, sizeof random), sender);
}

struct Mail {
  const MailSettings& settings;
  const std::string& password;
  const std::string& reportFile;
  const std::string& screenshotPng;
  const std::string& roots;
};

std::string Url(const MailSettings& settings, MailTransport transport) {
  // An address with colons is an IPv6 address, which a URL puts in brackets.
  const bool v6 = settings.server.find(':') != std::string::npos;
  return std::string(transport == MailTransport::ImplicitTls ? "smtps://" : "smtp://") + (v6 ? "[" : "") +
         settings.server + (v6 ? "]" : "") + ":" + std::to_string(settings.port) + "/" + MachineName();
}

using Clock = std::chrono::steady_clock;

Outcome Send(const Mail& mail, const MailAttempt& attempt, Clock::time_point deadline) {
  Outcome outcome;
  CurlPtr<CURL> curl(curl_easy_init());
  if (!curl) {
    outcome.code = CURLE_FAILED_INIT;
    outcome.detail = curl_easy_strerror(outcome.code);
    return outcome;
  }
  CURL* const c = curl.get();
  char error[CURL_ERROR_SIZE] = "";
  const std::string url = Url(mail.settings, attempt.transport);
  const std::string from = "<" + mail.settings.sender + ">";
  const std::string to = "<" + mail.settings.recipient + ">";
  CurlPtr<curl_slist> recipients;
  CurlPtr<curl_slist> headers;
  CurlPtr<curl_slist> reportType;
  bool listed = Append(recipients, to) && Append(reportType, "Content-Type: text/plain; charset=windows-1252");
  for (const std::string& header :
       {"Date: " + MailDate(), "From: " + from, "To: " + to, std::string("Subject: ") + kSubject,
        "Message-ID: " + NewMessageId(mail.settings.sender)}) {
    listed = listed && Append(headers, header);
  }
  if (!listed) {
    outcome.code = CURLE_OUT_OF_MEMORY;
    outcome.detail = curl_easy_strerror(outcome.code);
    return outcome;
  }

  // The body and the attachments; libcurl builds the multipart message and its base64.
  CurlPtr<curl_mime> message(curl_mime_init(c));
  curl_mimepart* part = curl_mime_addpart(message.get());
  curl_mime_data(part, kBody, CURL_ZERO_TERMINATED);
  curl_mime_type(part, "text/plain; charset=us-ascii");
  curl_mime_encoder(part, "7bit");
  part = curl_mime_addpart(message.get());
  curl_mime_data(part, mail.reportFile.data(), mail.reportFile.size());
  curl_mime_filename(part, kReportFileName);
  // As a header of its own: libcurl leaves a text/plain type out of mail parts, and the
  // report is not ASCII.
  curl_mime_headers(part, reportType.release(), 1);
  curl_mime_encoder(part, "base64");
  if (!mail.screenshotPng.empty()) {
    part = curl_mime_addpart(message.get());
    curl_mime_data(part, mail.screenshotPng.data(), mail.screenshotPng.size());
    curl_mime_filename(part, "screenshot.png");
    curl_mime_type(part, "image/png");
    curl_mime_encoder(part, "base64");
  }

  curl_blob roots = {const_cast<char*>(mail.roots.data()), mail.roots.size(), CURL_BLOB_NOCOPY};
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, error);
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
  curl_easy_setopt(c, CURLOPT_URL, url.c_str());
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  // The connection ends with this transfer, while the handle that made it still owns it:
  // libcurl then says QUIT over it. Left in its cache instead, it is closed later through
  // another handle, and over TLS no QUIT reached the server.
  curl_easy_setopt(c, CURLOPT_FORBID_REUSE, 1L);
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(left > 1 ? left : 1));
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, kConnectSeconds);
  curl_easy_setopt(c, CURLOPT_SERVER_RESPONSE_TIMEOUT, kReplySeconds);
  // A server that stops taking the message for this long is given up, as one that stops
  // answering is.
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, kStallSeconds);
  curl_easy_setopt(c, CURLOPT_USE_SSL,
                   static_cast<long>(attempt.transport == MailTransport::Plain ? CURLUSESSL_NONE : CURLUSESSL_ALL));
  curl_easy_setopt(c, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(c, CURLOPT_CAINFO_BLOB, &roots);
  // Revocation is not asked for: SChannel does not ask by default, and a crash report
  // should not wait for a revocation server.
  curl_easy_setopt(c, CURLOPT_SSL_OPTIONS, static_cast<long>(CURLSSLOPT_NO_REVOKE));
  if (attempt.signIn) {
    curl_easy_setopt(c, CURLOPT_USERNAME, mail.settings.account.c_str());
    curl_easy_setopt(c, CURLOPT_PASSWORD, mail.password.c_str());
  }
  curl_easy_setopt(c, CURLOPT_MAIL_FROM, from.c_str());
  curl_easy_setopt(c, CURLOPT_MAIL_RCPT, recipients.get());
  curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
  curl_easy_setopt(c, CURLOPT_MIMEPOST, message.get());
  curl_easy_setopt(c, CURLOPT_VERBOSE, 1L);
  curl_easy_setopt(c, CURLOPT_DEBUGFUNCTION, FollowSession);
  curl_easy_setopt(c, CURLOPT_DEBUGDATA, &outcome);

  outcome.code = curl_easy_perform(c);
  outcome.detail = error[0] != '\0' ? error : curl_easy_strerror(outcome.code);
  return outcome;
}

// Where the session stood and what the server said last, for a failure's message.
std::string Where(const Outcome& outcome) {
  std::string text = outcome.trace.Step();
  if (!outcome.trace.LastReply().empty()) text += "; the server said last \"" + outcome.trace.LastReply() + "\"";
  return text;
}

std::string Describe(const MailSettings& settings, const Outcome& outcome) {
  switch (outcome.code) {
    case CURLE_OK:
      return std::string();
    case CURLE_COULDNT_RESOLVE_HOST:
      return "the SMTP server " + settings.server + " was not found";
    case CURLE_COULDNT_CONNECT:
      return "no connection to " + settings.server + " port " + std::to_string(settings.port);
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
      return std::string(kHandshakeFailed) + " (" + outcome.detail + ")";
    case CURLE_LOGIN_DENIED:
      return "the SMTP server refused the sign-in (" + Where(outcome) + ")";
    case CURLE_OPERATION_TIMEDOUT:
      // libcurl's own words ("0 bytes received") count the message's bytes, not the replies.
      return "the SMTP server did not answer in time (" + Where(outcome) + ")";
    default:
      break;
  }
  if (outcome.trace.PastGreeting() && !OffersAnyAuth(outcome.replies)) {
    // A server that offers no sign-in takes mail only from where it trusts; refusing the
    // mail then is most likely that, not a fault of the report.
    return "the SMTP server offers no sign-in (no AUTH after EHLO) and did not take the mail from this "
           "workstation (" +
           Where(outcome) + ")";
  }
  return "the SMTP server did not take the mail (" + Where(outcome) + ")";
}

std::string SendWithPolicy(const Mail& mail) {
  // One cap for the whole mail, a second attempt included.
  const Clock::time_point deadline = Clock::now() + std::chrono::seconds(kMailSessionSeconds);
  const MailAttempt first = FirstMailAttempt(mail.settings);
  const Outcome tried = Send(mail, first, deadline);
  // No STARTTLS offered, STARTTLS refused, or EHLO refused (a server that only knows HELO
  // knows no STARTTLS either). A failed handshake is a different code and ends here.
  const bool noStartTls = first.transport == MailTransport::StartTls &&
                          (tried.code == CURLE_USE_SSL_FAILED || tried.code == CURLE_REMOTE_ACCESS_DENIED);
  if (!noStartTls) return Describe(mail.settings, tried);
  const auto second = AttemptWithoutStartTls(mail.settings, OffersPlainOrLoginAuth(tried.replies));
  if (!second) return "the SMTP server offers no STARTTLS, so the password was not sent (AllowPlainAuth is not set)";
  return Describe(mail.settings, Send(mail, *second, deadline));
}

}  // namespace

std::string SendCrashMail(const MailSettings& settings, const std::string& reportFile,
                          const std::string& screenshotPng) {
  auto password = UnprotectSecret(settings.protectedPassword);
  if (!password) return "the mail password could not be unprotected for this Windows account";
  // Once per process: the reporter mails at most once at a time, and the global state is
  // left for the process's end, as libcurl's cleanup must not run while another thread
  // might still use it.
  static const CURLcode ready = curl_global_init(CURL_GLOBAL_WIN32 | CURL_GLOBAL_SSL);
  std::string result;
  if (ready != CURLE_OK) {
    result = "the mail library could not start";
  } else {
    const std::string roots = TrustedRootsPem();
    result = SendWithPolicy(Mail{settings, *password, reportFile, screenshotPng, roots});
  }
  WipeSecret(*password);
  return result;
}

}  // namespace kestrin::crash
