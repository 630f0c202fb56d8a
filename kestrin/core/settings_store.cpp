#include "core/settings_store.h"

#include "core/settings.h"

namespace kestrin {

void SaveSettings(const std::string& programFolder, const std::string& host, const std::string& accessKey,
                  std::vector<std::string>* written) {
  const auto note = [written](const char* name) {
    if (written != nullptr) written->push_back(name);
  };
  ReplaceFileContents(programFolder + kConfigFileName, ConfigFileText(programFolder, host));
  note(kConfigFileName);
  WriteIniValue(programFolder + kLocalParametersFileName, kLocalParametersSection, kLocalParametersKey,
                accessKey);
  note(kLocalParametersFileName);
  WriteIniValue(programFolder + kServersFileName, kServersSection, kServersKey, host);
  note(kServersFileName);
}

}  // namespace kestrin
