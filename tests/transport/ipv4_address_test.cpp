// Reading an address the way inet_addr does, without ever looking up a name.
#include <gtest/gtest.h>

#include "velpra/transport/ipv4_address.h"

namespace velpra {
namespace {

struct AddressCase {
  const char* text;
  bool valid;
  uint32_t address;
};

// The last part may fill the bytes left over: 65535 fits the two after "1.2" but not the single
// one after "1.2.3". In "08" the leading 0 means octal, where 8 is no digit.
const AddressCase kCases[] = {
    {"127.0.0.1", true, 0x7F000001},
    {"10.0.0.1", true, 0x0A000001},
    {"255.255.255.255", true, 0xFFFFFFFF},
    {"0.0.0.0", true, 0},
    {"1.2.3", true, 0x01020003},
    {"1.2", true, 0x01000002},
    {"16909060", true, 0x01020304},
    {"0x7f.0.0.1", true, 0x7F000001},
    {"0X7F000001", true, 0x7F000001},
    {"017.0.0.1", true, 0x0F000001},
    {"10.0.0.1 trailing", true, 0x0A000001},
    {"10.0.0.1\t", true, 0x0A000001},
    {"1.2.3.65535", false, 0},
    {"1.2.65535", true, 0x0102FFFF},
    {"1.2.65536", false, 0},
    {"256.0.0.1", false, 0},
    {"1.2.3.4.5", false, 0},
    {"1..2.3", false, 0},
    {"1.2.3.", false, 0},
    {".1.2.3", false, 0},
    {"", false, 0},
    {"printer-host", false, 0},
    {"08.1.1.1", false, 0},
    {"0x", false, 0},
    {"1.2.3.4x", false, 0},
    {" 1.2.3.4", false, 0},
    {"4294967296", false, 0},
    {"99999999999999999999", false, 0},
    {"-1.2.3.4", false, 0},
    {"+1.2.3.4", false, 0},
};

TEST(Ipv4AddressTest, ReadsAsInetAddr) {
  for (const AddressCase& c : kCases) {
    SCOPED_TRACE(c.text);
    // The starting value matches no expected address, so a result never written is noticed, even
    // for 0.0.0.0.
    uint32_t address = 0xDEADBEEF;
    EXPECT_EQ(ParseIpv4Address(c.text, address), c.valid);
    if (c.valid) {
      EXPECT_EQ(address, c.address);
    }
  }
  uint32_t address = 0;
  EXPECT_FALSE(ParseIpv4Address(nullptr, address));
  // A number this long must be refused and not wrap round to some 32-bit value.
  EXPECT_FALSE(ParseIpv4Address(std::string(100000, '1').c_str(), address));
}

}  // namespace
}  // namespace velpra
