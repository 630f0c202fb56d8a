#include "core/settings_store.h"

#include "core/settings.h"

namespace kestrin {

void SaveSettings(const std::string& programFolder, const std::string& host, const std::string& accessKey) {
  ReplaceFileContents(programFolder + kConfigFileName, ConfigFileText(programFolder, host));
  WriteIniValue(programFolder + kLocalParametersFileName, kLocalParametersSection, kLocalParametersKey,
                accessKey);
  WriteIniValue(programFolder + kServersFileName, kServersSection, kServersKey, host);
}

}  // namespace kestrin
