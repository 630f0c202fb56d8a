// What the Windows Installer package does with SERVIDOR, CHAVE and CHAVEVAZIA, decided once
// for the package's own check (before anything is installed) and the values handed to
// Kestrin. Pure functions on UTF-8 strings; the package's actions are
// package_actions_win32.cpp.
#pragma once
#include <string>

namespace kestrin {

struct PackageValues {
  bool configure = false;  // Kestrin is to write its files
  std::string problem;     // why the package refuses the values (Windows-1252), or empty
  std::string input;       // configure: Kestrin's standard input for /entrada
};

// The properties as given (empty when not given; Windows Installer does not tell an empty
// value from a missing one, hence CHAVEVAZIA=1 for an empty key). SERVIDOR with CHAVE or
// with CHAVEVAZIA=1 configures; none of the three configures nothing; anything else, and a
// value Kestrin would refuse, is refused with a message that never shows CHAVE.
PackageValues DecidePackageValues(const std::string& servidor, const std::string& chave, const std::string& chaveVazia);

// The deferred action's data: Kestrin's folder, a LF, then Kestrin's standard input (a
// folder name holds no control character, so the first LF ends it).
std::string JoinActionData(const std::string& folder, const std::string& input);
bool SplitActionData(const std::string& data, std::string& folder, std::string& input);

}  // namespace kestrin
