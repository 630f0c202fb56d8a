// The serial seam on Linux: termios on a tty device. Linux has no DSR output flow control,
// so the DSR/DTR handshake reduces to raising DTR and to the line check before each write.
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "velpra/transport/serial_os.h"

namespace velpra::serial_os {
namespace {

int Fd(OsHandle handle) { return static_cast<int>(handle); }

speed_t SpeedCode(int32_t baudRate) {
  switch (baudRate) {
    case 1200:
      return B1200;
    case 2400:
      return B2400;
    case 4800:
      return B4800;
    case 9600:
      return B9600;
    case 19200:
      return B19200;
    case 38400:
      return B38400;
    case 57600:
      return B57600;
    case 115200:
      return B115200;
    default:
      return B0;
  }
}

int64_t NowMs() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<int64_t>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

// Waits for `events` until the deadline; true when the descriptor is ready.
bool WaitReady(int fd, short events, int64_t deadline) {
  for (;;) {
    const int64_t left = deadline - NowMs();
    if (left <= 0) return false;
    pollfd p{fd, events, 0};
    const int n = poll(&p, 1, static_cast<int>(left));
    if (n > 0) return true;
    if (n < 0 && errno != EINTR) return false;
  }
}

// Bytes written and still in the driver's output queue; -1 when the device cannot tell.
int QueuedOutput(int fd) {
  int queued = 0;
  return ioctl(fd, TIOCOUTQ, &queued) == 0 ? queued : -1;
}

// Waits until the output queue is empty, or the deadline passes (false). Nothing signals an
// empty queue, so it is looked at every few milliseconds: a byte takes about one at 9,600
// bit/s. A device that cannot tell its queue has sent what it took.
bool WaitSent(int fd, int64_t deadline) {
  constexpr int64_t kLookEveryMs = 5;
  for (;;) {
    if (QueuedOutput(fd) <= 0) return true;
    const int64_t left = deadline - NowMs();
    if (left <= 0) return false;
    poll(nullptr, 0, static_cast<int>(left < kLookEveryMs ? left : kLookEveryMs));
  }
}

}  // namespace

void FormDeviceName(int port, std::string& name) {
  const char* folder = std::getenv("VELPRA_SERIAL_DIR");
  char text[64];
  if (folder != nullptr && folder[0] != '\0') {
    std::snprintf(text, sizeof text, "/com%d", port);
    name = folder;
    name += text;
  } else {
    std::snprintf(text, sizeof text, "/dev/ttyS%d", port - 1);
    name = text;
  }
}

OpenOutcome Open(const char* deviceName, OsHandle& handle) {
  const int fd = open(deviceName, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    // A ttyS node without a UART behind it answers EIO.
    if (errno == ENOENT || errno == ENODEV || errno == ENXIO || errno == ENOTDIR || errno == EIO) {
      return OpenOutcome::NotFound;
    }
    return OpenOutcome::Failed;
  }
  // The port is this process's alone while open, as a COM port is on Windows.
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    close(fd);
    return OpenOutcome::Failed;
  }
  ioctl(fd, TIOCEXCL);
  handle = fd;
  return OpenOutcome::Opened;
}

// The kernel's tty buffers have a fixed size; there is nothing to request.
bool SetBufferSizes(OsHandle handle, uint32_t, uint32_t) { return fcntl(Fd(handle), F_GETFD) != -1; }

bool ApplyLineSettings(OsHandle handle, const LineSettings& line) {
  const int fd = Fd(handle);
  termios t{};
  if (tcgetattr(fd, &t) != 0) return false;
  t.c_iflag &=
      ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF | IXANY | INPCK);
  t.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  t.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS);
  t.c_cflag |= CREAD | CLOCAL | (line.dataBits == 7 ? CS7 : CS8);
  if (line.parity != Parity::None) {
    t.c_cflag |= PARENB;
    t.c_iflag |= INPCK;
    if (line.parity == Parity::Odd) t.c_cflag |= PARODD;
  }
  if (line.stopBits == 2) t.c_cflag |= CSTOPB;
  const speed_t speed = SpeedCode(line.baudRate);
  if (speed == B0 || cfsetispeed(&t, speed) != 0 || cfsetospeed(&t, speed) != 0) return false;
  if (tcsetattr(fd, TCSANOW, &t) != 0) return false;
  // DTR raised while the port is open, RTS dropped; a device without these lines ignores it.
  int dtr = TIOCM_DTR;
  int rts = TIOCM_RTS;
  ioctl(fd, TIOCMBIS, &dtr);
  ioctl(fd, TIOCMBIC, &rts);
  return true;
}

