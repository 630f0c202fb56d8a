/*
 * Gives tests folders of their own and reads, writes and lists files in them. File contents pass
 * through in binary mode, so that Windows does not turn "\n" into "\r\n" or back.
 */
#include "tests/support/temp_folder.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace velpra::testing {

// Test processes run side by side, and under Wine they share one temporary folder: a name
// is taken only by the process that creates the folder, never by one that finds it there.
std::string CreateFreshFolder(const std::string& prefix) {
  static std::atomic<int> counter{0};
  const fs::path base = fs::temp_directory_path();
  for (int attempt = 0; attempt < 1000; ++attempt) {
    const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    const fs::path p = base / (prefix + "-" + std::to_string(stamp) + "-" + std::to_string(counter++));
    std::error_code error;
    // create_directory returns false both for a name already there and for an error; either way
    // the next attempt has a new stamp and number.
    if (fs::create_directory(p, error)) return p.string();
  }
  throw std::runtime_error("cannot create a folder of its own under " + base.string());
}

TempFolder::TempFolder() : path_(CreateFreshFolder("velpra-test")) {}

TempFolder::~TempFolder() {
  std::error_code ignored;
  // The form with an error code does not throw for a file still held open, which in a destructor
  // would end the program.
  fs::remove_all(path_, ignored);
}

std::string TempFolder::pathWithSeparator() const { return path_ + static_cast<char>(fs::path::preferred_separator); }

std::string TempFolder::file(const std::string& name) const { return (fs::path(path_) / name).string(); }

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  // For a file that did not open, or an empty one, this inserts nothing and the result is "".
  out << in.rdbuf();
  return out.str();
}

std::vector<std::uint8_t> ReadBytes(const std::string& path) {
  const std::string bytes = ReadFile(path);
  return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

bool FileExists(const std::string& path) {
  std::error_code ignored;
  // A path that cannot be examined counts as absent.
  return fs::exists(path, ignored);
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

void WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  WriteFile(path, std::string(bytes.begin(), bytes.end()));
}

std::vector<std::string> ListFolder(const std::string& path) {
  std::vector<std::string> names;
  // Throws when the folder cannot be opened, unlike the readers above, which give back nothing.
  for (const auto& entry : fs::directory_iterator(path)) names.push_back(entry.path().filename().string());
  // The file system promises no order of its own.
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace velpra::testing
