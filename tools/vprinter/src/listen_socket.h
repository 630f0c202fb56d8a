// The few socket calls the virtual printer's TCP listener makes, one file per platform
// (listen_socket_posix.cpp, listen_socket_win32.cpp), chosen by the build. The listener's
// algorithm, which connection is served and how its bytes reach the session, is written once
// above them in tcp_listener.cpp.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

namespace vprinter::net {

using Socket = std::intptr_t;
constexpr Socket kNoSocket = -1;

// Wakes a thread waiting in WaitReadable from any other thread, once. POSIX: a pipe; Windows:
// a datagram socket on 127.0.0.1 that sends itself one byte, since select() there takes
// sockets only.
class StopSignal {
 public:
  StopSignal();
  ~StopSignal();
  StopSignal(const StopSignal&) = delete;
  StopSignal& operator=(const StopSignal&) = delete;
  void raise();
  bool raised() const { return raised_; }
  // What a wait watches beside its own socket or file (the pipe's read end, the socket).
  std::intptr_t handle() const { return handles_[0]; }

 private:
  std::intptr_t handles_[2] = {-1, -1};
  std::atomic<bool> raised_{false};
};

struct Endpoint {
  std::uint32_t address = 0;  // IPv4, host byte order
  int port = 0;
};

// A listening TCP socket bound to `at` (port 0 picks a free one), with a backlog of
// `backlog` waiting clients; the port it got goes into `bound`. kNoSocket, with the reason,
// when it cannot be made.
Socket Listen(const Endpoint& at, int backlog, Endpoint* bound, std::string* error);

enum class Wait { Readable, Stopped, Failed };
// Waits without a time limit until `socket` has a connection or bytes (or an end) to read,
// or `stop` was raised.
Wait WaitReadable(Socket socket, const StopSignal& stop);

// The next waiting connection and where it comes from; kNoSocket when it went away.
Socket Accept(Socket listener, Endpoint* peer);

// Bytes read into `buffer`: more than 0, 0 when the peer closed, -1 when the connection failed.
long Receive(Socket socket, std::uint8_t* buffer, std::size_t size);

// One byte sent (a status reply); false when the connection is gone. Never raises a signal.
bool SendByte(Socket socket, std::uint8_t byte);

void Close(Socket socket);

}  // namespace vprinter::net