// Reads are bounded by poll, so the gap between bytes has no setting of its own here; the
// driver is told to return whatever has arrived.
bool ApplyReadIntervalTimeout(OsHandle handle, uint32_t) {
  termios t{};
  if (tcgetattr(Fd(handle), &t) != 0) return false;
  t.c_cc[VMIN] = 0;
  t.c_cc[VTIME] = 0;
  return tcsetattr(Fd(handle), TCSANOW, &t) == 0;
}

// Output is never flushed here: write() returns once the driver has taken the bytes, not
// once they left the port, and what is still queued is a receipt reported as written.
void Purge(OsHandle handle) { tcflush(Fd(handle), TCIFLUSH); }

void FinishOutput(OsHandle handle, int32_t msPerByte, uint32_t graceMs) {
  const int fd = Fd(handle);
  const int queued = QueuedOutput(fd);
  if (queued <= 0) return;
  const int64_t deadline = NowMs() + static_cast<int64_t>(msPerByte) * queued + graceMs;
  if (!WaitSent(fd, deadline)) tcflush(fd, TCOFLUSH);
}

// A Linux tty keeps no pending error state that blocks reads and writes.
bool ClearLineErrors(OsHandle) { return false; }

bool SetEventMask(OsHandle handle) { return fcntl(Fd(handle), F_GETFD) != -1; }

ModemOutcome ReadModemLines(OsHandle handle, ModemLines& lines) {
  int bits = 0;
  if (ioctl(Fd(handle), TIOCMGET, &bits) != 0) {
    return errno == ENOTTY || errno == EINVAL ? ModemOutcome::NotSupported : ModemOutcome::Failed;
  }
  lines.cts = (bits & TIOCM_CTS) != 0;
  lines.dsr = (bits & TIOCM_DSR) != 0;
  return ModemOutcome::Read;
}

IoOutcome Write(OsHandle handle, const uint8_t* bytes, int32_t count, uint32_t allowanceMs, int32_t& written) {
  const int fd = Fd(handle);
  written = 0;
  if (fd < 0) return IoOutcome::Failed;
  const int64_t deadline = NowMs() + allowanceMs;
  while (written < count) {
    const ssize_t n = write(fd, bytes + written, static_cast<size_t>(count - written));
    if (n > 0) {
      written += static_cast<int32_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN) return written == 0 ? IoOutcome::Failed : IoOutcome::Completed;
    if (!WaitReady(fd, POLLOUT, deadline)) break;
  }
  // Complete once the bytes have left the port, as a Windows write is. A write that ran out
  // is cancelled: what the driver still holds of it is dropped, so none of it goes out later
  // in the middle of another run. Earlier writes have left the queue, so the flush touches
  // this run alone; it is not made on an empty queue, because on a pseudo-terminal the flush
  // reaches into the reading side and would take bytes of earlier runs with it.
  if (written == count && WaitSent(fd, deadline)) return IoOutcome::Completed;
  if (QueuedOutput(fd) > 0) tcflush(fd, TCOFLUSH);
  return IoOutcome::TimedOut;
}

IoOutcome ReadOne(OsHandle handle, uint8_t* target, uint32_t waitMs, int32_t& got) {
  const int fd = Fd(handle);
  got = 0;
  if (fd < 0) return IoOutcome::Failed;
  if (!WaitReady(fd, POLLIN, NowMs() + waitMs)) return IoOutcome::TimedOut;
  for (;;) {
    const ssize_t n = read(fd, target, 1);
    if (n >= 0) {
      got = static_cast<int32_t>(n);
      return IoOutcome::Completed;
    }
    if (errno == EINTR) continue;
    return errno == EAGAIN ? IoOutcome::Completed : IoOutcome::Failed;
  }
}

// The exclusive mark stays on the tty while anyone else holds it open; it is taken off first.
void Close(OsHandle handle) {
  ioctl(Fd(handle), TIOCNXCL);
  close(Fd(handle));
}

}  // namespace velpra::serial_os
