#include "app/command_line.h"

#include <cctype>

#include "core/settings.h"

namespace kestrin {
namespace {

bool SameLetters(const std::string& text, const char* name) {
  std::size_t i = 0;
  for (; name[i] != '\0'; ++i) {
    if (i >= text.size()) return false;
    if (std::tolower(static_cast<unsigned char>(text[i])) != std::tolower(static_cast<unsigned char>(name[i]))) {
      return false;
    }
  }
  return i == text.size();
}

// True when `argument` is `/name=value`; `value` then holds what follows the first '='.
bool ValueOf(const std::string& argument, const char* name, std::string& value) {
  const std::size_t equals = argument.find('=');
  if (equals == std::string::npos || !SameLetters(argument.substr(0, equals), name)) return false;
  value = argument.substr(equals + 1);
  return true;
}

Invocation Invalid(const std::string& problem) {
  Invocation invocation;
  invocation.mode = Invocation::Mode::Invalid;
  invocation.problem = problem;
  return invocation;
}

}  // namespace

Invocation ReadCommandLine(const std::vector<std::string>& arguments) {
  Invocation invocation;
  if (arguments.empty()) return invocation;
  bool silent = false;
  bool hasHost = false;
  bool hasKey = false;
  for (const std::string& argument : arguments) {
    if (SameLetters(argument, "/?")) {
      invocation.mode = Invocation::Mode::Usage;
      return invocation;
    }
  }
  for (const std::string& argument : arguments) {
    std::string value;
    bool* seen = nullptr;
    if (SameLetters(argument, "/silencioso")) {
      seen = &silent;
    } else if (ValueOf(argument, "/servidor", value)) {
      seen = &hasHost;
      invocation.host = value;
    } else if (ValueOf(argument, "/chave", value)) {
      seen = &hasKey;
      invocation.key = value;
    } else {
      return Invalid("Op\xE7\xE3o desconhecida: " + argument);
    }
    // A deployment script that names a switch twice has a fault worth seeing, not a
    // last-one-wins guess.
    if (*seen) return Invalid("Op\xE7\xE3o repetida: " + argument);
    *seen = true;
  }
  if (!silent) return Invalid("/servidor e /chave valem somente com /silencioso.");
  if (!hasHost) return Invalid("Falta /servidor=ENDERE\xC7O.");
  if (IsBlankAddress(invocation.host)) return Invalid(kBlankAddressMessage);
  invocation.mode = Invocation::Mode::Unattended;
  return invocation;
}

std::string UsageText() {
  return "Uso:\r\n"
         "  kestrin.exe\r\n"
         "      abre a janela de configura\xE7\xE3o.\r\n"
         "  kestrin.exe /silencioso /servidor=ENDERE\xC7O [/chave=CHAVE]\r\n"
         "      grava Config.cfg, ParametrosLocais.ini e Servidores.ini sem janela.\r\n"
         "  kestrin.exe /?\r\n"
         "      mostra este texto.\r\n"
         "Sa\xED" "da: 0 gravado; 1 erro inesperado (relat\xF3rio salvo); 2 uso incorreto;\r\n"
         "       3 um arquivo n\xE3o p\xF4" "de ser gravado.\r\n"
         "As mensagens v\xE3o para o console e para kestrin.log, ao lado do programa.\r\n";
}

}  // namespace kestrin
