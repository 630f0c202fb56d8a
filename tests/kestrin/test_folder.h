// A fresh folder for one test, removed with its content at the end, and the few file
// helpers Kestrin's tests need. Paths use the platform's own separator, and folder() ends
// with it, as Kestrin's program folder does.
#pragma once
#include <string>
#include <vector>

namespace kestrin::testing {

class TestFolder {
 public:
  TestFolder();
  ~TestFolder();
  TestFolder(const TestFolder&) = delete;
  TestFolder& operator=(const TestFolder&) = delete;
  // The folder with its trailing separator.
  const std::string& folder() const { return folder_; }
  std::string file(const std::string& name) const { return folder_ + name; }

 private:
  std::string folder_;
};

std::string ReadBytes(const std::string& path);
void WriteBytes(const std::string& path, const std::string& bytes);
bool Exists(const std::string& path);
void MakeFolder(const std::string& path);
// Names of the entries of a folder, sorted.
std::vector<std::string> ListNames(const std::string& folder);
// True when the Windows build runs under Wine rather than on Windows.
bool UnderWine();

}  // namespace kestrin::testing
