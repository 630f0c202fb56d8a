/*
 * Keeps the switch in this process's own environment, so a setting lasts until it is replaced or
 * cleared.
 */
#include <cstdlib>
#include <string>

#include "tests/log_rotation/switch_setting.h"

namespace velpra::testing {
namespace {
constexpr const char* kVariable = "VELPRA_NAO_COMPACTAR_LOG";

void SetText(const char* text) { setenv(kVariable, text, 1); }
}  // namespace

void SetSwitch(uint32_t value) { SetText(std::to_string(value).c_str()); }
void ClearSwitch() { unsetenv(kVariable); }

std::vector<RawSwitchCase> RawSwitchCases() {
  // Unset, empty and "000" leave archiving on just as "0" does, while -3 and a word that is no
  // number turn it off.
  return {
      {"unset", [] { ClearSwitch(); }, false},  {"empty", [] { SetText(""); }, false},
      {"zero", [] { SetText("0"); }, false},    {"zeros", [] { SetText("000"); }, false},
      {"one", [] { SetText("1"); }, true},      {"negative", [] { SetText("-3"); }, true},
      {"a word", [] { SetText("yes"); }, true},
  };
}

}  // namespace velpra::testing
