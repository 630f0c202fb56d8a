// Setting the archive switch from a test, the way each platform keeps it: the registry
// value under Wine (written with reg.exe, as an installer would), the environment variable
// on Linux. Implemented by switch_setting_win32.cpp and switch_setting_posix.cpp.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace velpra::testing {

// Sets the switch to a number in its ordinary form (a REG_DWORD; a decimal text).
void SetSwitch(uint32_t value);
// Removes the switch altogether.
void ClearSwitch();

// Settings particular to one platform, each with whether it turns archiving off.
struct RawSwitchCase {
  std::string label;
  std::function<void()> apply;
  bool archivingOff;
};
std::vector<RawSwitchCase> RawSwitchCases();

}  // namespace velpra::testing
