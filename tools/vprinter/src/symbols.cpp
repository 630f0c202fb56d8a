/*
 * Checks the data of a symbol against the printer's rules and hands it to zint or qrencode, whose
 * output is copied into a ModuleMatrix of one byte per module. EncodeLinear picks the symbology
 * and normalises the data first, for instance by stripping start characters or shortening a UPC-A
 * number. Linear codes and PDF417 then share the Zint wrapper, while QR Codes go to qrencode.
 * Failures come back as text in the error field with no modules, so callers must test that field
 * before reading the matrix.
 */
#include "symbols.h"

#include <cerrno>
#include <cstring>
#include <memory>

#include <qrencode.h>
#include <zint.h>

namespace vprinter {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Empty data passes too, so emptiness has to be tested separately; EncodeLinear does so before it
// looks at the symbology.
bool AllDigits(const Bytes& data) {
  for (std::uint8_t c : data)
    if (c < '0' || c > '9') return false;
  return true;
}

// Lets unique_ptr release the zint symbol on each way out of the wrapper, including the error
// returns.
struct ZintDeleter {
  void operator()(zint_symbol* s) const { ZBarcode_Delete(s); }
};

// The meaning of the three options depends on the symbology. For PDF417 they are the error level,
// the columns and the rows, in that order; the linear codes keep the defaults.
ModuleMatrix Zint(int symbology, const Bytes& data, const std::string& name, int option1 = -1, int option2 = 0,
                  int option3 = 0) {
  ModuleMatrix out;
  out.name = name;
  std::unique_ptr<zint_symbol, ZintDeleter> s(ZBarcode_Create());
  if (!s) {
    out.error = "out of memory";
    return out;
  }
  s->symbology = symbology;
  // The bytes are encoded as they are, without being read as UTF-8.
  s->input_mode = DATA_MODE;
  s->option_1 = option1;
  s->option_2 = option2;
  s->option_3 = option3;
  const int rc = ZBarcode_Encode(s.get(), data.data(), static_cast<int>(data.size()));
  // zint also has warning codes, which lie below ZINT_ERROR. They come with a usable symbol, so
  // only real errors are turned away.
  if (rc >= ZINT_ERROR) {
    out.error = name + " rejects the data (" + s->errtxt + ")";
    return out;
  }
  out.width = s->width;
  out.rows = s->rows;
  out.modules.resize(std::size_t(out.width) * std::size_t(out.rows));
  // The encoded rows are bit-packed, least significant bit first.
  for (int r = 0; r < out.rows; ++r)
    for (int c = 0; c < out.width; ++c)
      out.modules[std::size_t(r) * std::size_t(out.width) + std::size_t(c)] =
          (s->encoded_data[r][c >> 3] >> (c & 7)) & 1;
  // This is zint's own idea of the readable text; CODE128, CODE93 and CODABAR replace it
  // afterwards.
  out.hri = reinterpret_cast<const char*>(s->text);
  return out;
}

ModuleMatrix Reject(const std::string& name, const std::string& why) {
  ModuleMatrix out;
  out.name = name;
  out.error = name + ": " + why;
  return out;
}

// Digits at even indexes weigh 3 and the others 1. For 01234567890 the sum is 20 * 3 + 25 = 85, so
// the check digit is 5. The last % 10 turns a result of 10 into 0. A twelfth digit is not read, so
// the full number may be passed.
int UpcCheckDigit(const Bytes& d11) {
  int sum = 0;
  for (std::size_t i = 0; i < 11; ++i) sum += (d11[i] - '0') * (i % 2 == 0 ? 3 : 1);
  return (10 - sum % 10) % 10;
}

// UPC-E from the 11 or 12 digits of a UPC-A number, by the zero-suppression rules; empty
// when the number has no UPC-E form.
Bytes UpcAToUpcE(const Bytes& d) {
  // Only number systems 0 and 1 have a short form.
  if (d[0] != '0' && d[0] != '1') return {};
  // m holds the five digits after the number system and p the next five. A check digit, if there
  // is one, is left out.
  const std::string m(d.begin() + 1, d.begin() + 6), p(d.begin() + 6, d.begin() + 11);
  std::string e;
  // The last digit of the short form tells a reader which zeros were removed. This case must be
  // tested first, since 12000 also satisfies the two tests below it. With m = 12000 and p = 00345
  // the result is 12, 345 and 0, that is 123450.
  if (m.substr(2) == "000" || m.substr(2) == "100" || m.substr(2) == "200") {
    if (p.substr(0, 2) != "00") return {};
    e = m.substr(0, 2) + p.substr(2, 3) + m[2];
  } else if (m.substr(3) == "00") {
    // Three digits of m remain: 12300 and 00045 become 123453.
    if (p.substr(0, 3) != "000") return {};
    e = m.substr(0, 3) + p.substr(3, 2) + "3";
  } else if (m[4] == '0') {
    // Four digits of m remain: 12340 and 00005 become 123454.
    if (p.substr(0, 4) != "0000") return {};
    e = m.substr(0, 4) + p[4] + "4";
  } else {
    // All of m is kept, so p may only be 5 to 9: a last digit of 0 to 4 already stands for one of
    // the cases above. 12345 and 00006 become 123456.
    if (p.substr(0, 4) != "0000" || p[4] < '5') return {};
    e = m + p[4];
  }
  Bytes out;
  out.push_back(d[0]);
  out.insert(out.end(), e.begin(), e.end());
  return out;
}

ModuleMatrix Code128(const Bytes& data) {
  const std::string name = "CODE128";
  if (data.size() < 2 || data[0] != '{' || (data[1] != 'A' && data[1] != 'B' && data[1] != 'C'))
    return Reject(name, "data must begin with {A, {B or {C");
  // The printer's code sets: bytes are characters of set A or B, or one value 0-99 each
  // in set C. zint chooses its own code sets, so the bars may differ from a printer's
  // while the decoded text is the same.
  Bytes text;
  // The check above guarantees that the data opens with a code set selection, so the first pass of
  // the loop replaces this value.
  char set = 'A';
  for (std::size_t i = 0; i < data.size(); ++i) {
    const std::uint8_t c = data[i];
    if (c == '{') {
      if (i + 1 >= data.size()) return Reject(name, "{ at the end of the data");
      const std::uint8_t f = data[++i];
      if (f == 'A' || f == 'B' || f == 'C') {
        set = static_cast<char>(f);
        continue;
      }
      // A doubled brace stands for one literal brace. Set C has no characters, so there it falls
      // through to the rejection.
      if (f == '{' && set != 'C') {
        text.push_back('{');
        continue;
      }
      if (f == 'S') return Reject(name, "code shift {S is not modelled");
      return Reject(name, std::string("function character {") + static_cast<char>(f) + " is not modelled");
    }
    if (set == 'C') {
      if (c > 99) return Reject(name, "byte " + std::to_string(c) + " is not a code set C value (0-99)");
      // Each value becomes exactly two digits, so 7 is written as 07 and the pairing of the digits
      // is kept.
      text.push_back(static_cast<std::uint8_t>('0' + c / 10));
      text.push_back(static_cast<std::uint8_t>('0' + c % 10));
    } else if (set == 'A') {
      if (c > 95) return Reject(name, "byte " + std::to_string(c) + " is outside code set A");
      text.push_back(c);
    } else {
      if (c < 32 || c > 127) return Reject(name, "byte " + std::to_string(c) + " is outside code set B");
      text.push_back(c);
    }
  }
  // Data made only of code set selections gets this far with nothing to encode.
  if (text.empty()) return Reject(name, "no data after the code set");
  ModuleMatrix out = Zint(BARCODE_CODE128, text, name);
  // The readable line is rebuilt from the decoded characters, leaving out control characters,
  // which have no glyph to print.
  if (out.error.empty()) {
    out.hri.clear();
    for (std::uint8_t c : text)
      if (c >= 32 && c < 127) out.hri.push_back(static_cast<char>(c));
  }
  return out;
}

}  // namespace

