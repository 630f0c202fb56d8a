// The ports present on Linux, where the library's POSIX layer opens them: COMN is
// VELPRA_SERIAL_DIR/comN when that variable is set, else /dev/ttyS(N-1); USB is the "lp"
// entries of VELPRA_USB_DIR, else of /dev/usb.
#include <dirent.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "ports/port_list.h"

namespace velpra::cli {
namespace {

std::string FolderFrom(const char* variable, const char* fallback) {
  const char* folder = std::getenv(variable);
  return folder != nullptr && folder[0] != '\0' ? folder : fallback;
}

std::vector<std::string> EntriesStartingWith(const std::string& folder, const char* prefix) {
  std::vector<std::string> names;
  if (DIR* d = opendir(folder.c_str())) {
    while (const dirent* e = readdir(d))
      if (std::strncmp(e->d_name, prefix, std::strlen(prefix)) == 0) names.emplace_back(e->d_name);
    closedir(d);
  }
  return names;
}

// The number after `prefix` when nothing but digits follow it, written as the library
// writes it (no leading zero) and at most 9 of them, so that it fits an int; -1 otherwise.
int NumberAfter(const std::string& name, std::size_t prefix) {
  const std::size_t digits = name.size() - prefix;
  if (digits == 0 || digits > 9 || (digits > 1 && name[prefix] == '0')) return -1;
  for (std::size_t i = prefix; i < name.size(); ++i)
    if (name[i] < '0' || name[i] > '9') return -1;
  return std::atoi(name.c_str() + prefix);
}

// The kernel makes ttyS nodes whether or not a UART answers behind them; sysfs tells the
// kind of UART found, 0 for none. Where sysfs says nothing the node is taken as present.
bool HasUart(const std::string& node) {
  std::ifstream type("/sys/class/tty/" + node + "/type");
  int kind = -1;
  if (!(type >> kind)) return true;
  return kind != 0;
}

}  // namespace

std::vector<FoundPort> ListComPorts() {
  std::vector<FoundPort> ports;
  const char* serialDir = std::getenv("VELPRA_SERIAL_DIR");
  if (serialDir != nullptr && serialDir[0] != '\0') {
    for (const std::string& name : EntriesStartingWith(serialDir, "com")) {
      const int n = NumberAfter(name, 3);
      if (n > 0) ports.push_back({n, std::string(serialDir) + "/" + name});
    }
  } else {
    for (const std::string& name : EntriesStartingWith("/dev", "ttyS")) {
      const int n = NumberAfter(name, 4);
      if (n >= 0 && HasUart(name)) ports.push_back({n + 1, "/dev/" + name});
    }
  }
  std::sort(ports.begin(), ports.end(),
            [](const FoundPort& a, const FoundPort& b) { return a.comNumber < b.comNumber; });
  return ports;
}

std::vector<FoundPort> ListUsbPrinters() {
  const std::string folder = FolderFrom("VELPRA_USB_DIR", "/dev/usb");
  std::vector<std::string> names = EntriesStartingWith(folder, "lp");
  // The library's order: by the number after "lp", then by name (lp2 before lp10).
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    const long na = std::strtol(a.c_str() + 2, nullptr, 10), nb = std::strtol(b.c_str() + 2, nullptr, 10);
    return na != nb ? na < nb : a < b;
  });
  std::vector<FoundPort> devices;
  for (const std::string& name : names) devices.push_back({0, folder + "/" + name});
  return devices;
}

}  // namespace velpra::cli
