/*
 * Wraps POSIX sockets so that waits are bounded and failures come back as plain numbers. poll runs
 * before accept and recv, which could otherwise block past `ms` and keep the printer's thread from
 * seeing its stop flag.
 */
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "tests/transport_e2e/loopback_printer_sockets.h"

namespace velpra::testing::sockets {

intptr_t Listen(const char* address, uint16_t port) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  const int yes = 1;
  // Lets the address be bound again while connections of an earlier run linger in TIME_WAIT.
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  sockaddr_in at{};
  at.sin_family = AF_INET;
  at.sin_port = htons(port);
  if (inet_pton(AF_INET, address, &at.sin_addr) != 1 || bind(fd, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0 ||
      listen(fd, 4) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

intptr_t Accept(intptr_t listener, int ms) {
  pollfd p{static_cast<int>(listener), POLLIN, 0};
  if (poll(&p, 1, ms) <= 0) return -1;
  const int fd = accept(static_cast<int>(listener), nullptr, nullptr);
  return fd < 0 ? -1 : fd;
}

int Receive(intptr_t socket, uint8_t* buffer, int size, int ms) {
  pollfd p{static_cast<int>(socket), POLLIN, 0};
  if (poll(&p, 1, ms) <= 0) return -1;
  const ssize_t n = recv(static_cast<int>(socket), buffer, static_cast<size_t>(size), 0);
  // A timeout has already returned -1, so a 0 from recv is the peer's orderly close.
  if (n < 0) return errno == ECONNRESET ? kReset : -1;
  return static_cast<int>(n);
}

bool SendAll(intptr_t socket, const uint8_t* bytes, int count) {
  // MSG_NOSIGNAL makes a write to a closed peer return an error instead of raising SIGPIPE, which
  // would end the test binary.
  return send(static_cast<int>(socket), bytes, static_cast<size_t>(count), MSG_NOSIGNAL) == count;
}

void Close(intptr_t socket) { close(static_cast<int>(socket)); }

}  // namespace velpra::testing::sockets
