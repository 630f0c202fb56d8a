// Writing Kestrin's three files into the program folder. The two functions declared in
// "Platform seam" have one implementation per platform (settings_store_win32.cpp,
// settings_store_posix.cpp); the order of the steps is written once, here.
#pragma once
#include <string>
#include <vector>

namespace kestrin {

// Writes Config.cfg, then ParametrosLocais.ini, then Servidores.ini into programFolder
// (which ends with the platform's separator). The first file that cannot be written
// raises FileWriteError and the later files are left alone. When `written` is given, the
// name of each file is added to it once the file is written, so a caller that catches the
// error can say which files it holds.
void SaveSettings(const std::string& programFolder, const std::string& host, const std::string& accessKey,
                  std::vector<std::string>* written = nullptr);

// Platform seam.

// Gives the file at `path` exactly `bytes`. The new content is written completely to a
// temporary file in the same folder which then replaces the file, so a failure (a full
// disk, a locked or read-only file, a folder without write access) leaves the old file as
// it was and no temporary file behind. Throws FileWriteError naming `path`.
void ReplaceFileContents(const std::string& path, const std::string& bytes);

// Sets key=value in a section of the INI file at `path`: on Windows through the
// private-profile functions, elsewhere with SetIniValue. Throws FileWriteError naming
// `path`.
void WriteIniValue(const std::string& path, const std::string& section, const std::string& key,
                   const std::string& value);

// The whole content of a file, or nothing when it cannot be read.
bool ReadWholeFile(const std::string& path, std::string& bytes);

}  // namespace kestrin
