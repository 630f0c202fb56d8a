#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>

#include <png.h>
#include <zlib.h>

#include "vprinter/bitmap.h"
#include "whole_file.h"

namespace vprinter {
namespace {

// Receipts are white paper with runs of black: run-length matching at zlib's fastest level
// packs them well (18 % larger than its usual matching) in 60 % of the time, and the
// pictures are written as fast as the drawing makes them. A change here changes every
// picture's bytes: the virtual printer and the replay share this encoder.
constexpr int kLevel = 1;
constexpr int kStrategy = Z_RLE;
constexpr int kWindowBits = 15;
constexpr int kMemLevel = 8;
// Rows are packed and handed to the compressor this many bytes at a time, so no copy of the
// whole picture is made besides the file.
constexpr std::size_t kBatchBytes = 32 * 1024;

void PutU32(std::uint8_t* at, std::uint32_t v) {
  at[0] = static_cast<std::uint8_t>(v >> 24);
  at[1] = static_cast<std::uint8_t>(v >> 16);
  at[2] = static_cast<std::uint8_t>(v >> 8);
  at[3] = static_cast<std::uint8_t>(v);
}

// Eight dots make a byte, the first in the high bit; a 1 in the PNG is white. Any byte but 0
// is a black dot.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "PackEight reads the first dot from the low byte");
std::uint8_t PackEight(const std::uint8_t* d) {
  std::uint64_t v;
  std::memcpy(&v, d, sizeof v);
  // The high bit of each byte set where the byte is not 0.
  v = (((v & 0x7F7F7F7F7F7F7F7Full) + 0x7F7F7F7F7F7F7F7Full) | v) & 0x8080808080808080ull;
  // Gathers byte i's bit into bit 63 - i; no two bytes' products meet, so nothing carries.
  return static_cast<std::uint8_t>(~(((v >> 7) * 0x8040201008040201ull) >> 56));
}

void PackRow(const std::uint8_t* row, int width, std::uint8_t* out) {
  const int whole = width / 8;
  for (int b = 0; b < whole; ++b) out[b] = PackEight(row + b * 8);
  if (whole * 8 < width) {
    unsigned bits = 0;
    for (int x = whole * 8; x < width; ++x) bits |= (row[x] != 0 ? 0x80u : 0u) >> (x % 8);
    out[whole] = static_cast<std::uint8_t>(~bits);
  }
}

}  // namespace

struct PngEncoder::State {
  z_stream zs{};
  bool started = false;             // deflateInit2 done: reset, not made again, for each picture
  std::vector<std::uint8_t> batch;  // packed rows, each behind its filter byte (0: none)
  std::vector<std::uint8_t> file;
  std::size_t used = 0;  // bytes of `file` written so far

  ~State() {
    if (started) deflateEnd(&zs);
  }

