/*
 * Wraps Winsock so that the printer's thread gets bounded waits and plain numbers for failures.
 * Readable waits with select before accept and recv, which would otherwise block past `ms`.
 */
#include <winsock2.h>
#include <ws2tcpip.h>

#include "tests/transport_e2e/loopback_printer_sockets.h"

namespace velpra::testing::sockets {
namespace {
SOCKET S(intptr_t s) { return static_cast<SOCKET>(s); }
bool Readable(intptr_t socket, int ms) {
  fd_set set;
  FD_ZERO(&set);
  FD_SET(S(socket), &set);
  // The time is split into seconds and microseconds: 1250 ms becomes 1 and 250000.
  timeval t{ms / 1000, (ms % 1000) * 1000};
  // Winsock ignores the first argument, which elsewhere is the highest descriptor plus one.
  return select(0, &set, nullptr, nullptr, &t) > 0;
}
}  // namespace

intptr_t Listen(const char* address, uint16_t port) {
  WSADATA data;
  // Socket calls fail until WSAStartup has run in the process; calling it again for another
  // listener is allowed.
  WSAStartup(MAKEWORD(2, 2), &data);
  const SOCKET s = socket(AF_INET, SOCK_STREAM, 0);
  if (s == INVALID_SOCKET) return -1;
  sockaddr_in at{};
  at.sin_family = AF_INET;
  at.sin_port = htons(port);
  at.sin_addr.s_addr = inet_addr(address);
  if (bind(s, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0 || listen(s, 4) != 0) {
    closesocket(s);
    return -1;
  }
  return static_cast<intptr_t>(s);
}

intptr_t Accept(intptr_t listener, int ms) {
  if (!Readable(listener, ms)) return -1;
  const SOCKET s = accept(S(listener), nullptr, nullptr);
  return s == INVALID_SOCKET ? -1 : static_cast<intptr_t>(s);
}

int Receive(intptr_t socket, uint8_t* buffer, int size, int ms) {
  if (!Readable(socket, ms)) return -1;
  const int n = recv(S(socket), reinterpret_cast<char*>(buffer), size, 0);
  // Winsock leaves the reason in WSAGetLastError, not in errno.
  if (n < 0) return WSAGetLastError() == WSAECONNRESET ? kReset : -1;
  return n;
}

bool SendAll(intptr_t socket, const uint8_t* bytes, int count) {
  return send(S(socket), reinterpret_cast<const char*>(bytes), count, 0) == count;
}

void Close(intptr_t socket) { closesocket(S(socket)); }

}  // namespace velpra::testing::sockets
