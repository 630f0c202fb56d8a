// The Ethernet seam on Windows: Windows Sockets 2.
#include <winsock2.h>

#include "velpra/transport/net_os.h"

namespace velpra::net_os {
namespace {
SOCKET S(Socket socket) { return static_cast<SOCKET>(socket); }
}  // namespace

// Started on every connection attempt and never stopped: the library cannot know when the
// client is done with it.
void Startup() {
  WSADATA data;
  WSAStartup(MAKEWORD(2, 2), &data);
}

Socket OpenStreamSocket() {
  const SOCKET s = ::socket(AF_INET, SOCK_STREAM, 0);
  // INVALID_SOCKET is not zero, so a failure is translated into the value the other calls test
  // for.
  return s == INVALID_SOCKET ? kNoSocket : static_cast<Socket>(s);
}

void SetReceiveTimeout(Socket socket, uint32_t milliseconds) {
  // Windows takes this option as a DWORD of milliseconds, not a timeval; 0 would make receives
  // wait without limit.
  const DWORD timeout = milliseconds;
  setsockopt(S(socket), SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&timeout), sizeof timeout);
}

void SetNoDelay(Socket socket) {
  const BOOL on = TRUE;
  setsockopt(S(socket), IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&on), sizeof on);
}

bool Connect(Socket socket, uint32_t address, uint16_t port) {
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(port);
  to.sin_addr.s_addr = htonl(address);
  return ::connect(S(socket), reinterpret_cast<const sockaddr*>(&to), sizeof to) == 0;
}

int32_t Send(Socket socket, const uint8_t* bytes, int32_t count) {
  if (socket == kNoSocket) return -1;
  // The result can be smaller than count; the caller gets the number actually taken.
  const int n = ::send(S(socket), reinterpret_cast<const char*>(bytes), count, 0);
  return n == SOCKET_ERROR ? -1 : n;
}

ReceiveOutcome ReceiveOne(Socket socket, uint8_t* target) {
  if (socket == kNoSocket) return ReceiveOutcome::Failed;
  const int n = ::recv(S(socket), reinterpret_cast<char*>(target), 1, 0);
  if (n == 1) return ReceiveOutcome::Byte;
  if (n == 0) return ReceiveOutcome::Closed;
  // WSAETIMEDOUT is how a receive reports that the time set by SetReceiveTimeout ran out.
  return WSAGetLastError() == WSAETIMEDOUT ? ReceiveOutcome::TimedOut : ReceiveOutcome::Failed;
}

void DiscardPending(Socket socket) {
  if (socket == kNoSocket) return;
  char drop[256];
  u_long waiting = 0;
  // The queue is checked before each read because recv on an empty blocking socket would wait.
  // With 600 bytes reported, the reads take 256, 256 and 88.
  while (ioctlsocket(S(socket), FIONREAD, &waiting) == 0 && waiting > 0) {
    const int size = waiting < sizeof drop ? static_cast<int>(waiting) : static_cast<int>(sizeof drop);
    // A closed or failed connection ends the draining.
    if (::recv(S(socket), drop, size, 0) <= 0) break;
  }
}

void Close(Socket socket) { closesocket(S(socket)); }

}  // namespace velpra::net_os