  void append(const void* data, std::size_t size) {
    reserve(size);
    std::memcpy(file.data() + used, data, size);
    used += size;
  }
  void reserve(std::size_t more) {
    if (file.size() - used < more) file.resize(used + std::max(more, std::max<std::size_t>(file.size() / 2, 4096)));
  }
  void chunk(const char* type, std::size_t start) {
    // `start` is where the chunk's length goes; its type and data follow.
    const std::size_t length = used - start - 8;
    PutU32(file.data() + start, static_cast<std::uint32_t>(length));
    std::memcpy(file.data() + start + 4, type, 4);
    std::uint8_t crc[4];
    PutU32(crc, static_cast<std::uint32_t>(crc32(0, file.data() + start + 4, static_cast<uInt>(length + 4))));
    append(crc, 4);
  }
  // Compresses the batch; with `last`, ends the stream. False only when zlib fails.
  bool deflateBatch(std::size_t size, bool last) {
    zs.next_in = batch.data();
    zs.avail_in = static_cast<uInt>(size);
    for (;;) {
      reserve(4096);
      zs.next_out = file.data() + used;
      zs.avail_out = static_cast<uInt>(file.size() - used);
      const int result = deflate(&zs, last ? Z_FINISH : Z_NO_FLUSH);
      used = file.size() - zs.avail_out;
      if (result == Z_STREAM_END) return true;
      if (result != Z_OK && result != Z_BUF_ERROR) return false;
      if (!last && zs.avail_in == 0 && zs.avail_out > 0) return true;
    }
  }
};

PngEncoder::PngEncoder() : state_(std::make_unique<State>()) {}
PngEncoder::~PngEncoder() = default;

const std::vector<std::uint8_t>* PngEncoder::encode(const Bitmap& bitmap, std::string* error) {
  auto fail = [&](const char* why) -> const std::vector<std::uint8_t>* {
    if (error) *error = why;
    return nullptr;
  };
  if (bitmap.width <= 0 || bitmap.height <= 0) return fail("empty picture");
  State& s = *state_;
  if (!s.started) {
    if (deflateInit2(&s.zs, kLevel, Z_DEFLATED, kWindowBits, kMemLevel, kStrategy) != Z_OK)
      return fail("out of memory");
    s.started = true;
  } else if (deflateReset(&s.zs) != Z_OK) {
    return fail("compressor failure");
  }
  s.used = 0;
  static const std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  s.append(kSignature, sizeof kSignature);
  // IHDR: 1-bit greyscale, no interlacing.
  std::uint8_t header[8 + 13] = {};
  PutU32(header + 8, static_cast<std::uint32_t>(bitmap.width));
  PutU32(header + 12, static_cast<std::uint32_t>(bitmap.height));
  header[16] = 1;
  const std::size_t ihdr = s.used;
  s.append(header, sizeof header);
  s.chunk("IHDR", ihdr);
  // One IDAT chunk holds the whole stream: a picture's is far below a chunk's 2 GiB.
  const std::size_t idat = s.used;
  s.append(header, 8);
  const std::size_t stride = 1 + (std::size_t(bitmap.width) + 7) / 8;
  const std::size_t rowsPerBatch = std::max<std::size_t>(1, kBatchBytes / stride);
  if (s.batch.size() < rowsPerBatch * stride) s.batch.resize(rowsPerBatch * stride);
  for (int y = 0; y < bitmap.height;) {
    std::size_t filled = 0;
    for (std::size_t r = 0; r < rowsPerBatch && y < bitmap.height; ++r, ++y) {
      s.batch[filled] = 0;
      PackRow(bitmap.row(y), bitmap.width, s.batch.data() + filled + 1);
      filled += stride;
    }
    if (!s.deflateBatch(filled, y == bitmap.height)) return fail("compressor failure");
  }
  if (s.used - idat - 8 > 0x7FFFFFFFu) return fail("picture too large for a PNG chunk");
  s.chunk("IDAT", idat);
  const std::size_t iend = s.used;
  s.append(header, 8);
  s.chunk("IEND", iend);
  s.file.resize(s.used);
  return &s.file;
}

bool WritePng(const std::string& path, const Bitmap& bitmap, std::string* error) {
  PngEncoder encoder;
  std::string why;
  const std::vector<std::uint8_t>* file = encoder.encode(bitmap, &why);
  if (file == nullptr) {
    if (error) *error = path + ": " + why;
    return false;
  }
  return WriteWholeFile(path, file->data(), file->size(), error);
}

bool ReadPng(const std::string& path, Bitmap& bitmap, std::string* error) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) {
    if (error) *error = path + ": " + image.message;
    return false;
  }
  image.format = PNG_FORMAT_GRAY;
  // Bound the picture so that a hostile file cannot ask for gigabytes: a stored image
  // wider than any paper or longer than a job's paper is no use anyway.
  if (image.width == 0 || image.height == 0 || image.width > 4096 || image.height > 65536 ||
      std::uint64_t{image.width} * image.height > (16u << 20)) {
    png_image_free(&image);
    if (error) *error = path + ": picture size out of range";
    return false;
  }
  std::vector<png_byte> gray(PNG_IMAGE_SIZE(image));
  png_color white{255, 255, 255};
  if (!png_image_finish_read(&image, &white, gray.data(), 0, nullptr)) {
    if (error) *error = path + ": " + image.message;
    png_image_free(&image);
    return false;
  }
  bitmap = Bitmap(static_cast<int>(image.width), static_cast<int>(image.height));
  for (std::size_t i = 0; i < bitmap.dots.size(); ++i) bitmap.dots[i] = gray[i] < 128 ? 1 : 0;
  return true;
}

}  // namespace vprinter
