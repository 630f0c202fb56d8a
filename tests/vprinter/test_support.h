// Helpers for the virtual printer's tests: byte-stream building, shell commands, events.
// Temporary folders and files are tests/support/temp_folder.h's.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "vprinter/event.h"

namespace vptest {

using Bytes = std::vector<std::uint8_t>;

// Builds printer command streams byte by byte, independently of the library under test.
class Stream {
 public:
  Stream& raw(std::initializer_list<int> bytes);
  Stream& raw(const Bytes& bytes);
  Stream& text(const std::string& s);
  // GS ( k pL pH cn fn params...
  Stream& symbolCommand(int cn, int fn, const Bytes& params);
  Stream& qr(const std::string& data, int moduleSize, int level);  // model 2, store, print
  Stream& pdf417(const std::string& data, int columns, int moduleWidth, int rowHeight, int level);
  // GS k m n d... (m >= 65) or GS k m d... NUL (m <= 6)
  Stream& barcode(int m, const std::string& data);
  // GS 8 L ... fn 112 with the rows given, then GS ( L fn 50.
  Stream& raster(int width, int height, const Bytes& rows, int scaleX = 1, int scaleY = 1);
  const Bytes& bytes() const { return b_; }
  operator const Bytes&() const { return b_; }

 private:
  Bytes b_;
};

// A receipt that uses most of what the decoder knows, with a status request inside.
Bytes GoldenReceipt();

// Rows of a width x height image from a fixed pseudo-random sequence.
Bytes PatternRows(int width, int height, std::uint32_t seed);

// Runs a shell command and returns what it printed on standard output.
std::string RunCommand(const std::string& command, int* exitCode = nullptr);

// The events as the job JSON shows them, for comparisons with readable differences.
std::string EventsText(const std::vector<vprinter::Event>& events);

// The folder of this test group's sources (golden files, seeds).
std::string SourceDir();

}  // namespace vptest
