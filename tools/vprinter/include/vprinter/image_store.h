// The images stored in the printer, which a job prints by key.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

#include "vprinter/bitmap.h"

namespace vprinter {

// Images stored in the printer, looked up by key in a folder of PNG files. The file for
// key codes (kc1, kc2) is "<kc1>-<kc2>.png" in decimal ("32-65.png"), or "<c1><c2>.png"
// when both codes are letters or digits ("A1.png"). Files are read once and kept.
class ImageStore {
 public:
  explicit ImageStore(std::string folder = {}) : folder_(std::move(folder)) {}

  // The image with this key, or null when there is none (error says why when a file
  // exists but cannot be read).
  std::shared_ptr<const Bitmap> find(int kc1, int kc2, std::string* error);

 private:
  std::string folder_;
  std::mutex mutex_;
  std::map<int, std::shared_ptr<const Bitmap>> cache_;
};

}  // namespace vprinter
