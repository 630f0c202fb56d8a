// INI text handled the way the Windows private-profile functions handle it, for the
// builds that do not have them and for reading Kestrin's own settings on every build.
#pragma once
#include <optional>
#include <string>

namespace kestrin {

// The text of an INI file after setting `key` in `section` to `value`, as
// WritePrivateProfileString does on Windows:
// - section and key names match without regard to ASCII case and to blanks around them;
//   the first matching section and the first matching key in it are used;
// - an existing key's line becomes "Name=value" (its name as spelt in the file), with the
//   line's own ending kept;
// - a missing key is added after the last non-empty line of its section;
// - a missing section is added at the end of the file, "[section]" and "key=value";
// - the value is written exactly as given;
// - every other line stays byte for byte as it was. New lines end with CR LF.
std::string SetIniValue(const std::string& text, const std::string& section, const std::string& key,
                        const std::string& value);

// The value of `key` in `section`, blanks at both ends removed, as GetPrivateProfileString
// reads it; nothing when the section or key is missing.
std::optional<std::string> GetIniValue(const std::string& text, const std::string& section, const std::string& key);

}  // namespace kestrin
