// The few socket calls the stand-in printer needs, one file per platform.
#pragma once
#include <cstdint>

namespace velpra::testing::sockets {

// A listening TCP socket on the IPv4 address, or -1.
intptr_t Listen(const char* address, uint16_t port);
// Waits up to `ms` for a connection; the accepted socket or -1.
intptr_t Accept(intptr_t listener, int ms);
// Waits up to `ms` for data: >0 bytes read, 0 the peer closed, -2 the peer reset the
// connection, -1 nothing yet or another error.
int Receive(intptr_t socket, uint8_t* buffer, int size, int ms);
constexpr int kReset = -2;
bool SendAll(intptr_t socket, const uint8_t* bytes, int count);
void Close(intptr_t socket);

}  // namespace velpra::testing::sockets
