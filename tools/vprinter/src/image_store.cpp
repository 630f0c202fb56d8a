/*
 * Looks up a stored picture by its two key codes, first in memory and then as a PNG in the folder,
 * and keeps what it decodes for later calls.
 */
#include "vprinter/image_store.h"

#include <cctype>
#include <filesystem>
#include <vector>

namespace vprinter {

std::shared_ptr<const Bitmap> ImageStore::find(int kc1, int kc2, std::string* error) {
  // Codes 65 and 66 give 65 * 256 + 66 = 16706.
  const int key = kc1 * 256 + kc2;
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = cache_.find(key);
  if (it != cache_.end()) return it->second;
  if (folder_.empty()) return nullptr;
  std::vector<std::string> names = {std::to_string(kc1) + "-" + std::to_string(kc2) + ".png"};
  if (std::isalnum(kc1) && std::isalnum(kc2))
    names.push_back(std::string(1, static_cast<char>(kc1)) + static_cast<char>(kc2) + ".png");
  for (const std::string& name : names) {
    const std::string path = folder_ + "/" + name;
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) continue;
    auto image = std::make_shared<Bitmap>();
    if (!ReadPng(path, *image, error)) return nullptr;
    cache_[key] = image;
    return image;
  }
  // A miss is not cached, so a file added later is found.
  return nullptr;
}

}  // namespace vprinter
