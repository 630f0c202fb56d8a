// Images from BMP files: the file is read here, the commands are built by bmp_reader.
#include <climits>
#include <cstdio>
#include <new>

#include "velpra/commands/bmp_reader.h"
#include "velpra/commands/commands.h"

namespace velpra {
namespace {

struct OpenFile {
  explicit OpenFile(const char* path) : file(std::fopen(path, "rb")) {}
  ~OpenFile() {
    if (file != nullptr) std::fclose(file);
  }
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;
  std::FILE* file;
};

// Up to `count` bytes from `offset` on; fewer where the file ends.
size_t ReadAt(std::FILE* file, uint64_t offset, uint8_t* into, size_t count) {
  // An offset the runtime's seek cannot reach lies past the end of any file it can read.
  if (offset > static_cast<uint64_t>(LONG_MAX)) return 0;
  if (std::fseek(file, static_cast<long>(offset), SEEK_SET) != 0) return 0;
  return std::fread(into, 1, count, file);
}

// Reads the file and appends its command bytes; false, with nothing appended, when the file
// cannot be opened or is refused. Only the headers, the first colour entry and the rows the
// header describes are read, whatever the file's length.
bool AppendFromFile(const char* path, std::vector<uint8_t>& out) {
  OpenFile f(path);
  if (f.file == nullptr) return false;
  uint8_t head[kBmpHeadSize];
  const size_t headCount = ReadAt(f.file, 0, head, sizeof head);
  BmpLayout layout;
  if (ReadBmpLayout(head, headCount, layout) != BmpVerdict::Usable) return false;
  uint8_t colour[4];
  if (ReadAt(f.file, layout.paletteOffset, colour, sizeof colour) != sizeof colour) return false;
  std::vector<uint8_t> pixels(static_cast<size_t>(layout.stride) * layout.height);
  const size_t present = ReadAt(f.file, layout.pixelOffset, pixels.data(), pixels.size());
  AppendRasterCommands(layout, ReadLe32(colour, 0), pixels.data(), present, out);
  return true;
}

}  // namespace

bool AppendBmpFileCommands(const char* path, std::vector<uint8_t>& out) {
  if (path == nullptr) return false;
  try {
    return AppendFromFile(path, out);
  } catch (const std::bad_alloc&) {
    // The areas could not be had: nothing was appended (a vector that cannot grow stays as it was).
    return false;
  }
}

bool PrintBmpSpecial(PrinterDevice& device, const char* bmpPath) {
  std::vector<uint8_t> commands;
  if (!AppendBmpFileCommands(bmpPath, commands)) return false;
  // Store command, raster rows, print command: a part that fails to go out ends the image,
  // so the printer is never told to print a store that did not arrive whole.
  const size_t rows = commands.size() - kRasterHeaderSize - kRasterPrintSize;
  return SendRun(device, commands.data(), kRasterHeaderSize) &&
         SendRun(device, commands.data() + kRasterHeaderSize, rows) &&
         SendRun(device, commands.data() + kRasterHeaderSize + rows, kRasterPrintSize);
}

}  // namespace velpra
