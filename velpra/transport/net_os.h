// The socket calls beneath the Ethernet transport: Windows Sockets 2 (net_win32.cpp), BSD
// sockets (net_posix.cpp) or a scripted fake.
#pragma once
#include <cstdint>

namespace velpra::net_os {

using Socket = uintptr_t;
constexpr Socket kNoSocket = 0;

enum class ReceiveOutcome {
  Byte,      // one byte was stored in the target
  Closed,    // the peer closed the connection: no byte and no error
  TimedOut,  // the receive time-out ran out
  Failed,    // any other error, including a call on no socket
};

// Starts the socket library (Windows Sockets 2.2); the result is not used.
void Startup();
// An IPv4 TCP stream socket, never kNoSocket when it succeeded; kNoSocket on failure.
Socket OpenStreamSocket();
void SetReceiveTimeout(Socket socket, uint32_t milliseconds);
// Sends each write at once instead of holding a small one back until the previous is
// acknowledged, which the other side may delay (by 40 ms each time on Linux loopback).
void SetNoDelay(Socket socket);
// Connects to the IPv4 address (host byte order) and port; blocks as long as the system's
// attempt lasts.
bool Connect(Socket socket, uint32_t address, uint16_t port);
// One blocking send; returns the bytes sent, or -1 on failure.
int32_t Send(Socket socket, const uint8_t* bytes, int32_t count);
ReceiveOutcome ReceiveOne(Socket socket, uint8_t* target);
// Reads and drops whatever the peer sent that has not been read yet, without waiting.
void DiscardPending(Socket socket);
void Close(Socket socket);

}  // namespace velpra::net_os
