#include "core/settings.h"

namespace kestrin {
namespace {

bool IsTrimmed(char c) { return static_cast<unsigned char>(c) <= 0x20; }

}  // namespace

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
