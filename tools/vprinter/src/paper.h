// The paper of one job: its dots and the print line's place on it. Drawing outside the
// paper is clipped, and the paper stops at a limit; feeding past the limit is remembered so
// that the job can say it was cut off.
#pragma once

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "vprinter/bitmap.h"

namespace vprinter::detail {

class Paper {
 public:
  // `spare`, when given, lends its memory to this paper (its dots are not kept).
  Paper(int width, int maxHeight, std::vector<std::uint8_t>* spare) : width_(width), max_(maxHeight) {
    bitmap_.width = width;
    if (spare != nullptr) {
      bitmap_.dots.swap(*spare);
      bitmap_.dots.clear();
    }
  }

  int Width() const { return width_; }
  int Limit() const { return max_; }
  // The print line: where the next line or block is drawn.
  int Y() const { return y_; }
  bool Clipped() const { return clipped_; }

  // Feeds the paper; a negative amount feeds nothing.
  void Advance(long long dots) {
    const long long y = y_ + std::max(dots, 0LL);
    if (y > max_) clipped_ = true;
    y_ = static_cast<int>(std::min<long long>(y, max_));
  }
  // Where a block `width` dots wide starts under alignment `align` (0 left, 1 centre, 2 right).
  int AlignedX(int width, int align) const {
    const int free = width_ - width;
    if (free <= 0) return 0;
    return align == 1 ? free / 2 : align == 2 ? free : 0;
  }

  void Fill(int x, int y, int w, int h, std::uint8_t value = 1) {
    const int x0 = std::max(x, 0), x1 = std::min(x + w, width_);
    const int y0 = std::max(y, 0), y1 = std::min(y + h, max_);
    if (x0 >= x1 || y0 >= y1) return;
    Grow(y1);
    for (int r = y0; r < y1; ++r) std::fill(bitmap_.row(r) + x0, bitmap_.row(r) + x1, value);
  }
  void Set(int x, int y) {
    if (x < 0 || y < 0 || x >= width_ || y >= max_) return;
    Grow(y + 1);
    bitmap_.row(y)[x] = 1;
  }
  // A row that Grow() has made exist, for drawing many dots of it at once.
  std::uint8_t* Row(int y) { return bitmap_.row(y); }
  // Makes the rows above `bottom` exist; the caller has clipped bottom to the limit.
  void Grow(int bottom) {
    if (bottom <= bitmap_.height) return;
    // In large steps: each step moves what is drawn, and a receipt is a few hundred rows.
    const int rows = std::min(std::max({bottom, bitmap_.height * 2, kFirstRows}), max_);
    bitmap_.dots.resize(std::size_t(width_) * std::size_t(rows), 0);
    bitmap_.height = rows;
  }
  // The paper down to the print line (at least one row), handed over.
  Bitmap Take() {
    const int height = std::clamp(y_, 1, max_);
    Grow(height);
    bitmap_.dots.resize(std::size_t(width_) * std::size_t(height));
    bitmap_.height = height;
    return std::move(bitmap_);
  }

 private:
  static constexpr int kFirstRows = 1024;
  int width_;
  int max_;
  int y_ = 0;
  bool clipped_ = false;
  Bitmap bitmap_;
};

}  // namespace vprinter::detail
