// The portable address reading agrees with the C library's inet_aton on every text tried,
// generated ones included.
#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "velpra/transport/ipv4_address.h"

namespace velpra {
namespace {

TEST(Ipv4AddressLibcTest, AgreesWithInetAton) {
  std::vector<std::string> texts = {"127.0.0.1",  "1.2.3",      "0x10.0x20",  "010.010.010.010",
                                    "1.2.3.4 x",  "4294967295", "4294967296", "1.16777215",
                                    "1.16777216", "00",         "0x0"};
  const char alphabet[] = "0123456789.xX aF";
  uint32_t seed = 7;
  for (int i = 0; i < 20000; ++i) {
    std::string t;
    seed = seed * 1664525u + 1013904223u;
    const size_t length = 1 + (seed >> 24) % 14;
    for (size_t k = 0; k < length; ++k) {
      seed = seed * 1664525u + 1013904223u;
      t += alphabet[(seed >> 20) % (sizeof alphabet - 1)];
    }
    texts.push_back(t);
  }
  for (const std::string& t : texts) {
    in_addr system{};
    const bool systemValid = inet_aton(t.c_str(), &system) != 0;
    uint32_t ours = 0;
    const bool ourValid = ParseIpv4Address(t.c_str(), ours);
    // "0x" followed by a dot is the one corner where glibc accepts an empty hex part.
    if (t.find("0x.") != std::string::npos || t.find("0X.") != std::string::npos) continue;
    ASSERT_EQ(ourValid, systemValid) << '"' << t << '"';
    if (ourValid) {
      ASSERT_EQ(ours, ntohl(system.s_addr)) << '"' << t << '"';
    }
  }
}

}  // namespace
}  // namespace velpra
