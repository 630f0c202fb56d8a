// The ports present on Windows. COM ports: the serial device map in the registry, where
// serial drivers enter their ports, joined with the COM names of the DOS device namespace,
// which also holds ports of drivers that skip the map. USB: the members of the interface
// class the library's USB transport searches, in the order SetupAPI gives them.
#include <windows.h>
#include <setupapi.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "ports/port_list.h"
#include "velpra/transport/usb_interface_class_win32.h"

namespace velpra::cli {
namespace {

// The N of "COMN" (any case) when nothing but digits, without a leading zero, follow; else 0.
int ComNumber(const char* name) {
  if (_strnicmp(name, "COM", 3) != 0) return 0;
  const char* digits = name + 3;
  const std::size_t count = std::strlen(digits);
  if (count == 0 || count > 9 || digits[0] == '0') return 0;
  for (std::size_t i = 0; i < count; ++i)
    if (digits[i] < '0' || digits[i] > '9') return 0;
  return std::atoi(digits);
}

void Add(std::vector<FoundPort>& ports, int number, const std::string& where) {
  if (number <= 0) return;
  for (const FoundPort& p : ports)
    if (p.comNumber == number) return;
  ports.push_back({number, where});
}

// Values of HARDWARE\DEVICEMAP\SERIALCOMM: the name is the driver's device object
// (\Device\Serial0), the data the COM name. A value too long for the buffers is no COM name.
void FromSerialMap(std::vector<FoundPort>& ports) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "HARDWARE\\DEVICEMAP\\SERIALCOMM", 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
    return;
  for (DWORD index = 0;; ++index) {
    char name[512];
    char data[64] = {};
    DWORD nameSize = sizeof name, dataSize = sizeof data - 1, type = 0;
    const LONG r = RegEnumValueA(key, index, name, &nameSize, nullptr, &type, reinterpret_cast<BYTE*>(data), &dataSize);
    if (r == ERROR_NO_MORE_ITEMS) break;
    if (r != ERROR_SUCCESS || type != REG_SZ) continue;
    data[dataSize] = '\0';
    Add(ports, ComNumber(data), name);
  }
  RegCloseKey(key);
}

// QueryDosDevice with no name lists every DOS device name; the buffer is grown until the
// list fits, up to a bound no real namespace comes near.
void FromDosDevices(std::vector<FoundPort>& ports) {
  constexpr DWORD kMaxListBytes = 16u << 20;
  std::vector<char> names(64u << 10);
  DWORD length = 0;
  for (;;) {
    length = QueryDosDeviceA(nullptr, names.data(), static_cast<DWORD>(names.size()));
    if (length != 0) break;
    if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || names.size() >= kMaxListBytes) return;
    names.resize(names.size() * 2);
  }
  names.resize(static_cast<std::size_t>(length) + 1, '\0');
  for (const char* name = names.data(); *name != '\0'; name += std::strlen(name) + 1) {
    const int number = ComNumber(name);
    if (number == 0) continue;
    char target[1024] = {};
    Add(ports, number, QueryDosDeviceA(name, target, sizeof target - 1) != 0 ? target : name);
  }
}

}  // namespace

std::vector<FoundPort> ListComPorts() {
  std::vector<FoundPort> ports;
  FromSerialMap(ports);
  FromDosDevices(ports);
  std::sort(ports.begin(), ports.end(),
            [](const FoundPort& a, const FoundPort& b) { return a.comNumber < b.comNumber; });
  return ports;
}

std::vector<FoundPort> ListUsbPrinters() {
  std::vector<FoundPort> devices;
  const HDEVINFO set =
      SetupDiGetClassDevsA(&kUsbPrinterInterface, nullptr, nullptr, DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
  if (set == INVALID_HANDLE_VALUE) return devices;
  for (DWORD index = 0;; ++index) {
    SP_DEVICE_INTERFACE_DATA member{};
    member.cbSize = sizeof member;
    if (!SetupDiEnumDeviceInterfaces(set, nullptr, &kUsbPrinterInterface, index, &member)) break;
    DWORD size = 0;
    SetupDiGetDeviceInterfaceDetailA(set, &member, nullptr, 0, &size, nullptr);
    std::string where = "(no device path)";
    if (size >= sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_A)) {
      std::vector<char> buffer(size + 1, '\0');
      auto* detail = reinterpret_cast<SP_DEVICE_INTERFACE_DETAIL_DATA_A*>(buffer.data());
      detail->cbSize = sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_A);
      if (SetupDiGetDeviceInterfaceDetailA(set, &member, detail, size, nullptr, nullptr)) where = detail->DevicePath;
    }
    devices.push_back({0, where});
  }
  SetupDiDestroyDeviceInfoList(set);
  return devices;
}

}  // namespace velpra::cli
