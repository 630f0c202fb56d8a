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

// An argument as a message may show it: a switch's name, never what follows its '=' (a
// key put in the wrong place, a misspelt /chave), and nothing of an argument that is not a
// switch at all (the tail of a value split by a stray quote).
std::string Shown(const std::string& argument, std::size_t place) {
  if (argument.empty() || argument[0] != '/') {
    return "o argumento n.\xBA " + std::to_string(place) + " (n\xE3o mostrado)";
  }
  const std::size_t equals = argument.find('=');
  if (equals == std::string::npos) return argument;
  return argument.substr(0, equals) + "=(valor n\xE3o mostrado)";
}

// Checks the values and puts them in Windows-1252; the invocation stays Unattended or
// becomes Invalid, naming the switch and what is wrong.
Invocation Checked(Invocation invocation, bool hasHost) {
  if (!hasHost) return Invalid("Falta /servidor=ENDERE\xC7O.");
  if (IsBlankAddress(invocation.host)) return Invalid(kBlankAddressMessage);
  const struct {
    const char* name;
    std::string* value;
  } values[] = {{"/servidor", &invocation.host}, {"/chave", &invocation.key}};
  for (const auto& v : values) {
    const std::string problem = ValueProblem(*v.value);
    if (!problem.empty()) {
      return Invalid(std::string("O valor de ") + v.name + " cont\xE9m " + problem + "; nada foi gravado.");
    }
    *v.value = Windows1252FromUtf8(*v.value);
  }
  return invocation;
}

}  // namespace

Invocation ReadCommandLine(const std::vector<std::string>& arguments) {
  Invocation invocation;
  if (arguments.empty()) return invocation;
  bool silent = false;
  bool hasHost = false;
  bool hasKey = false;
  bool fromInput = false;
  for (const std::string& argument : arguments) {
    if (SameLetters(argument, "/?")) {
      invocation.mode = Invocation::Mode::Usage;
      return invocation;
    }
  }
  std::size_t place = 0;
  for (const std::string& argument : arguments) {
    ++place;
    std::string value;
    bool* seen = nullptr;
    if (SameLetters(argument, "/silencioso")) {
      seen = &silent;
    } else if (SameLetters(argument, "/entrada")) {
      seen = &fromInput;
    } else if (ValueOf(argument, "/servidor", value)) {
      seen = &hasHost;
      invocation.host = value;
    } else if (ValueOf(argument, "/chave", value)) {
      seen = &hasKey;
      invocation.key = value;
    } else {
      return Invalid("Op\xE7\xE3o desconhecida: " + Shown(argument, place));
    }
    // A deployment script that names a switch twice has a fault worth seeing, not a
    // last-one-wins guess.
    if (*seen) return Invalid("Op\xE7\xE3o repetida: " + Shown(argument, place));
    *seen = true;
  }
  if (!silent) return Invalid("/servidor, /chave e /entrada valem somente com /silencioso.");
  if (fromInput) {
    if (hasHost || hasKey) return Invalid("Com /entrada, /servidor e /chave v\xEAm da entrada padr\xE3o.");
    invocation.mode = Invocation::Mode::Unattended;
    invocation.valuesFromInput = true;
    return invocation;
  }
  invocation.mode = Invocation::Mode::Unattended;
  return Checked(invocation, hasHost);
}

Invocation ReadInputValues(const Invocation& given, const std::string& input) {
  Invocation invocation = given;
  invocation.valuesFromInput = false;
  invocation.host.clear();
  invocation.key.clear();
  // A pipe cut short ends without its LF: refused rather than taken as a shorter value.
  if (!input.empty() && input.back() != '\n') return Invalid("A entrada padr\xE3o termina no meio de uma linha.");
  bool hasHost = false;
  bool hasKey = false;
  std::size_t start = 0;
  for (std::size_t place = 1; start < input.size(); ++place) {
    const std::size_t end = input.find('\n', start);
    const std::string line = input.substr(start, end - start);
    start = end + 1;
    std::string value;
    bool* seen = nullptr;
    const char* name = nullptr;
    if (ValueOf("/" + line, "/servidor", value)) {
      seen = &hasHost, name = "servidor";
      invocation.host = value;
    } else if (ValueOf("/" + line, "/chave", value)) {
      seen = &hasKey, name = "chave";
      invocation.key = value;
    } else {
      return Invalid("Linha " + std::to_string(place) + " da entrada padr\xE3o desconhecida (n\xE3o mostrada).");
    }
    if (*seen) return Invalid(std::string("Linha repetida na entrada padr\xE3o: ") + name + "=");
    *seen = true;
  }
  return Checked(invocation, hasHost);
}

std::string UsageText() {
  return "Uso:\r\n"
         "  kestrin.exe\r\n"
         "      abre a janela de configura\xE7\xE3o.\r\n"
         "  kestrin.exe /silencioso /servidor=ENDERE\xC7O [/chave=CHAVE]\r\n"
         "      grava Config.cfg, ParametrosLocais.ini e Servidores.ini sem janela.\r\n"
         "  kestrin.exe /silencioso /entrada\r\n"
         "      o mesmo, com as linhas servidor=ENDERE\xC7O e chave=CHAVE (UTF-8) na entrada padr\xE3o.\r\n"
         "  kestrin.exe /?\r\n"
         "      mostra este texto.\r\n"
         "Sa\xED"
         "da: 0 gravado; 1 erro inesperado (relat\xF3rio salvo); 2 uso incorreto;\r\n"
         "       3 um arquivo n\xE3o p\xF4"
         "de ser gravado (os tr\xEAs ficam como estavam).\r\n"
         "Valores com caracteres de controle, aspas (\") ou fora do Windows-1252 s\xE3o recusados (2).\r\n"
         "As mensagens v\xE3o para o console e para kestrin.log, ao lado do programa.\r\n";
}

}  // namespace kestrin
