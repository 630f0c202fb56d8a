// The USB seam on Linux: the printer-class device nodes of the kernel's usblp driver,
// /dev/usb/lp0, lp1 and so on, or the "lp" entries of the folder VELPRA_USB_DIR names.
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

#include "velpra/transport/usb_os.h"

namespace velpra::usb_os {
namespace {

int Fd(OsHandle handle) { return static_cast<int>(handle); }

int64_t NowMs() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<int64_t>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

void SleepUntil(int64_t deadline) {
  const int64_t left = deadline - NowMs();
  if (left > 0) std::this_thread::sleep_for(std::chrono::milliseconds(left));
}

// lp2 before lp10: by the number after "lp", then by name.
bool ComesBefore(const std::string& a, const std::string& b) {
  const long na = std::strtol(a.c_str() + 2, nullptr, 10);
  const long nb = std::strtol(b.c_str() + 2, nullptr, 10);
  return na != nb ? na < nb : a < b;
}

}  // namespace

DeviceSet OpenDeviceSet() {
  const char* folder = std::getenv("VELPRA_USB_DIR");
  const std::string dir = folder != nullptr && folder[0] != '\0' ? folder : "/dev/usb";
  std::vector<std::string> names;
  if (DIR* d = opendir(dir.c_str())) {
    while (const dirent* e = readdir(d)) {
      if (std::strncmp(e->d_name, "lp", 2) == 0) names.emplace_back(e->d_name);
    }
    closedir(d);
  }
  std::sort(names.begin(), names.end(), ComesBefore);
  auto* paths = new std::vector<std::string>;
  for (const std::string& name : names) paths->push_back(dir + "/" + name);
  return reinterpret_cast<DeviceSet>(paths);
}

PathOutcome DevicePath(DeviceSet set, uint32_t index, char (&path)[kPathBufferSize]) {
  const auto* paths = reinterpret_cast<const std::vector<std::string>*>(set);
  if (paths == nullptr || index >= paths->size()) return PathOutcome::End;
  const std::string& p = (*paths)[index];
  if (p.size() + 1 > kPathBufferSize) return PathOutcome::Skipped;
  std::memcpy(path, p.c_str(), p.size() + 1);
  return PathOutcome::Found;
}

void CloseDeviceSet(DeviceSet set) { delete reinterpret_cast<std::vector<std::string>*>(set); }

// Opened without waiting (a node that is not a printer, such as a FIFO, could otherwise hold
// the caller), then switched to blocking writes, which end when the driver took the run.
OsHandle OpenDevice(const char* path) {
  const int fd = open(path, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return kNoHandle;
  const int flags = fcntl(fd, F_GETFL);
  if (flags != -1) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  return fd;
}

void Close(OsHandle handle) { close(Fd(handle)); }

// Reads and writes are bounded with poll; there is no completion event to create.
IoEvent CreateIoEvent() { return 1; }
void CloseIoEvent(IoEvent) {}

WriteOutcome Write(OsHandle handle, IoEvent, const uint8_t* bytes, int32_t count, uint32_t& written) {
  written = 0;
  const int fd = Fd(handle);
  while (written < static_cast<uint32_t>(count)) {
    const ssize_t n = write(fd, bytes + written, static_cast<size_t>(count) - written);
    if (n > 0) {
      written += static_cast<uint32_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (written > 0 || n == 0) return WriteOutcome::Written;
    // ENODEV is what the node of an unplugged printer answers; like a stale handle on
    // Windows it makes the transport search anew.
    if (errno == EBADF) return WriteOutcome::InvalidHandle;
    if (errno == EACCES || errno == EPERM || errno == ENODEV) return WriteOutcome::AccessDenied;
    return WriteOutcome::Failed;
  }
  return WriteOutcome::Written;
}

void ReadOne(OsHandle handle, IoEvent, uint8_t* buffer, uint32_t waitMs, uint32_t& count) {
  count = 0;
  const int64_t deadline = NowMs() + waitMs;
  const int fd = Fd(handle);
  if (fd >= 0) {
    pollfd p{fd, POLLIN, 0};
    int n;
    do n = poll(&p, 1, static_cast<int>(std::max<int64_t>(deadline - NowMs(), 0)));
    while (n < 0 && errno == EINTR);
    if (n > 0 && (p.revents & POLLIN) != 0 && read(fd, buffer, 1) == 1) {
      count = 1;
      return;
    }
  }
  // A node that fails at once (closed, unplugged) must not be polled in a tight loop.
  SleepUntil(deadline);
}

}  // namespace velpra::usb_os
