/*
 * Turns an environment variable's text into 0 or 1.
 */
#include <cerrno>
#include <cstdlib>

#include "velpra/log/rotation_switch.h"

namespace velpra {

uint32_t ReadNoArchiveSwitch() {
  const char* text = std::getenv("VELPRA_NAO_COMPACTAR_LOG");
  if (text == nullptr || *text == '\0') return 0;
  char* end = nullptr;
  errno = 0;
  const long number = std::strtol(text, &end, 10);
  // Unparsed characters or overflow give 1: "00" yields 0, but "0x" stops at the x.
  if (errno == 0 && *end == '\0' && number == 0) return 0;
  return 1;
}

}  // namespace velpra