// The values 0 to 6 and 65 to 71 name the same seven symbologies; 72 and 73 exist only in the
// second range.
ModuleMatrix EncodeLinear(int m, const Bytes& data) {
  if (data.empty()) return Reject("bar code", "no data");
  switch (m) {
    case 0:
    case 65: {
      if (!AllDigits(data) || (data.size() != 11 && data.size() != 12)) return Reject("UPC-A", "needs 11 or 12 digits");
      // Without the check digit zint works it out; with it, the _CHK variant verifies the one
      // given. The EAN cases follow the same pattern.
      return Zint(data.size() == 11 ? BARCODE_UPCA : BARCODE_UPCA_CHK, data, "UPC-A");
    }
    case 1:
    case 66: {
      if (!AllDigits(data)) return Reject("UPC-E", "needs digits");
      if (data.size() == 6 || data.size() == 7) return Zint(BARCODE_UPCE, data, "UPC-E");
      if (data.size() == 8) return Zint(BARCODE_UPCE_CHK, data, "UPC-E");
      if (data.size() == 11 || data.size() == 12) {
        // The conversion drops the twelfth digit, so this is the last place where a wrong one can
        // be noticed.
        if (data.size() == 12 && data[11] - '0' != UpcCheckDigit(data))
          return Reject("UPC-E", "the UPC-A check digit is wrong");
        const Bytes e = UpcAToUpcE(data);
        if (e.empty()) return Reject("UPC-E", "this UPC-A number has no UPC-E form");
        return Zint(BARCODE_UPCE, e, "UPC-E");
      }
      return Reject("UPC-E", "needs 6, 7, 8, 11 or 12 digits");
    }
    case 2:
    case 67:
      if (!AllDigits(data) || (data.size() != 12 && data.size() != 13))
        return Reject("EAN-13", "needs 12 or 13 digits");
      return Zint(data.size() == 12 ? BARCODE_EANX : BARCODE_EANX_CHK, data, "EAN-13");
    case 3:
    case 68:
      if (!AllDigits(data) || (data.size() != 7 && data.size() != 8)) return Reject("EAN-8", "needs 7 or 8 digits");
      // zint has one symbology for the EAN family and tells EAN-8 from EAN-13 by the number of
      // digits.
      return Zint(data.size() == 7 ? BARCODE_EANX : BARCODE_EANX_CHK, data, "EAN-8");
    case 4:
    case 69: {
      Bytes d = data;
      // The printer adds the * start and stop characters when they are missing.
      if (d.size() >= 2 && d.front() == '*' && d.back() == '*') d = Bytes(d.begin() + 1, d.end() - 1);
      // The asterisk is not in this list: after the outer pair is stripped, one inside the data is
      // refused.
      for (std::uint8_t c : d) {
        const bool ok = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || c == ' ' || c == '$' || c == '%' ||
                        c == '+' || c == '-' || c == '.' || c == '/';
        if (!ok) return Reject("CODE39", "character " + std::to_string(c) + " is outside the symbology");
      }
      if (d.empty()) return Reject("CODE39", "no data between the start and stop characters");
      ModuleMatrix out = Zint(BARCODE_CODE39, d, "CODE39");
      out.twoWidths = true;
      return out;
    }
    case 5:
    case 70: {
      if (!AllDigits(data)) return Reject("ITF", "needs digits");
      Bytes d = data;
      if (d.size() % 2) d.pop_back();  // an odd count loses its last digit
      // A single digit passes the earlier tests and is gone after the odd digit is dropped.
      if (d.empty()) return Reject("ITF", "needs at least two digits");
      ModuleMatrix out = Zint(BARCODE_C25INTER, d, "ITF");
      out.twoWidths = true;
      return out;
    }
    case 6:
    case 71: {
      Bytes d = data;
      for (auto& c : d)
        if (c >= 'a' && c <= 'd') c = static_cast<std::uint8_t>(c - 'a' + 'A');
      auto isStartStop = [](std::uint8_t c) { return c >= 'A' && c <= 'D'; };
      if (d.size() < 2 || !isStartStop(d.front()) || !isStartStop(d.back()))
        return Reject("CODABAR", "needs start and stop characters A to D");
      ModuleMatrix out = Zint(BARCODE_CODABAR, d, "CODABAR");
      // The bars use the capital letters, but the readable text shows the letters as they were
      // sent.
      if (out.error.empty()) out.hri.assign(data.begin(), data.end());
      out.twoWidths = true;
      return out;
    }
    case 72: {
      for (std::uint8_t c : data)
        if (c > 127) return Reject("CODE93", "byte " + std::to_string(c) + " is outside the symbology");
      ModuleMatrix out = Zint(BARCODE_CODE93, data, "CODE93");
      if (out.error.empty()) {
        out.hri.clear();
        for (std::uint8_t c : data)
          if (c >= 32 && c < 127) out.hri.push_back(static_cast<char>(c));
      }
      return out;
    }
    case 73:
      return Code128(data);
    default:
      return Reject("bar code", "symbology m=" + std::to_string(m) + " is not supported by this printer");
  }
}

