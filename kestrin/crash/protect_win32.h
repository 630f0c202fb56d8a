// The crash mail password under the Windows Data Protection API: only the same Windows
// account (or, with machine scope, the same computer) can turn it back into text.
#pragma once
#include <optional>
#include <string>

namespace kestrin::crash {

std::optional<std::string> ProtectSecret(const std::string& secret, bool machineScope);
std::optional<std::string> UnprotectSecret(const std::string& blob);

// Overwrites a string's bytes before it is released.
void WipeSecret(std::string& secret);

}  // namespace kestrin::crash
