/*
 * Derives the running program's folder and its name without extension from the full path Windows
 * reports; when that fails, the results are empty.
 */
#include "crash/program_win32.h"

#include <windows.h>

#include <vector>

namespace kestrin {

std::string ProgramPath() {
  // Paths longer than MAX_PATH are possible; the buffer grows until the name fits.
  std::vector<char> buffer(MAX_PATH);
  for (;;) {
    const DWORD n = GetModuleFileNameA(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (n == 0) return std::string();
    // A cut-off name returns the full buffer size, so only a smaller count proves that it fitted.
    if (n < buffer.size()) return std::string(buffer.data(), n);
    buffer.resize(buffer.size() * 2);
  }
}

std::string ProgramFolder() {
  const std::string path = ProgramPath();
  // The folder keeps its final backslash, so a file name can be appended directly.
  return path.substr(0, path.rfind('\\') + 1);
}

std::string ProgramName() {
  const std::string path = ProgramPath();
  std::string name = path.substr(path.rfind('\\') + 1);
  const std::size_t dot = name.rfind('.');
  if (dot != std::string::npos && dot > 0) name.erase(dot);
  return name;
}

}  // namespace kestrin
