#include <windows.h>

#include "whole_file.h"

namespace vprinter {
namespace {

std::string SystemMessage(DWORD code) {
  char text[256];
  DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, text,
                           sizeof text, nullptr);
  while (n > 0 && (text[n - 1] == '\n' || text[n - 1] == '\r' || text[n - 1] == ' ' || text[n - 1] == '.')) --n;
  if (n == 0) return "Windows error " + std::to_string(code);
  return std::string(text, n);
}

}  // namespace

bool WriteWholeFile(const std::string& path, const void* data, std::size_t size, std::string* error) {
  auto fail = [&](DWORD code) {
    if (error) *error = path + ": " + SystemMessage(code);
    return false;
  };
  // A new name is created as new: asked to replace whatever is there (CREATE_ALWAYS), Wine
  // opens the new file and then truncates it, and ext4 takes a truncated file's close as a
  // sign to write it to disk at once, one disk write per file. Only a file already there
  // is replaced. Others may read and write it meanwhile, as with the C runtime's fopen (a
  // browser showing the printer's live page reads the pictures as they come).
  const DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE;
  HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, share, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE && GetLastError() == ERROR_FILE_EXISTS)
    file = CreateFileA(path.c_str(), GENERIC_WRITE, share, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return fail(GetLastError());
  const char* at = static_cast<const char*>(data);
  std::size_t left = size;
  while (left > 0) {
    const DWORD chunk = left > (1u << 30) ? (1u << 30) : static_cast<DWORD>(left);
    DWORD written = 0;
    const BOOL wrote = WriteFile(file, at, chunk, &written, nullptr);
    if (!wrote || written == 0) {
      const DWORD code = wrote ? ERROR_DISK_FULL : GetLastError();
      CloseHandle(file);
      return fail(code);
    }
    at += written;
    left -= written;
  }
  if (!CloseHandle(file)) return fail(GetLastError());
  return true;
}

}  // namespace vprinter
