// libFuzzer entry for Kestrin's INI updater (the text of a settings file other programs
// also write, so it may hold anything).
// The input is split at its first two zero bytes into a file text, a key and a value; the
// section is one of Kestrin's own. Besides what the sanitizers catch, it checks that a
// value set is read back, that setting it a second time changes nothing, and that the
// file's other sections keep their values.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/ini_text.h"

namespace {

void Fail(const char* why) {
  std::fprintf(stderr, "ini fuzz: %s\n", why);
  std::abort();
}

// What Kestrin ever writes: a name of letters and digits, a value of one line.
std::string NameFrom(const std::string& raw) {
  std::string name;
  for (char c : raw) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) name += c;
  }
  return name.empty() ? std::string("Chave") : name;
}

std::string ValueFrom(const std::string& raw) {
  std::string value;
  for (char c : raw) {
    if (c != '\r' && c != '\n' && c != '\0') value += c;
  }
  const size_t first = value.find_first_not_of(" \t");
  if (first == std::string::npos) return std::string();
  return value.substr(first, value.find_last_not_of(" \t") - first + 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  const size_t a = input.find('\0');
  const size_t b = a == std::string::npos ? std::string::npos : input.find('\0', a + 1);
  const std::string text = input.substr(0, a);
  const std::string key = NameFrom(a == std::string::npos ? std::string() : input.substr(a + 1, b - a - 1));
  const std::string value = ValueFrom(b == std::string::npos ? std::string() : input.substr(b + 1));
  const std::string section = (size & 1) != 0 ? "Servidor" : "Configuracao";
  const std::string other = (size & 1) != 0 ? "Configuracao" : "Servidor";

  const std::string updated = kestrin::SetIniValue(text, section, key, value);
  const std::optional<std::string> read = kestrin::GetIniValue(updated, section, key);
  if (!read || *read != value) Fail("the value set is not read back");
  if (kestrin::SetIniValue(updated, section, key, value) != updated)
    Fail("setting the same value again changed the text");
  if (kestrin::GetIniValue(text, other, key) != kestrin::GetIniValue(updated, other, key)) {
    Fail("another section's value changed");
  }
  return 0;
}
