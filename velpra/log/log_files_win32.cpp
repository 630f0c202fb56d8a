// The log's files on Windows. A handle opened with FILE_APPEND_DATA but not FILE_WRITE_DATA
// writes only at the file's end as it is at each write, so entries of several programs never
// overwrite each other (the C runtime's "a" mode asks for both and seeks before each write,
// and another program's entry could land between the seek and the write). LockFileEx on the
// lock file is the folder's lock.
#include <windows.h>

#include <string>

#include "velpra/log/log_files.h"

namespace velpra {
namespace {

// Paths come in the ANSI code page, as the client gave the folder; the wide functions take
// them after conversion, as the C runtime's fopen did: the ANSI ones stop at MAX_PATH, and
// a log folder may have up to 1,030 characters.
std::wstring Wide(const char* path) {
  const int length = MultiByteToWideChar(CP_ACP, 0, path, -1, nullptr, 0);
  if (length <= 0) return std::wstring();
  std::wstring wide(static_cast<size_t>(length), L'\0');
  MultiByteToWideChar(CP_ACP, 0, path, -1, &wide[0], length);
  wide.resize(static_cast<size_t>(length - 1));
  return wide;
}

HANDLE Handle(LogFileHandle handle) { return reinterpret_cast<HANDLE>(handle); }
LogFileHandle FromHandle(HANDLE handle) { return reinterpret_cast<LogFileHandle>(handle); }

// FILETIME counts 100-ns steps from 1601; calendar seconds count from 1970.
constexpr int64_t kSecondsFrom1601To1970 = 11644473600LL;

int64_t CalendarSeconds(const FILETIME& time) {
  const uint64_t ticks = (static_cast<uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
  return static_cast<int64_t>(ticks / 10000000ULL) - kSecondsFrom1601To1970;
}

FILETIME FileTime(int64_t seconds) {
  const uint64_t ticks = static_cast<uint64_t>(seconds + kSecondsFrom1601To1970) * 10000000ULL;
  FILETIME time;
  time.dwLowDateTime = static_cast<DWORD>(ticks);
  time.dwHighDateTime = static_cast<DWORD>(ticks >> 32);
  return time;
}

LogOpen OpenForAppend(const char* path, LogFileHandle* file) {
  // Not shared for deleting: a rotation that would delete the file while an entry is being
  // written fails to, and the file stays to be packed again.
  const HANDLE handle = CreateFileW(Wide(path).c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return LogOpen::kFailed;
  // OPEN_ALWAYS tells in the same call whether the file was there.
  const bool existed = GetLastError() == ERROR_ALREADY_EXISTS;
  *file = FromHandle(handle);
  return existed ? LogOpen::kExisting : LogOpen::kCreated;
}

size_t Append(LogFileHandle file, const char* bytes, size_t size) {
  // A failed write may still have put part of the entry on disk (a full disk): that part
  // counts, so the next entry starts on a line of its own.
  DWORD written = 0;
  WriteFile(Handle(file), bytes, static_cast<DWORD>(size), &written, nullptr);
  return written;
}

void Close(LogFileHandle file) { CloseHandle(Handle(file)); }

LogFileHandle LockFolder(const char* path) {
  const HANDLE handle =
      CreateFileW(Wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                  OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return kNoLogFile;
  // One byte past the end of the empty file: a lock may lie beyond a file's end.
  OVERLAPPED at{};
  if (!LockFileEx(handle, LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &at)) {
    CloseHandle(handle);
    return kNoLogFile;
  }
  return FromHandle(handle);
}

void UnlockFolder(LogFileHandle lock) {
  // Unlocked before closing: Windows frees the locks of a closed handle only some time later.
  OVERLAPPED at{};
  UnlockFileEx(Handle(lock), 0, 1, 0, &at);
  CloseHandle(Handle(lock));
}

ScratchOutcome CreateScratch(const char* path) {
  const HANDLE handle =
      CreateFileW(Wide(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    return error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS ? ScratchOutcome::kTaken
                                                                       : ScratchOutcome::kFailed;
  }
  CloseHandle(handle);
  return ScratchOutcome::kCreated;
}

bool Remove(const char* path) { return DeleteFileW(Wide(path).c_str()) != 0; }

bool Stat(const char* path, LogFileInfo* info) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!GetFileAttributesExW(Wide(path).c_str(), GetFileExInfoStandard, &data)) return false;
  info->size = (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
  info->modified = CalendarSeconds(data.ftLastWriteTime);
  return true;
}

bool CommitArchive(const char* temporaryPath, const char* finalPath, int64_t modified) {
  const HANDLE handle = CreateFileW(Wide(temporaryPath).c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  const FILETIME time = FileTime(modified);
  const bool onDisk = SetFileTime(handle, nullptr, &time, &time) && FlushFileBuffers(handle);
  if (!CloseHandle(handle) || !onDisk) return false;
  // Write-through: the move, and with it the folder's entry, is on disk when it returns.
  return MoveFileExW(Wide(temporaryPath).c_str(), Wide(finalPath).c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

void ListFolder(const char* folder, void (*visit)(const char* name, void* context), void* context) {
  const std::wstring pattern = Wide(folder) + L"\\*";
  WIN32_FIND_DATAW found;
  const HANDLE search = FindFirstFileW(pattern.c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    char name[MAX_PATH * 2];
    if (WideCharToMultiByte(CP_ACP, 0, found.cFileName, -1, name, sizeof name, nullptr, nullptr) > 0) {
      visit(name, context);
    }
  } while (FindNextFileW(search, &found));
  FindClose(search);
}

uint32_t ProcessNumber() { return static_cast<uint32_t>(GetCurrentProcessId()); }

constexpr LogFileOps kSystemLogFiles = {OpenForAppend, Append, Close,         LockFolder, UnlockFolder, CreateScratch,
                                        Remove,        Stat,   CommitArchive, ListFolder, ProcessNumber};

}  // namespace

const LogFileOps& SystemLogFiles() { return kSystemLogFiles; }

}  // namespace velpra
