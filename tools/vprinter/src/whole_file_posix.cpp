/*
 * Writes a whole file through bare POSIX calls: open with truncation, write until no bytes are
 * left, close. A failure in any of them ends in one lambda that turns errno into the message.
 */
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

#include "whole_file.h"

namespace vprinter {

bool WriteWholeFile(const std::string& path, const void* data, std::size_t size, std::string* error) {
  auto fail = [&] {
    if (error) *error = path + ": " + std::strerror(errno);
    return false;
  };
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return fail();
  const char* at = static_cast<const char*>(data);
  std::size_t left = size;
  while (left > 0) {
    const ssize_t n = ::write(fd, at, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      const int why = n < 0 ? errno : ENOSPC;
      ::close(fd);
      // close may change errno, so the write's own reason is put back before fail reads it.
      errno = why;
      return fail();
    }
    at += n;
    left -= static_cast<std::size_t>(n);
  }
  if (::close(fd) != 0 && errno != EINTR) return fail();
  return true;
}

}  // namespace vprinter
