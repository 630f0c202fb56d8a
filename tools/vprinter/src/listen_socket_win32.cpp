/*
 * Implements the listener's socket calls with Winsock. Each path that creates a socket first goes
 * through Started(), because Winsock calls fail before WSAStartup. A wait uses select() on the
 * socket and on the stop signal's own datagram socket, and a byte arriving on the latter ends the
 * wait. Failures come back as kNoSocket, -1 or false, and Listen() also gives a text.
 */
#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>

#include <cstdio>

#include "listen_socket.h"

namespace vprinter::net {
namespace {

SOCKET S(Socket s) { return static_cast<SOCKET>(s); }

// Winsock is set up once for the process and left so: the printer uses it until it exits.
bool Started() {
  // A static local is initialised once even when threads race here; a failed start is remembered
  // as well and not tried again.
  static const bool started = [] {
    WSADATA data;
    return ::WSAStartup(MAKEWORD(2, 2), &data) == 0;
  }();
  return started;
}

std::string LastError() {
  // Fetched first, since the calls below may replace the thread's last error.
  const int code = ::WSAGetLastError();
  char text[256] = {};
  ::FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, static_cast<DWORD>(code), 0,
                   text, sizeof text, nullptr);
  // System messages end in a full stop and a line break; these are removed so that the number can
  // follow, as in "words (Winsock error 10048)".
  std::string words = text;
  while (!words.empty() && (words.back() == '\n' || words.back() == '\r' || words.back() == '.')) words.pop_back();
  char number[32];
  std::snprintf(number, sizeof number, "Winsock error %d", code);
  return words.empty() ? number : words + " (" + number + ")";
}

}  // namespace

// Any failure leaves the handle at -1, which WaitReadable reports as Failed.
StopSignal::StopSignal() {
  if (!Started()) return;
  const SOCKET s = ::socket(AF_INET, SOCK_DGRAM, 0);
  if (s == INVALID_SOCKET) return;
  sockaddr_in self{};
  self.sin_family = AF_INET;
  self.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  int len = sizeof self;
  // Bound to a free port on 127.0.0.1 and connected to itself: raise() sends it one byte.
  if (::bind(s, reinterpret_cast<sockaddr*>(&self), sizeof self) != 0 ||
      ::getsockname(s, reinterpret_cast<sockaddr*>(&self), &len) != 0 ||
      ::connect(s, reinterpret_cast<sockaddr*>(&self), sizeof self) != 0) {
    ::closesocket(s);
    return;
  }
  // One socket both sends and receives, so the second slot stays unused, unlike with the pipe.
  handles_[0] = static_cast<std::intptr_t>(s);
}

StopSignal::~StopSignal() {
  if (handles_[0] != -1) ::closesocket(S(handles_[0]));
}

void StopSignal::raise() {
  // Later calls send nothing. The byte is never received, so the socket stays readable and each
  // later wait stops as well.
  if (raised_.exchange(true)) return;
  const char byte = 1;
  if (handles_[0] != -1) ::send(S(handles_[0]), &byte, 1, 0);
}

Socket Listen(const Endpoint& at, int backlog, Endpoint* bound, std::string* error) {
  if (!Started()) {
    if (error) *error = "Winsock could not be started: " + LastError();
    return kNoSocket;
  }
  const SOCKET s = ::socket(AF_INET, SOCK_STREAM, 0);
  if (s == INVALID_SOCKET) {
    if (error) *error = LastError();
    return kNoSocket;
  }
  // No SO_REUSEADDR: on Windows it lets a second program take a port already listened on.
  // Exclusive use is what a printer's port is.
  BOOL exclusive = TRUE;
  ::setsockopt(s, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&exclusive), sizeof exclusive);
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_port = htons(static_cast<u_short>(at.port));
  sa.sin_addr.s_addr = htonl(at.address);
  if (::bind(s, reinterpret_cast<const sockaddr*>(&sa), sizeof sa) != 0 || ::listen(s, backlog) != 0) {
    // Taken before closesocket(), which may set an error of its own.
    if (error) *error = LastError();
    ::closesocket(s);
    return kNoSocket;
  }
  // With port 0 requested, the port the system picked is known only from here.
  int len = sizeof sa;
  ::getsockname(s, reinterpret_cast<sockaddr*>(&sa), &len);
  bound->address = ntohl(sa.sin_addr.s_addr);
  bound->port = ntohs(sa.sin_port);
  return static_cast<Socket>(s);
}

Wait WaitReadable(Socket socket, const StopSignal& stop) {
  // Without the signal's socket nothing could wake this wait, so it is refused instead of blocking
  // with no way to stop it.
  if (stop.handle() == -1) return Wait::Failed;
  fd_set set;
  FD_ZERO(&set);
  FD_SET(S(socket), &set);
  FD_SET(S(stop.handle()), &set);
  // Windows ignores the first argument, and the null timeout means no time limit.
  if (::select(0, &set, nullptr, nullptr, nullptr) == SOCKET_ERROR) return Wait::Failed;
  // Checked first, so that a stop wins when both are ready. With no time limit, a successful
  // select() that did not see the stop must have seen the socket.
  if (FD_ISSET(S(stop.handle()), &set)) return Wait::Stopped;
  return Wait::Readable;
}

Socket Accept(Socket listener, Endpoint* peer) {
  sockaddr_in sa{};
  int len = sizeof sa;
  const SOCKET s = ::accept(S(listener), reinterpret_cast<sockaddr*>(&sa), &len);
  if (s == INVALID_SOCKET) return kNoSocket;
  peer->address = ntohl(sa.sin_addr.s_addr);
  peer->port = ntohs(sa.sin_port);
  return static_cast<Socket>(s);
}

long Receive(Socket socket, std::uint8_t* buffer, std::size_t size) {
  // recv() takes its length as an int, so a larger buffer is filled only in part; the caller goes
  // by the count returned.
  const int want = size > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(size);
  const int got = ::recv(S(socket), reinterpret_cast<char*>(buffer), want, 0);
  return got == SOCKET_ERROR ? -1 : got;
}

bool SendByte(Socket socket, std::uint8_t byte) {
  const char c = static_cast<char>(byte);
  return ::send(S(socket), &c, 1, 0) == 1;
}

void Close(Socket socket) {
  if (socket != kNoSocket) ::closesocket(S(socket));
}

}  // namespace vprinter::net
