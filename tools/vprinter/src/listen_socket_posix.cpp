/*
 * Implements the listener's socket calls with POSIX sockets and poll(). A wait watches the socket
 * together with the read end of a pipe, so that another thread can end it by writing one byte.
 * Addresses and ports are in host byte order on the caller's side and are converted here on the
 * way in and out.
 */
#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "listen_socket.h"

namespace vprinter::net {

StopSignal::StopSignal() {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) == 0) {
    handles_[0] = fds[0];
    handles_[1] = fds[1];
  }
}

StopSignal::~StopSignal() {
  for (std::intptr_t fd : handles_)
    if (fd >= 0) ::close(static_cast<int>(fd));
}

void StopSignal::raise() {
  // Only the first call writes. The byte is never read, so the pipe stays readable and later waits
  // on this signal stop at once too.
  if (raised_.exchange(true)) return;
  const char byte = 1;
  while (::write(static_cast<int>(handles_[1]), &byte, 1) < 0 && errno == EINTR) {
  }
}

Socket Listen(const Endpoint& at, int backlog, Endpoint* bound, std::string* error) {
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_port = htons(static_cast<std::uint16_t>(at.port));
  sa.sin_addr.s_addr = htonl(at.address);
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    if (error) *error = std::strerror(errno);
    return kNoSocket;
  }
  // A printer restarted at once finds its port in TIME_WAIT; it may take it again.
  const int one = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  if (::bind(fd, reinterpret_cast<const sockaddr*>(&sa), sizeof sa) != 0 || ::listen(fd, backlog) != 0) {
    // Read before close(), which may change errno.
    if (error) *error = std::strerror(errno);
    ::close(fd);
    return kNoSocket;
  }
  // Asks for the address really bound: when port 0 was requested, this is where the chosen port
  // comes from.
  socklen_t len = sizeof sa;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &len);
  bound->address = ntohl(sa.sin_addr.s_addr);
  bound->port = ntohs(sa.sin_port);
  return fd;
}

Wait WaitReadable(Socket socket, const StopSignal& stop) {
  for (;;) {
    pollfd fds[2] = {{static_cast<int>(socket), POLLIN, 0}, {static_cast<int>(stop.handle()), POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return Wait::Failed;
    }
    // The stop is checked first, so a client that keeps sending cannot hold it off. Hang-ups and
    // errors also set revents; they count as readable, and the following read reports them.
    if (fds[1].revents) return Wait::Stopped;
    if (fds[0].revents) return Wait::Readable;
  }
}

Socket Accept(Socket listener, Endpoint* peer) {
  sockaddr_in sa{};
  socklen_t len = sizeof sa;
  const int fd = ::accept4(static_cast<int>(listener), reinterpret_cast<sockaddr*>(&sa), &len, SOCK_CLOEXEC);
  if (fd < 0) return kNoSocket;
  peer->address = ntohl(sa.sin_addr.s_addr);
  peer->port = ntohs(sa.sin_port);
  return fd;
}

long Receive(Socket socket, std::uint8_t* buffer, std::size_t size) {
  for (;;) {
    const ssize_t got = ::recv(static_cast<int>(socket), buffer, size, 0);
    if (got < 0 && errno == EINTR) continue;
    return got < 0 ? -1 : static_cast<long>(got);
  }
}

bool SendByte(Socket socket, std::uint8_t byte) {
  // Without MSG_NOSIGNAL, sending to a closed connection would raise SIGPIPE, which by default
  // ends the process.
  return ::send(static_cast<int>(socket), &byte, 1, MSG_NOSIGNAL) == 1;
}

void Close(Socket socket) {
  if (socket != kNoSocket) ::close(static_cast<int>(socket));
}

}  // namespace vprinter::net
