// The crash mail as an Internet message: a text body and file attachments in a
// multipart/mixed message, ready for SMTP's DATA command.
#pragma once
#include <string>
#include <vector>

namespace kestrin::crash {

struct Attachment {
  std::string fileName;
  std::string contentType;  // e.g. "text/plain; charset=windows-1252", "image/png"
  std::string bytes;
};

struct MailMessage {
  std::string from;
  std::string to;
  std::string subject;  // text in the Windows ANSI code page (Windows-1252)
  std::string body;     // plain ASCII text
  std::string date;     // RFC 5322 date, "Mon, 16 Dec 2024 22:30:01 -0300"
  std::string boundary; // unique per message; must not occur in the body
  std::vector<Attachment> attachments;
};

std::string EncodeBase64(const std::string& bytes);

// A header value: as it is when it is printable ASCII, else an encoded word
// (RFC 2047, "Q" encoding, charset windows-1252).
std::string EncodeHeaderText(const std::string& ansiText);

// The whole message, lines ended by CR LF, attachments in base64 lines of 76 characters.
std::string ComposeMail(const MailMessage& message);

}  // namespace kestrin::crash
