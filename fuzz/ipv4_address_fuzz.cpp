// libFuzzer entry for the IPv4 address reader of IniciaPorta. No name is ever looked up.
// Besides what the sanitizers catch, it checks that an address read back from its own
// dotted form is the same address, that white space after an address does not change it,
// and, where the C library offers the classic reader (VELPRA_FUZZ_INET_ATON), that both
// readers agree on every text.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "velpra/transport/ipv4_address.h"

#if defined(VELPRA_FUZZ_INET_ATON)
#include <arpa/inet.h>
#endif

namespace {

void Fail(const char* why, const std::string& text) {
  std::fprintf(stderr, "ipv4 fuzz: %s: \"%s\"\n", why, text.c_str());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);  // cut at its first zero
  uint32_t address = 0;
  const bool ok = velpra::ParseIpv4Address(text.c_str(), address);
#if defined(VELPRA_FUZZ_INET_ATON)
  in_addr reference{};
  const bool referenceOk = inet_aton(text.c_str(), &reference) != 0;
  if (ok != referenceOk) Fail(ok ? "read, the C library refuses" : "refused, the C library reads", text);
  if (ok && address != ntohl(reference.s_addr)) Fail("another address than the C library's", text);
#endif
  if (!ok) return 0;
  char dotted[16];
  std::snprintf(dotted, sizeof dotted, "%u.%u.%u.%u", address >> 24, address >> 16 & 0xFF, address >> 8 & 0xFF,
                address & 0xFF);
  uint32_t again = 0;
  if (!velpra::ParseIpv4Address(dotted, again) || again != address) Fail("its dotted form reads otherwise", text);
  uint32_t spaced = 0;
  if (!velpra::ParseIpv4Address((std::string(text.c_str()) + " \t").c_str(), spaced) || spaced != address) {
    Fail("trailing white space changed it", text);
  }
  return 0;
}
