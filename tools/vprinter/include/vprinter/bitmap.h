// A monochrome picture one byte per dot: the paper, a stored image.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vprinter {

struct Bitmap {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> dots;  // width * height, row by row, 1 = black

  Bitmap() = default;
  Bitmap(int w, int h) : width(w), height(h), dots(std::size_t(w) * std::size_t(h), 0) {}

  bool at(int x, int y) const {
    return x >= 0 && y >= 0 && x < width && y < height && dots[std::size_t(y) * std::size_t(width) + std::size_t(x)];
  }
  std::uint8_t* row(int y) { return dots.data() + std::size_t(y) * std::size_t(width); }
  const std::uint8_t* row(int y) const { return dots.data() + std::size_t(y) * std::size_t(width); }
};

// Makes 1-bit greyscale PNG files (white paper, black dots) one after another. Its compressor
// and buffers are kept from one picture to the next: a replay writes thousands, and asking
// the heap for the compressor's quarter megabyte anew each time costs page faults (under Wine
// above all). One encoder serves one thread.
class PngEncoder {
 public:
  PngEncoder();
  ~PngEncoder();
  PngEncoder(const PngEncoder&) = delete;
  PngEncoder& operator=(const PngEncoder&) = delete;

  // The whole PNG file of the picture, valid until the next call; null when the picture is
  // empty or memory runs out (`error` says which).
  const std::vector<std::uint8_t>* encode(const Bitmap& bitmap, std::string* error);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// Writes a 1-bit greyscale PNG (white paper, black dots).
bool WritePng(const std::string& path, const Bitmap& bitmap, std::string* error);

// Reads any PNG; a dot is black where the picture, laid on white, is darker than mid-grey.
bool ReadPng(const std::string& path, Bitmap& bitmap, std::string* error);

}  // namespace vprinter
