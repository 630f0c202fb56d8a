/*
 * Turns a program folder and server address into the text of Config.cfg, and checks and converts
 * UTF-8 values for the Windows-1252 files. ValueProblem and Windows1252FromUtf8 walk a value with
 * the same decoder and the same character lookup, so what the first accepts the second converts
 * without loss; the check has to come first. ConfigFileText joins the lines of ConfigLines, which
 * takes the parent folder from ParentFolder. Nothing here touches a file or keeps state between
 * calls.
 */
#include "core/settings.h"

namespace kestrin {
namespace {

// Without the cast, a signed char from 0x80 up would be negative and count as a blank, so an
// accented letter at either end would be cut off.
bool IsTrimmed(char c) { return static_cast<unsigned char>(c) <= 0x20; }

// Windows-1252 at 0x80 to 0x9F; 0 where the code page has no character.
constexpr char32_t kHighHalf[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

// The byte for a character, or -1 when Windows-1252 has none.
int Windows1252Byte(char32_t c) {
  // In these two ranges the code page and Unicode share their numbers, so the code is the byte.
  // Zero returns here too and so cannot match an empty slot of the table below.
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<int>(c);
  for (int i = 0; i < 32; ++i) {
    // The index is the distance from 0x80: U+20AC at index 0 gives 0x80, U+0178 at index 31 gives
    // 0x9F.
    if (kHighHalf[i] == c) return 0x80 + i;
  }
  return -1;
}

// Decodes the character at `at` and moves past it; false for bytes that are not UTF-8
// (overlong forms, surrogates and values past U+10FFFF included).
bool NextCharacter(const std::string& text, std::size_t& at, char32_t& c) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char first = byte(at);
  int extra = 0;
  if (first < 0x80) {
    c = first;
  } else if (first >= 0xC2 && first <= 0xDF) {
    c = first & 0x1F, extra = 1;
  } else if (first >= 0xE0 && first <= 0xEF) {
    c = first & 0x0F, extra = 2;
  } else if (first >= 0xF0 && first <= 0xF4) {
    c = first & 0x07, extra = 3;
  } else {
    return false;
  }
  // The index of the character's last byte must lie inside the text, so a sequence cut short at
  // the end is refused before its missing bytes are read.
  if (at + static_cast<std::size_t>(extra) >= text.size()) return false;
  for (int i = 1; i <= extra; ++i) {
    const unsigned char next = byte(at + static_cast<std::size_t>(i));
    if ((next & 0xC0) != 0x80) return false;
    // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
    c = (c << 6) | (next & 0x3F);
  }
  // Two-byte overlong forms need no test here, since the lead bytes C0 and C1 were refused above.
  if ((extra == 2 && c < 0x800) || (extra == 3 && (c < 0x10000 || c > 0x10FFFF)) || (c >= 0xD800 && c <= 0xDFFF)) {
    return false;
  }
  at += static_cast<std::size_t>(extra) + 1;
  return true;
}

std::string CodeOf(char32_t c) {
  static const char digits[] = "0123456789ABCDEF";
  std::string hex;
  // Pads to four digits and grows beyond them when needed: 9 gives "U+0009", 0x1F600 gives
  // "U+1F600".
  for (char32_t rest = c; rest != 0 || hex.size() < 4; rest >>= 4) hex.insert(hex.begin(), digits[rest & 0xF]);
  return "U+" + hex;
}

}  // namespace

std::string ValueProblem(const std::string& utf8) {
  std::size_t at = 0;
  // The place counts characters from 1, not bytes: a quote after one two-byte letter is at place
  // 2.
  for (std::size_t place = 1; at < utf8.size(); ++place) {
    const std::string where = " na posi\xE7\xE3o " + std::to_string(place);
    char32_t c = 0;
    if (!NextCharacter(utf8, at, c)) return "bytes que n\xE3o s\xE3o UTF-8" + where;
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) return "um caractere de controle (" + CodeOf(c) + ")" + where;
    if (c == '"') return "aspas (\")" + where;
    if (Windows1252Byte(c) < 0) return "um caractere fora do Windows-1252 (" + CodeOf(c) + ")" + where;
  }
  return std::string();
}

std::string Windows1252FromUtf8(const std::string& utf8) {
  std::string text;
  std::size_t at = 0;
  char32_t c = 0;
  while (at < utf8.size() && NextCharacter(utf8, at, c)) {
    const int byte = Windows1252Byte(c);
    text += static_cast<char>(byte < 0 ? '?' : byte);
  }
  return text;
}

std::string TrimAddress(const std::string& text) {
  std::size_t first = 0;
  std::size_t last = text.size();
  while (first < last && IsTrimmed(text[first])) ++first;
  while (last > first && IsTrimmed(text[last - 1])) --last;
  return text.substr(first, last - first);
}

bool IsBlankAddress(const std::string& text) { return TrimAddress(text).empty(); }

std::string ParentFolder(const std::string& programFolder) {
  std::string folder = programFolder;
  // Dropped first, or the search below would find this backslash and return the folder itself
  // instead of its parent.
  if (!folder.empty() && folder.back() == '\\') folder.pop_back();
  const std::size_t slash = folder.rfind('\\');
  // A folder with no backslash left is the root of a drive ("C:"): it has no parent.
  if (slash == std::string::npos) return std::string();
  return folder.substr(0, slash);
}

std::vector<std::string> ConfigLines(const std::string& programFolder, const std::string& host) {
  return {
      "Host=" + host,
      "UseProxy=True",
      "Projeto=Tessaluna",
      "PastaAtualizacao=" + programFolder + "Atualizacao",
      "PastaAplicacao=" + ParentFolder(programFolder),
  };
}

std::string ConfigFileText(const std::string& programFolder, const std::string& host) {
  std::string text;
  for (const std::string& line : ConfigLines(programFolder, host)) {
    text += line;
    text += "\r\n";
  }
  return text;
}

}  // namespace kestrin
