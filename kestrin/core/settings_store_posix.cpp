// POSIX side of the settings store: used by the Linux build, whose tests hold the same
// cases as the Windows build.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>

#include "core/settings.h"
#include "core/settings_store.h"

namespace kestrin {
namespace {

// The error number is passed in, so building the message cannot disturb it. The path is the
// settings file's, even when the step that failed was on its temporary file.
[[noreturn]] void FailCreate(const std::string& path, int error) {
  throw FileWriteError("Cannot create file \"" + path + "\". " + std::strerror(error));
}

bool WriteAll(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    // A write may take only part of the bytes, so each round goes on from what is done; one
    // interrupted by a signal is repeated.
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// Reads the file's bytes into `bytes`; an errno value, or 0.
int ReadAll(const std::string& path, std::string& bytes) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno;
  bytes.clear();
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // Kept before the close, which may set errno itself. A read of zero bytes is the end of the
      // file and gives 0.
      const int error = n < 0 ? errno : 0;
      ::close(fd);
      return error;
    }
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
}

}  // namespace

bool ReadWholeFile(const std::string& path, std::string& bytes) { return ReadAll(path, bytes) == 0; }

bool ReadExistingFile(const std::string& path, std::string& bytes) {
  const int error = ReadAll(path, bytes);
  // Only a missing file counts as empty. With any other error SaveSettings would build the new INI
  // text from nothing and lose the old lines, so it throws.
  if (error == ENOENT) {
    bytes.clear();
    return false;
  }
  if (error != 0) throw FileWriteError("Cannot read file \"" + path + "\". " + std::strerror(error));
  return true;
}

std::string WriteTemporaryFile(const std::string& folder, const std::string& forPath, const std::string& bytes) {
  std::random_device random;
  const unsigned seed = random();
  for (unsigned attempt = 0; attempt < 100; ++attempt) {
    // TemporaryName keeps the low 16 bits, so the numbers run on from ffff to 0000.
    const std::string temporary = folder + TemporaryName(seed + attempt);
    // The settings files are plain files that other programs read: the usual mode.
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
      // O_EXCL refuses a name already in use, and the next number is tried; other errors end the
      // attempt at once.
      if (errno == EEXIST) continue;
      FailCreate(forPath, errno);
    }
    int error = 0;
    // The bytes are forced to disk before the file can be renamed over the old one.
    if (!WriteAll(fd, bytes) || ::fsync(fd) != 0) error = errno;
    // A failed close counts too, but does not hide an earlier error.
    if (::close(fd) != 0 && error == 0) error = errno;
    std::string back;
    if (error == 0) error = ReadAll(temporary, back);
    if (error == 0 && back != bytes) error = EIO;
    if (error != 0) {
      ::unlink(temporary.c_str());
      FailCreate(forPath, error);
    }
    return temporary;
  }
  FailCreate(forPath, EEXIST);
}

void PutInPlace(const std::string& temporary, const std::string& path) {
  // The temporary file is in the target's folder, so the rename replaces the old file in one step
  // and a reader opening the path finds either the old content or the new.
  if (::rename(temporary.c_str(), path.c_str()) != 0) FailCreate(path, errno);
}

bool RemoveFile(const std::string& path) { return ::unlink(path.c_str()) == 0 || errno == ENOENT; }

}  // namespace kestrin
