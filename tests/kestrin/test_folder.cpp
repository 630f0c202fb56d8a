/*
 * Gives each test a scratch directory that lives as long as its TestFolder object, plus thin
 * helpers over std::filesystem and binary streams. The constructor stores the path with its
 * separator, the destructor deletes by that same string, and failed reads and writes throw
 * std::runtime_error.
 */
#include "test_folder.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#ifdef _WIN32
#include <windows.h>
#endif

namespace fs = std::filesystem;

namespace kestrin::testing {

TestFolder::TestFolder() {
  static std::atomic<unsigned> counter{0};
  const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
  for (int attempt = 0; attempt < 100; ++attempt) {
    const fs::path candidate = fs::temp_directory_path() /
                               ("kestrin-test-" + std::to_string(stamp) + "-" + std::to_string(counter++));
    // False means the name is taken, so the loop tries the next counter value; other errors throw
    // at once.
    if (fs::create_directory(candidate)) {
      folder_ = candidate.string() + static_cast<char>(fs::path::preferred_separator);
      return;
    }
  }
  throw std::runtime_error("cannot create a test folder");
}

TestFolder::~TestFolder() {
  // With an error_code, a file still held open does not make the destructor throw.
  std::error_code ignored;
  fs::remove_all(folder_, ignored);
}

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::ostringstream bytes;
  // An empty file sets failbit on bytes here, but str() still returns an empty string.
  bytes << in.rdbuf();
  return bytes.str();
}

void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
  if (!out) throw std::runtime_error("cannot write " + path);
}

bool Exists(const std::string& path) { return fs::exists(path); }

void MakeFolder(const std::string& path) { fs::create_directories(path); }

std::vector<std::string> ListNames(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  // directory_iterator gives no fixed order, so unsorted names could not be compared with a fixed
  // list.
  std::sort(names.begin(), names.end());
  return names;
}

bool UnderWine() {
#ifdef _WIN32
  const HMODULE ntdll = GetModuleHandleA("ntdll.dll");
  return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
#else
  return false;
#endif
}

}  // namespace kestrin::testing
