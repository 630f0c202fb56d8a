// Where the running program is: its path, its folder (with the trailing backslash, as
// Kestrin writes its files there) and its name.
#pragma once
#include <string>

namespace kestrin {

std::string ProgramPath();
std::string ProgramFolder();
// The file name without its extension ("kestrin" for kestrin.exe).
std::string ProgramName();

}  // namespace kestrin
