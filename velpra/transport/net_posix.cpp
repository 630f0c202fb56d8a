// The Ethernet seam on Linux: BSD sockets.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "velpra/transport/net_os.h"

namespace velpra::net_os {
namespace {
int Fd(Socket socket) { return static_cast<int>(socket); }
}  // namespace

void Startup() {}

Socket OpenStreamSocket() {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return kNoSocket;
  // 0 means "no socket" to the transport, and 1 and 2 are the standard streams: a process
  // started with them closed must not get its socket there.
  if (fd < 3) {
    const int moved = fcntl(fd, F_DUPFD_CLOEXEC, 3);
    close(fd);
    if (moved < 0) return kNoSocket;
    fd = moved;
  }
  return static_cast<Socket>(fd);
}

void SetReceiveTimeout(Socket socket, uint32_t milliseconds) {
  timeval t{};
  t.tv_sec = static_cast<time_t>(milliseconds / 1000);
  t.tv_usec = static_cast<suseconds_t>((milliseconds % 1000) * 1000);
  setsockopt(Fd(socket), SOL_SOCKET, SO_RCVTIMEO, &t, sizeof t);
}

void SetNoDelay(Socket socket) {
  const int on = 1;
  setsockopt(Fd(socket), IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

bool Connect(Socket socket, uint32_t address, uint16_t port) {
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(port);
  to.sin_addr.s_addr = htonl(address);
  return ::connect(Fd(socket), reinterpret_cast<const sockaddr*>(&to), sizeof to) == 0;
}

int32_t Send(Socket socket, const uint8_t* bytes, int32_t count) {
  if (socket == kNoSocket) return -1;
  // MSG_NOSIGNAL: a printer that dropped the connection must not end the client's process.
  ssize_t n;
  do n = ::send(Fd(socket), bytes, static_cast<size_t>(count), MSG_NOSIGNAL);
  while (n < 0 && errno == EINTR);
  return n < 0 ? -1 : static_cast<int32_t>(n);
}

ReceiveOutcome ReceiveOne(Socket socket, uint8_t* target) {
  if (socket == kNoSocket) return ReceiveOutcome::Failed;
  ssize_t n;
  do n = ::recv(Fd(socket), target, 1, 0);
  while (n < 0 && errno == EINTR);
  if (n == 1) return ReceiveOutcome::Byte;
  if (n == 0) return ReceiveOutcome::Closed;
  return errno == EAGAIN || errno == EWOULDBLOCK ? ReceiveOutcome::TimedOut : ReceiveOutcome::Failed;
}

void DiscardPending(Socket socket) {
  if (socket == kNoSocket) return;
  uint8_t drop[256];
  ssize_t n;
  do n = ::recv(Fd(socket), drop, sizeof drop, MSG_DONTWAIT);
  while (n > 0 || (n < 0 && errno == EINTR));
}

void Close(Socket socket) { close(Fd(socket)); }

}  // namespace velpra::net_os
