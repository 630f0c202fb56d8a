#include <windows.h>

#include "velpra/log/rotation_switch.h"

namespace velpra {

uint32_t ReadNoArchiveSwitch() {
  // Read access is all the switch needs; asking for more would fail for every user without
  // administrator rights, and the switch would then never take effect for them.
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\TALVO\\InterfaceTalvo", 0, KEY_READ, &key) != ERROR_SUCCESS) {
    return 0;
  }
  uint32_t value = 0;
  DWORD size = sizeof value;
  const LONG status =
      RegQueryValueExA(key, "NaoCompactarLog", nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size);
  RegCloseKey(key);
  // Longer data (ERROR_MORE_DATA) may have left bytes in the buffer; it is not read.
  return status == ERROR_SUCCESS ? value : 0;
}

}  // namespace velpra
