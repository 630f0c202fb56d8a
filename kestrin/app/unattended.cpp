#include "app/unattended.h"

#include <vector>

#include "app/command_line.h"
#include "core/settings.h"
#include "core/settings_store.h"

namespace kestrin {
namespace {

std::string Joined(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& name : names) text += (text.empty() ? "" : ", ") + name;
  return text;
}

}  // namespace

int RunUnattended(const std::string& programFolder, const std::string& host, const std::string& key, const Say& say) {
  std::vector<std::string> written;
  try {
    SaveSettings(programFolder, host, key, &written);
  } catch (const FileWriteError& e) {
    say(std::string("Erro ao gravar: ") + e.what());
    // The three files are written together or not at all (SaveSettings); only a file that
    // could not be put back holds the new values.
    say(written.empty() ? std::string("Nenhum arquivo foi alterado; os tr\xEAs continuam como estavam.")
                        : "Ficaram com os valores novos: " + Joined(written) + ".");
    return kExitNotWritten;
  }
  say("Configura\xE7\xE3o gravada em " + programFolder + " (" + Joined(written) + "), servidor " + TrimAddress(host) +
      ".");
  return kExitWritten;
}

}  // namespace kestrin
