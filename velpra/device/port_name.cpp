#include "velpra/device/port_name.h"

#include <cstdlib>
#include <cstring>

namespace velpra {
namespace {

// The port number of a COM name: the at most two characters after the prefix, read as atoi
// reads them (so COM123 is port 12 and COMx port 0).
int16_t ComPortNumber(const char* name) {
  char digits[3] = {};
  for (int i = 0; i < 2 && name[3 + i] != '\0'; ++i) digits[i] = name[3 + i];
  return static_cast<int16_t>(std::atoi(digits));
}

bool StartsWith(const char* text, const char* prefix) { return std::strncmp(text, prefix, std::strlen(prefix)) == 0; }

}  // namespace

PortChoice ReadPortName(const char* name, int32_t storedSpeed) {
  PortChoice choice;
  if (std::strcmp(name, "USB") == 0 || std::strcmp(name, "usb") == 0) {
    choice.kind = PortKind::Usb;
    choice.settings.portNumber = 0;
    choice.settings.baudRate = 0;
  } else if (StartsWith(name, "COM") || StartsWith(name, "com")) {
    choice.settings.portNumber = ComPortNumber(name);
    choice.settings.baudRate = storedSpeed;
    choice.kind = choice.settings.portNumber == 0 ? PortKind::Usb : PortKind::Serial;
  } else if (StartsWith(name, "LPT") || StartsWith(name, "lpt") || std::strlen(name) < 8) {
    choice.refused = true;
  } else {
    choice.kind = PortKind::Ethernet;
  }
  return choice;
}

}  // namespace velpra
