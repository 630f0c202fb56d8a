#include "velpra/commands/text_builders.h"

namespace velpra {
namespace {

// Only a to z are folded: the text's other bytes are Windows-1252 and stay as they are.
char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

struct AttributeCode {
  char on;  // 'A' or 'D'
  char letter;
};

// The command of a recognised code, false for a group that is not one. The size byte
// carries the double height and width across the codes of one text.
bool CodeCommand(AttributeCode code, uint8_t& size, Command3& command) {
  const bool on = code.on == 'A';
  if (!on && code.on != 'D') return false;
  const uint8_t flag = static_cast<uint8_t>(on ? 1 : 0);
  switch (code.letter) {
    case 'N':
      command = {0x1B, 0x45, flag};
      return true;  // ESC E: bold
    case 'S':
      command = {0x1B, 0x2D, flag};
      return true;  // ESC -: underline, one dot
    case 'C':
      command = {0x1B, 0x4D, flag};
      return true;  // ESC M: font B
    case 'I':
      command = {0x1D, 0x42, flag};
      return true;  // GS B: reverse
    case 'A':
    case 'L':
      // GS ! holds height and width together, so switching either off ends both.
      size = on ? static_cast<uint8_t>(size | (code.letter == 'A' ? 0x01 : 0x10)) : 0;
      command = {0x1D, 0x21, size};
      return true;
    default:
      return false;
  }
}

}  // namespace

std::vector<uint8_t> ExpandAttributeCodes(const char* text, size_t length) {
  std::vector<uint8_t> out;
  out.reserve(length);
  uint8_t size = 0;
  size_t i = 0;
  while (i < length) {
    Command3 command{};
    if (text[i] == '<' && length - i >= 4 && text[i + 3] == '>' &&
        CodeCommand({Upper(text[i + 1]), Upper(text[i + 2])}, size, command)) {
      out.insert(out.end(), command.begin(), command.end());
      i += 4;
      continue;
    }
    out.push_back(static_cast<uint8_t>(text[i]));
    ++i;
  }
  return out;
}

AttributeSwitches FormatSwitches(int fontB, int underline, int doubleWidth, int bold) {
  AttributeSwitches switches;
  if (fontB == 1) switches.items[switches.count++] = {{0x1B, 0x4D, 0x01}, {0x1B, 0x4D, 0x00}};
  if (underline == 1) switches.items[switches.count++] = {{0x1B, 0x2D, 0x01}, {0x1B, 0x2D, 0x00}};
  if (doubleWidth == 1) switches.items[switches.count++] = {{0x1D, 0x21, 0x10}, {0x1D, 0x21, 0x00}};
  if (bold == 1) switches.items[switches.count++] = {{0x1B, 0x45, 0x01}, {0x1B, 0x45, 0x00}};
  return switches;
}

}  // namespace velpra
