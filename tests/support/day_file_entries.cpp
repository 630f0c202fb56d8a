#include "tests/support/day_file_entries.h"

#include <zip.h>

#include <algorithm>
#include <filesystem>

#include "tests/support/temp_folder.h"

namespace velpra::testing {
namespace {

bool IsDayLogName(const std::string& name, const char* extension) {
  return name.rfind("tvlog_", 0) == 0 && name.size() == 12 && name.compare(8, 4, extension) == 0;
}

// The text of every entry of one archive, in the archive's order; nothing when it cannot be
// read (the caller's comparison then shows what is missing).
std::string ArchiveText(const std::string& path) {
  int error = 0;
  zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY, &error);
  if (archive == nullptr) return "";
  std::string text;
  const zip_int64_t count = zip_get_num_entries(archive, 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    zip_file_t* entry = zip_fopen_index(archive, static_cast<zip_uint64_t>(i), 0);
    if (entry == nullptr) continue;
    char buffer[65536];
    zip_int64_t got = 0;
    while ((got = zip_fread(entry, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<size_t>(got));
    zip_fclose(entry);
  }
  zip_close(archive);
  return text;
}

}  // namespace

std::vector<std::string> DayFileEntries(const std::string& path) { return EntriesOfText(ReadFile(path)); }

std::vector<std::string> EntriesOfText(const std::string& text) {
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
    if (IsDayLogName(name, ".txt")) return folder + "/" + name;
  }
  return "";
}

std::string LoggedText(const std::string& folder) {
  // Packed in the order they were written: by the time of their last change, not by name,
  // which wraps at the month's end.
  std::vector<std::pair<std::filesystem::file_time_type, std::string>> archives;
  for (const std::string& name : ListFolder(folder)) {
    if (!IsDayLogName(name, ".zip")) continue;
    std::error_code error;
    const std::string path = folder + "/" + name;
    archives.emplace_back(std::filesystem::last_write_time(path, error), path);
  }
  std::sort(archives.begin(), archives.end());
  std::string text;
  for (const auto& archive : archives) text += ArchiveText(archive.second);
  const std::string dayFile = FindDayFile(folder);
  if (!dayFile.empty()) text += ReadFile(dayFile);
  return text;
}

std::vector<std::string> LoggedEntries(const std::string& folder) { return EntriesOfText(LoggedText(folder)); }

}  // namespace velpra::testing
