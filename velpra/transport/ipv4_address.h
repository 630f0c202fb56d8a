// Dotted-decimal IPv4 text to an address, as the classic inet_addr reads it: one to four
// parts separated by dots, each decimal, octal (leading 0) or hexadecimal (0x); the last
// part fills the remaining bytes ("10.1" is 10.0.0.1); the text may end in white space.
// No host name is ever looked up. Written once so both builds read an address alike.
#pragma once
#include <cstdint>

namespace velpra {

// True and the address in host byte order when `text` is an address; false otherwise
// (where inet_addr would return the broadcast address 255.255.255.255).
bool ParseIpv4Address(const char* text, uint32_t& address);

}  // namespace velpra
