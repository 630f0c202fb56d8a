// A fresh folder under the system's temporary folder, removed with everything in it when
// the test ends, and small file helpers used by many tests.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace velpra::testing {

// Creates a folder named PREFIX-<stamp>-<n> under the system's temporary folder that no one
// else had, and returns its path; throws when none can be had.
std::string CreateFreshFolder(const std::string& prefix);

class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::string& path() const { return path_; }
  // The path with the platform's separator at its end, the form in which Kestrin is given
  // its program folder.
  std::string pathWithSeparator() const;
  // The path of a file inside the folder, with the platform's separator.
  std::string file(const std::string& name) const;

 private:
  std::string path_;
};

// The whole file, or nothing when it cannot be read.
std::string ReadFile(const std::string& path);
std::vector<std::uint8_t> ReadBytes(const std::string& path);
bool FileExists(const std::string& path);
void WriteFile(const std::string& path, const std::string& bytes);
void WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes);
// Names of the entries of a folder, sorted.
std::vector<std::string> ListFolder(const std::string& path);

}  // namespace velpra::testing
