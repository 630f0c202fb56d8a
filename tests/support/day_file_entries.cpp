#include "tests/support/day_file_entries.h"

#include "tests/support/temp_folder.h"

namespace velpra::testing {

std::vector<std::string> DayFileEntries(const std::string& path) {
  const std::string text = ReadFile(path);
  std::vector<std::string> entries;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find("\r\n", start);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(start, end - start);
    start = end + 2;
    if (line.rfind("Arquivo criado em ", 0) == 0) continue;
    // "hh:mm:ss  " begins an entry; any other line continues the one before.
    if (line.size() >= 10 && line[2] == ':' && line[5] == ':' && line.compare(8, 2, "  ") == 0) {
      entries.push_back(line.substr(10));
    } else if (!entries.empty()) {
      entries.back() += "\n" + line;
    }
  }
  return entries;
}

std::string FindDayFile(const std::string& folder) {
  for (const std::string& name : ListFolder(folder)) {
    if (name.rfind("tvlog_", 0) == 0 && name.size() == 12 && name.compare(8, 4, ".txt") == 0) return folder + "/" + name;
  }
  return "";
}

}  // namespace velpra::testing
