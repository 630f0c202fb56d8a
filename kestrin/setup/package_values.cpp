/*
 * Checks the three properties in order, presence before content, and stops at the first failure,
 * so later checks can rely on earlier ones. A default result asks for nothing. The folder and
 * input text are packed into one string and split again at its first LF.
 */
#include "setup/package_values.h"

#include "core/settings.h"

namespace kestrin {
namespace {

PackageValues Refused(const std::string& problem) {
  PackageValues values;
  values.problem = problem;
  return values;
}

}  // namespace

PackageValues DecidePackageValues(const std::string& servidor, const std::string& chave,
                                  const std::string& chaveVazia) {
  const bool hasServer = !servidor.empty();
  const bool hasKey = !chave.empty();
  const bool emptyKey = !chaveVazia.empty();
  if (!hasServer && !hasKey && !emptyKey) return PackageValues();
  // Past this line emptyKey means exactly "1"; a value such as "0" is refused, not read as no.
  if (emptyKey && chaveVazia != "1") return Refused("CHAVEVAZIA vale 1 ou n\xE3o \xE9 dada.");
  if (hasKey && emptyKey) return Refused("CHAVE e CHAVEVAZIA=1 n\xE3o s\xE3o dadas juntas.");
  if (!hasServer) return Refused("CHAVE (ou CHAVEVAZIA=1) sem SERVIDOR: os dois s\xE3o dados juntos.");
  if (!hasKey && !emptyKey) {
    return Refused("SERVIDOR sem CHAVE: os dois s\xE3o dados juntos (para uma chave vazia, CHAVEVAZIA=1).");
  }
  if (IsBlankAddress(servidor)) return Refused(std::string("SERVIDOR: ") + kBlankAddressMessage);
  const struct {
    const char* name;
    const std::string& value;
  } given[] = {{"SERVIDOR", servidor}, {"CHAVE", chave}};
  for (const auto& g : given) {
    const std::string problem = ValueProblem(g.value);
    if (!problem.empty()) return Refused(std::string("O valor de ") + g.name + " cont\xE9m " + problem + ".");
  }
  PackageValues values;
  values.configure = true;
  // An empty key still gets its line: servidor "srv" with CHAVEVAZIA=1 gives
  // "servidor=srv\nchave=\n".
  values.input = "servidor=" + servidor + "\nchave=" + chave + "\n";
  return values;
}

std::string JoinActionData(const std::string& folder, const std::string& input) { return folder + "\n" + input; }

bool SplitActionData(const std::string& data, std::string& folder, std::string& input) {
  const std::size_t end = data.find('\n');
  // An empty folder puts the LF at 0 and is refused like a missing LF, with both outputs left
  // untouched.
  if (end == std::string::npos || end == 0) return false;
  folder = data.substr(0, end);
  input = data.substr(end + 1);
  return true;
}

}  // namespace kestrin
