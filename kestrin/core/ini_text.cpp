#include "core/ini_text.h"

#include <cstddef>
#include <vector>

namespace kestrin {
namespace {

// One line of the file: its content and its own line ending ("\r\n", "\n" or none on the
// last line), so that untouched lines are put back exactly as they were.
struct Line {
  std::string content;
  std::string ending;
};

std::vector<Line> SplitLines(const std::string& text) {
  std::vector<Line> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t newline = text.find('\n', start);
    if (newline == std::string::npos) {
      lines.push_back({text.substr(start), ""});
      break;
    }
    std::size_t end = newline;
    if (end > start && text[end - 1] == '\r') --end;
    lines.push_back({text.substr(start, end - start), text.substr(end, newline + 1 - end)});
    start = newline + 1;
  }
  return lines;
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

std::string Trim(const std::string& s) {
  std::size_t first = 0;
  std::size_t last = s.size();
  while (first < last && IsBlank(s[first])) ++first;
  while (last > first && IsBlank(s[last - 1])) --last;
  return s.substr(first, last - first);
}

char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameName(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
  }
  return true;
}

// The section name of a header line ("[ name ]"), or nothing for other lines.
std::optional<std::string> SectionName(const std::string& content) {
  const std::string trimmed = Trim(content);
  if (trimmed.empty() || trimmed[0] != '[') return std::nullopt;
  const std::size_t close = trimmed.find(']');
  const std::size_t end = close == std::string::npos ? trimmed.size() : close;
  return Trim(trimmed.substr(1, end - 1));
}

// The key name of a line inside a section: the text before the first "=", or the whole
// line when it has none, as the private-profile functions take it.
std::string KeyName(const std::string& content) { return Trim(content.substr(0, content.find('='))); }

// Where a section's lines are: [header, end), end being the next header or the end.
struct SectionSpan {
  std::size_t header;
  std::size_t end;
};

std::optional<SectionSpan> FindSection(const std::vector<Line>& lines, const std::string& section) {
  const std::string wanted = Trim(section);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const auto name = SectionName(lines[i].content);
    if (!name || !SameName(*name, wanted)) continue;
    std::size_t end = i + 1;
    while (end < lines.size() && !SectionName(lines[end].content)) ++end;
    return SectionSpan{i, end};
  }
  return std::nullopt;
}

std::optional<std::size_t> FindKey(const std::vector<Line>& lines, SectionSpan span, const std::string& key) {
  const std::string wanted = Trim(key);
  for (std::size_t i = span.header + 1; i < span.end; ++i) {
    if (Trim(lines[i].content).empty()) continue;
    if (SameName(KeyName(lines[i].content), wanted)) return i;
  }
  return std::nullopt;
}

std::string Join(const std::vector<Line>& lines) {
  std::string text;
  for (const Line& line : lines) text += line.content + line.ending;
  return text;
}

}  // namespace

std::string SetIniValue(const std::string& text, const std::string& section, const std::string& key,
                        const std::string& value) {
  std::vector<Line> lines = SplitLines(text);
  const std::string keyLine = Trim(key) + "=" + value;
  const auto span = FindSection(lines, section);
  if (!span) {
    if (!lines.empty() && lines.back().ending.empty()) lines.back().ending = "\r\n";
    lines.push_back({"[" + Trim(section) + "]", "\r\n"});
    lines.push_back({keyLine, "\r\n"});
    return Join(lines);
  }
  if (const auto found = FindKey(lines, *span, key)) {
    Line& line = lines[*found];
    line.content = KeyName(line.content) + "=" + value;
    return Join(lines);
  }
  std::size_t after = span->header;
  for (std::size_t i = span->header + 1; i < span->end; ++i) {
    if (!Trim(lines[i].content).empty()) after = i;
  }
  if (lines[after].ending.empty()) lines[after].ending = "\r\n";
  lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(after + 1), Line{keyLine, "\r\n"});
  return Join(lines);
}

std::optional<std::string> GetIniValue(const std::string& text, const std::string& section, const std::string& key) {
  const std::vector<Line> lines = SplitLines(text);
  const auto span = FindSection(lines, section);
  if (!span) return std::nullopt;
  const auto found = FindKey(lines, *span, key);
  if (!found) return std::nullopt;
  const std::string& content = lines[*found].content;
  const std::size_t equals = content.find('=');
  if (equals == std::string::npos) return std::string();
  return Trim(content.substr(equals + 1));
}

}  // namespace kestrin
