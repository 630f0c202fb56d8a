#include "core/settings_store.h"

#include <cstdio>

#include "core/ini_text.h"
#include "core/settings.h"

namespace kestrin {
namespace {

// The folder part of a path, with its separator.
std::string FolderOf(const std::string& path) {
  const std::size_t separator = path.find_last_of("\\/");
  return separator == std::string::npos ? std::string() : path.substr(0, separator + 1);
}

struct PlannedFile {
  const char* name;
  std::string path;
  bool existed = false;
  std::string before;
  std::string after;
  std::string temporary;
};

void RemoveTemporaries(std::vector<PlannedFile>& files) {
  for (PlannedFile& file : files) {
    if (!file.temporary.empty()) RemoveFile(file.temporary);
    file.temporary.clear();
  }
}

// Puts a file back as it was before SaveSettings; false when that failed too.
bool Restore(const PlannedFile& file) {
  if (!file.existed) return RemoveFile(file.path);
  try {
    ReplaceFileContents(file.path, file.before);
    return true;
  } catch (const FileWriteError&) {
    return false;
  }
}

}  // namespace

std::string TemporaryName(unsigned number) {
  char name[kTemporaryNameLength + 1];
  std::snprintf(name, sizeof name, "~k%04x.tmp", number & 0xFFFFu);
  return name;
}

void ReplaceFileContents(const std::string& path, const std::string& bytes) {
  const std::string temporary = WriteTemporaryFile(FolderOf(path), path, bytes);
  try {
    PutInPlace(temporary, path);
  } catch (const FileWriteError&) {
    RemoveFile(temporary);
    throw;
  }
}

void WriteIniValue(const std::string& path, const std::string& section, const std::string& key,
                   const std::string& value) {
  std::string text;
  if (!ReadExistingFile(path, text)) text.clear();
  ReplaceFileContents(path, SetIniValue(text, section, key, value));
}

void SaveSettings(const std::string& programFolder, const std::string& host, const std::string& accessKey,
                  std::vector<std::string>* written) {
  std::vector<PlannedFile> files(3);
  files[0].name = kConfigFileName;
  files[1].name = kLocalParametersFileName;
  files[2].name = kServersFileName;
  for (PlannedFile& file : files) {
    file.path = programFolder + file.name;
    file.existed = ReadExistingFile(file.path, file.before);
  }
  files[0].after = ConfigFileText(programFolder, host);
  files[1].after = SetIniValue(files[1].before, kLocalParametersSection, kLocalParametersKey, accessKey);
  files[2].after = SetIniValue(files[2].before, kServersSection, kServersKey, host);

  // Every new text on disk first: a full disk or a refused folder stops here, before any
  // file has changed.
  try {
    for (PlannedFile& file : files) file.temporary = WriteTemporaryFile(programFolder, file.path, file.after);
  } catch (const FileWriteError&) {
    RemoveTemporaries(files);
    throw;
  }
  for (std::size_t i = 0; i < files.size(); ++i) {
    try {
      PutInPlace(files[i].temporary, files[i].path);
      files[i].temporary.clear();
    } catch (const FileWriteError& e) {
      // A file that cannot be replaced (read-only, locked, in use): the files already
      // replaced get their old content back, so the client never reads a mix of two
      // configurations.
      RemoveTemporaries(files);
      std::string notRestored;
      for (std::size_t j = 0; j < i; ++j) {
        if (Restore(files[j])) continue;
        if (written != nullptr) written->push_back(files[j].name);
        notRestored += (notRestored.empty() ? "" : ", ") + files[j].path;
      }
      if (notRestored.empty()) throw;
      throw FileWriteError(std::string(e.what()) +
                           " The files written before it could not be put back: " + notRestored);
    }
  }
  if (written != nullptr) {
    for (const PlannedFile& file : files) written->push_back(file.name);
  }
}

}  // namespace kestrin
