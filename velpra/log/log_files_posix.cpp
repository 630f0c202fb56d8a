// The log's files on Linux. O_APPEND makes every write land at the end as it is then, so
// entries of several programs never overwrite each other; flock gives the folder's lock,
// and closing the lock file's descriptor ends it (also when the process dies).
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "velpra/log/log_files.h"

namespace velpra {
namespace {

int Descriptor(LogFileHandle handle) { return static_cast<int>(handle); }

LogOpen OpenForAppend(const char* path, LogFileHandle* file) {
  // Without O_CREAT first, so that creating is done only with O_EXCL: of several programs
  // finding no file, exactly one learns that it made it and writes the header.
  for (int attempt = 0; attempt < 4; ++attempt) {
    int fd = open(path, O_WRONLY | O_APPEND | O_CLOEXEC);
    if (fd >= 0) {
      *file = fd;
      return LogOpen::kExisting;
    }
    if (errno == EINTR) continue;
    if (errno != ENOENT) return LogOpen::kFailed;
    fd = open(path, O_WRONLY | O_APPEND | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      *file = fd;
      return LogOpen::kCreated;
    }
    if (errno != EEXIST && errno != EINTR) return LogOpen::kFailed;
  }
  return LogOpen::kFailed;
}

size_t Append(LogFileHandle file, const char* bytes, size_t size) {
  for (;;) {
    const ssize_t written = write(Descriptor(file), bytes, size);
    if (written >= 0) return static_cast<size_t>(written);
    // Interrupted before anything was written: the one write is still to be made.
    if (errno != EINTR) return 0;
  }
}

void Close(LogFileHandle file) { close(Descriptor(file)); }

LogFileHandle LockFolder(const char* path) {
  // Read access is enough for flock, and a lock file made by another user is readable.
  const int fd = open(path, O_RDONLY | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) return kNoLogFile;
  while (flock(fd, LOCK_EX) != 0) {
    if (errno != EINTR) {
      close(fd);
      return kNoLogFile;
    }
  }
  return fd;
}

void UnlockFolder(LogFileHandle lock) { close(Descriptor(lock)); }

ScratchOutcome CreateScratch(const char* path) {
  const int fd = open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return errno == EEXIST ? ScratchOutcome::kTaken : ScratchOutcome::kFailed;
  close(fd);
  return ScratchOutcome::kCreated;
}

bool Remove(const char* path) { return unlink(path) == 0; }

bool Stat(const char* path, LogFileInfo* info) {
  struct stat st {};
  if (stat(path, &st) != 0) return false;
  info->size = static_cast<uint64_t>(st.st_size);
  info->modified = static_cast<int64_t>(st.st_mtime);
  return true;
}

bool FlushFolderOf(const char* path) {
  const std::string text = path;
  const size_t slash = text.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : text.substr(0, slash);
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  // A file system that cannot flush a folder says EINVAL: there is nothing more to do.
  const bool flushed = fsync(fd) == 0 || errno == EINVAL;
  close(fd);
  return flushed;
}

bool CommitArchive(const char* temporaryPath, const char* finalPath, int64_t modified) {
  const int fd = open(temporaryPath, O_WRONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const timespec times[2] = {{static_cast<time_t>(modified), 0}, {static_cast<time_t>(modified), 0}};
  const bool onDisk = futimens(fd, times) == 0 && fsync(fd) == 0;
  if (close(fd) != 0 || !onDisk) return false;
  return rename(temporaryPath, finalPath) == 0 && FlushFolderOf(finalPath);
}

void ListFolder(const char* folder, void (*visit)(const char* name, void* context), void* context) {
  DIR* dir = opendir(folder);
  if (dir == nullptr) return;
  while (const dirent* entry = readdir(dir)) visit(entry->d_name, context);
  closedir(dir);
}

uint32_t ProcessNumber() { return static_cast<uint32_t>(getpid()); }

constexpr LogFileOps kSystemLogFiles = {OpenForAppend, Append, Close,         LockFolder, UnlockFolder, CreateScratch,
                                        Remove,        Stat,   CommitArchive, ListFolder, ProcessNumber};

}  // namespace

const LogFileOps& SystemLogFiles() { return kSystemLogFiles; }

}  // namespace velpra
