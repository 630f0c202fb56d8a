// A minimal blocking client for the tests: TCP on loopback and a pseudo-terminal.
#pragma once

#include <string>

#include "test_support.h"

namespace vptest {

// Connects to address:port; returns the descriptor or -1.
int ConnectTcp(const std::string& address, int port);
// Opens a serial device in raw mode; returns the descriptor or -1.
int OpenSerial(const std::string& path);
bool SendAll(int fd, const Bytes& bytes);
// The next byte, -1 when none arrived within the time, -2 when the peer closed.
int ReadByte(int fd, int timeoutMs);
void Close(int fd);

}  // namespace vptest
