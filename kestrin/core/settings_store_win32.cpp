// Windows side of the settings store: new files written, read back and moved into place.
// The INI files are not written with the private-profile functions, which report success
// on a full disk and leave the file cut short. ANSI functions throughout, since every text
// Kestrin writes is in the ANSI code page.
#include <windows.h>

#include <algorithm>
#include <string>

#include "core/settings.h"
#include "core/settings_store.h"

namespace kestrin {
namespace {

// The system allocates the text, hence LocalFree. Inserts are ignored because no arguments are
// given to fill them. A code without a text becomes, for example, "System error 5".
std::string SystemMessage(DWORD error) {
  char* text = nullptr;
  const DWORD n =
      FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                     nullptr, error, 0, reinterpret_cast<char*>(&text), 0, nullptr);
  std::string message = n != 0 && text != nullptr ? std::string(text, n) : "System error " + std::to_string(error);
  if (text != nullptr) LocalFree(text);
  // System texts usually end with a full stop and a line break; they are removed so that the
  // message stays on one line.
  while (!message.empty() &&
         (message.back() == '\r' || message.back() == '\n' || message.back() == ' ' || message.back() == '.')) {
    message.pop_back();
  }
  return message;
}

[[noreturn]] void FailCreate(const std::string& path, DWORD error) {
  throw FileWriteError("Cannot create file \"" + path + "\". " + SystemMessage(error));
}

// Reads the whole file; ERROR_SUCCESS or the error.
DWORD ReadAll(const std::string& path, std::string& bytes) {
  // Sharing writes as well lets the file be read while another program has it open for writing,
  // provided that program shares reading.
  const HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return GetLastError();
  bytes.clear();
  char buffer[65536];
  DWORD n = 0;
  DWORD error = ERROR_SUCCESS;
  for (;;) {
    if (!ReadFile(file, buffer, sizeof buffer, &n, nullptr)) {
      error = GetLastError();
      break;
    }
    // A successful read of zero bytes is the end of the file.
    if (n == 0) break;
    bytes.append(buffer, n);
  }
  CloseHandle(file);
  return error;
}

DWORD WriteAll(HANDLE file, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    DWORD written = 0;
    // WriteFile takes a 32-bit count, so the size is capped at 1 MiB before the cast: 2.5 MiB goes
    // out as 1, 1 and 0.5 when each write is complete.
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 20));
    // A write that succeeds with zero bytes would repeat forever, so it counts as a failure. It
    // may leave no error code; ERROR_WRITE_FAULT then keeps the caller from taking it for success.
    if (!WriteFile(file, bytes.data() + done, chunk, &written, nullptr) || written == 0) {
      const DWORD error = GetLastError();
      return error == ERROR_SUCCESS ? ERROR_WRITE_FAULT : error;
    }
    done += written;
  }
  return ERROR_SUCCESS;
}

}  // namespace

bool ReadWholeFile(const std::string& path, std::string& bytes) { return ReadAll(path, bytes) == ERROR_SUCCESS; }

bool ReadExistingFile(const std::string& path, std::string& bytes) {
  const DWORD error = ReadAll(path, bytes);
  // A missing folder also reads as a missing file here; creating the temporary file in it is then
  // what fails.
  if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) {
    bytes.clear();
    return false;
  }
  if (error != ERROR_SUCCESS) throw FileWriteError("Cannot read file \"" + path + "\". " + SystemMessage(error));
  return true;
}

std::string WriteTemporaryFile(const std::string& folder, const std::string& forPath, const std::string& bytes) {
  // The tick count and process number only make a clash of names less likely; CREATE_NEW is what
  // guarantees that no existing file is overwritten.
  const DWORD seed = GetTickCount() ^ (GetCurrentProcessId() << 4);
  for (DWORD attempt = 0; attempt < 100; ++attempt) {
    const std::string temporary = folder + TemporaryName(seed + attempt);
    const HANDLE file =
        CreateFileA(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
      const DWORD error = GetLastError();
      // The name is taken, so the next number is tried. Other errors, such as a refused folder,
      // are reported at once.
      if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) continue;
      FailCreate(forPath, error);
    }
    DWORD error = WriteAll(file, bytes);
    if (error == ERROR_SUCCESS && !FlushFileBuffers(file)) error = GetLastError();
    // The handle shares nothing, so it must be closed before ReadAll can open the file. The first
    // error found is the one kept.
    if (!CloseHandle(file) && error == ERROR_SUCCESS) error = GetLastError();
    // Read back: what the client application will read is what was meant.
    std::string back;
    if (error == ERROR_SUCCESS) error = ReadAll(temporary, back);
    if (error == ERROR_SUCCESS && back != bytes) error = ERROR_WRITE_FAULT;
    if (error != ERROR_SUCCESS) {
      // The error is already in a local variable, so the deletion cannot change what is reported.
      DeleteFileA(temporary.c_str());
      FailCreate(forPath, error);
    }
    return temporary;
  }
  FailCreate(forPath, ERROR_FILE_EXISTS);
}

void PutInPlace(const std::string& temporary, const std::string& path) {
  // Without the replace flag the move would fail whenever the settings file exists. Write-through
  // makes the call return only once the move is on disk. On failure the temporary file is still
  // there, and ReplaceFileContents and SaveSettings remove it.
  if (!MoveFileExA(temporary.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    FailCreate(path, GetLastError());
  }
}

bool RemoveFile(const std::string& path) {
  if (DeleteFileA(path.c_str())) return true;
  const DWORD error = GetLastError();
  // Restore relies on this for a file that did not exist before the save: having it gone is the
  // state wanted.
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

}  // namespace kestrin
