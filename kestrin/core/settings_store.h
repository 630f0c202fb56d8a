// Writing Kestrin's three files into the program folder. The functions declared under
// "Platform seam" have one implementation per platform (settings_store_win32.cpp,
// settings_store_posix.cpp); the steps and their order are written once, in
// settings_store.cpp.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

namespace kestrin {

// Writes Config.cfg, ParametrosLocais.ini and Servidores.ini into programFolder (which ends
// with the platform's separator), all three or none: each file's whole new text (the INI
// files keep every other section, key and line they had) goes to a temporary file in the
// folder, which is read back and compared; only when all three are on disk do they replace
// the files, and a replacement that fails puts the earlier files back as they were. A
// failure raises FileWriteError naming the file. When `written` is given, it receives the
// names of the files that hold the new values afterwards: all three, or on failure none
// (or those that could not be put back, which the error then says).
void SaveSettings(const std::string& programFolder, const std::string& host, const std::string& accessKey,
                  std::vector<std::string>* written = nullptr);

// Gives the file at `path` exactly `bytes`, through a temporary file in the same folder, so
// a failure (a full disk, a locked or read-only file, a folder without write access) leaves
// the old file as it was and no temporary file behind. Throws FileWriteError naming `path`.
void ReplaceFileContents(const std::string& path, const std::string& bytes);

// Sets key=value in a section of the INI file at `path` as the private-profile functions
// would (SetIniValue), writing the whole file through ReplaceFileContents. Throws
// FileWriteError naming `path`.
void WriteIniValue(const std::string& path, const std::string& section, const std::string& key,
                   const std::string& value);

// Temporary files are named "~k" + 4 hex digits + ".tmp" (10 characters), no longer than the
// shortest file they stand in for ("Config.cfg"), so that a folder in which the files fit
// never makes a temporary name too long.
inline constexpr std::size_t kTemporaryNameLength = 10;
std::string TemporaryName(unsigned number);

// Platform seam.

// The whole content of a file, or false when it cannot be read (missing or not).
bool ReadWholeFile(const std::string& path, std::string& bytes);

// The content of a file that may be missing: true with its bytes, false when there is no
// such file. Throws FileWriteError naming `path` when a file is there but cannot be read,
// as its content would otherwise be lost.
bool ReadExistingFile(const std::string& path, std::string& bytes);

// A new file named TemporaryName(n) in `folder` for some n, holding `bytes`, put on disk,
// read back and compared. Returns its path. On failure no file is left and FileWriteError
// names `forPath`, the file it was to replace.
std::string WriteTemporaryFile(const std::string& folder, const std::string& forPath, const std::string& bytes);

// Moves the temporary file over `path`, replacing it. Throws FileWriteError naming `path`.
void PutInPlace(const std::string& temporary, const std::string& path);

// Removes a file; false when it could not (a missing file counts as removed).
bool RemoveFile(const std::string& path);

}  // namespace kestrin
