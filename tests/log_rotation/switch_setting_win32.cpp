#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "tests/log_rotation/switch_setting.h"

namespace velpra::testing {
namespace {

constexpr const char* kKey = "\"HKLM\\SOFTWARE\\TALVO\\InterfaceTalvo\"";

// reg.exe of the Wine prefix, started from this (32-bit) process, writes the same registry
// view that the library reads.
void Reg(const std::string& arguments, bool mustWork = true) {
  const int status = std::system(("reg " + arguments + " >NUL 2>&1").c_str());
  if (mustWork) {
    ASSERT_EQ(status, 0) << "reg " << arguments;
  }
}

void AddValue(const char* type, const std::string& data) {
  Reg(std::string("add ") + kKey + " /v NaoCompactarLog /t " + type + " /d " + data + " /f");
}

}  // namespace

void SetSwitch(uint32_t value) { AddValue("REG_DWORD", std::to_string(value)); }

// Deleting a key that is not there fails, which is fine here.
void ClearSwitch() { Reg(std::string("delete ") + kKey + " /f", false); }

std::vector<RawSwitchCase> RawSwitchCases() {
  return {
      {"no key", [] { ClearSwitch(); }, false},
      {"key without the value", [] { Reg(std::string("add ") + kKey + " /f"); }, false},
      {"REG_DWORD 0", [] { AddValue("REG_DWORD", "0"); }, false},
      {"REG_DWORD 7", [] { AddValue("REG_DWORD", "7"); }, true},
      // The type plays no part: the text "0" is the bytes 30 00, a nonzero number.
      {"REG_SZ \"0\"", [] { AddValue("REG_SZ", "0"); }, true},
      {"REG_BINARY 01", [] { AddValue("REG_BINARY", "01"); }, true},
      // Data longer than four bytes is not read, so it counts as 0.
      {"REG_BINARY of five bytes", [] { AddValue("REG_BINARY", "0100000001"); }, false},
  };
}

}  // namespace velpra::testing
