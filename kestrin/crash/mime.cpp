/*
 * Builds a multipart message as one string. ComposeMail writes the headers, the text body and then
 * the attachments in their given order, passing the subject through EncodeHeaderText and the file
 * bytes through Base64Lines, which cuts EncodeBase64's output into lines. Other fields go in as
 * given, so the caller must supply them ready for a header.
 */
#include "crash/mime.h"

#include <cstdio>

namespace kestrin::crash {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::string Base64Lines(const std::string& bytes) {
  const std::string encoded = EncodeBase64(bytes);
  std::string lines;
  // 76 is a multiple of 4, so no group of four characters is split: 58 bytes give 80 characters, a
  // line of 76 and one of 4. Empty input gives no line.
  for (std::size_t at = 0; at < encoded.size(); at += 76) lines += encoded.substr(at, 76) + "\r\n";
  return lines;
}

}  // namespace

std::string EncodeBase64(const std::string& bytes) {
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  // Written as i + 2 < size because size - 2 would wrap around for inputs shorter than two bytes.
  for (; i + 2 < bytes.size(); i += 3) {
    const unsigned v = static_cast<unsigned>(static_cast<unsigned char>(bytes[i]) << 16 |
                                             static_cast<unsigned char>(bytes[i + 1]) << 8 |
                                             static_cast<unsigned char>(bytes[i + 2]));
    out += kAlphabet[v >> 18];
    out += kAlphabet[(v >> 12) & 63];
    out += kAlphabet[(v >> 6) & 63];
    out += kAlphabet[v & 63];
  }
  // One or two bytes are left over; the missing ones count as zero bits and '=' fills the group:
  // "M" gives "TQ==", "Ma" gives "TWE=".
  if (i < bytes.size()) {
    const bool two = i + 1 < bytes.size();
    const unsigned v = static_cast<unsigned>(static_cast<unsigned char>(bytes[i]) << 16 |
                                             (two ? static_cast<unsigned char>(bytes[i + 1]) << 8 : 0));
    out += kAlphabet[v >> 18];
    out += kAlphabet[(v >> 12) & 63];
    out += two ? kAlphabet[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

std::string EncodeHeaderText(const std::string& ansiText) {
  bool plain = true;
  // Bytes from 0x80 up fail one of the two tests whether char is signed or not. CR and LF fail
  // too, so a line break in the text is encoded and cannot start another header.
  for (const char c : ansiText) plain = plain && c >= 0x20 && c < 0x7F;
  if (plain) return ansiText;
  std::string word = "=?windows-1252?Q?";
  for (const char c : ansiText) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte == ' ') {
      word += '_';
    } else if ((byte >= '0' && byte <= '9') || (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z')) {
      word += c;
    } else {
      char hex[4];
      // The byte F3 becomes "=F3"; with the terminating NUL that fills the four characters.
      std::snprintf(hex, sizeof hex, "=%02X", byte);
      word += hex;
    }
  }
  return word + "?=";
}

std::string ComposeMail(const MailMessage& message) {
  const std::string dashes = "--" + message.boundary;
  std::string text;
  text += "From: <" + message.from + ">\r\n";
  text += "To: <" + message.to + ">\r\n";
  text += "Subject: " + EncodeHeaderText(message.subject) + "\r\n";
  text += "Date: " + message.date + "\r\n";
  text += "MIME-Version: 1.0\r\n";
  text += "Content-Type: multipart/mixed; boundary=\"" + message.boundary + "\"\r\n";
  text += "\r\n";
  text += "This is a message in MIME format.\r\n";
  text += dashes + "\r\n";
  text += "Content-Type: text/plain; charset=us-ascii\r\n";
  text += "Content-Transfer-Encoding: 7bit\r\n\r\n";
  text += message.body + "\r\n";
  for (const Attachment& file : message.attachments) {
    text += dashes + "\r\n";
    text += "Content-Type: " + file.contentType + "; name=\"" + file.fileName + "\"\r\n";
    text += "Content-Transfer-Encoding: base64\r\n";
    text += "Content-Disposition: attachment; filename=\"" + file.fileName + "\"\r\n\r\n";
    text += Base64Lines(file.bytes);
  }
  // The two dashes after the boundary mark the end of the last part.
  text += dashes + "--\r\n";
  return text;
}

}  // namespace kestrin::crash
