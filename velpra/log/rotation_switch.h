// The switch that turns the archiving of old day files off, read anew for every day file
// the rotation would pack. Chosen by the build:
//   Windows (rotation_switch_win32.cpp): the registry value "NaoCompactarLog" under
//     HKEY_LOCAL_MACHINE\SOFTWARE\TALVO\InterfaceTalvo. Up to four bytes of its data are
//     taken as a little-endian number whatever the value's type (a REG_DWORD gives its own
//     value); longer data, a missing value or key, or one that cannot be read count as 0.
//   Linux (rotation_switch_posix.cpp), which has no registry: the environment variable
//     VELPRA_NAO_COMPACTAR_LOG. Unset, empty or a decimal number equal to 0 counts as 0;
//     any other text counts as 1.
#pragma once
#include <cstdint>

namespace velpra {

// Nonzero: leave the day files of other days as text, neither packed nor deleted.
uint32_t ReadNoArchiveSwitch();

}  // namespace velpra