ModuleMatrix EncodeQr(const Bytes& data, int level) {
  ModuleMatrix out;
  out.name = "QR Code";
  if (data.empty()) {
    out.error = "QR Code: no data stored";
    return out;
  }
  const QRecLevel levels[4] = {QR_ECLEVEL_L, QR_ECLEVEL_M, QR_ECLEVEL_Q, QR_ECLEVEL_H};
  // A level outside 0 to 3 falls back to L.
  const QRecLevel qrLevel = levels[level < 0 || level > 3 ? 0 : level];
  QRcode* code = nullptr;
  // Cleared so that an ERANGE seen after a failure belongs to this call and not to an older one.
  errno = 0;
  if (std::memchr(data.data(), 0, data.size()) == nullptr) {
    // Without NUL bytes the encoder may use numeric and alphanumeric segments, as a
    // printer does; data with NUL bytes is encoded as bytes throughout.
    std::string text(data.begin(), data.end());
    // Version 0 lets the library take the smallest version that fits, and the final 1 keeps lower
    // case letters distinct. The call reads a C string, which is why data with NUL bytes takes the
    // other branch.
    code = QRcode_encodeString(text.c_str(), 0, qrLevel, QR_MODE_8, 1);
  } else {
    code = QRcode_encodeData(static_cast<int>(data.size()), data.data(), 0, qrLevel);
  }
  if (!code) {
    out.error =
        errno == ERANGE ? "QR Code: the data is too long for any version at this level" : "QR Code: the encoder failed";
    return out;
  }
  out.width = code->width;
  out.rows = code->width;
  out.version = code->version;
  out.modules.resize(std::size_t(code->width) * std::size_t(code->width));
  // qrencode keeps the colour in the lowest bit of each module; the higher bits describe the
  // module's role and must be masked off.
  for (std::size_t i = 0; i < out.modules.size(); ++i) out.modules[i] = code->data[i] & 1;
  QRcode_free(code);
  return out;
}

ModuleMatrix EncodePdf417(const Bytes& data, int columns, int rows, int level, bool truncated) {
  if (data.empty()) return Reject("PDF417", "no data stored");
  return Zint(truncated ? BARCODE_PDF417COMP : BARCODE_PDF417, data, "PDF417", level, columns, rows);
}

}  // namespace vprinter
