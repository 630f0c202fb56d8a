#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>

#include <png.h>

#include "vprinter/bitmap.h"

namespace vprinter {
namespace {

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

}  // namespace

bool WritePng(const std::string& path, const Bitmap& bitmap, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = path + ": " + why;
        return false;
    };
    if (bitmap.width <= 0 || bitmap.height <= 0) return fail("empty picture");
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "wb"));
    if (!file) return fail("cannot create the file");
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return fail("out of memory");
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return fail("out of memory");
    }
    std::vector<png_byte> packed(std::size_t(bitmap.width + 7) / 8);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return fail("write error");
    }
    png_init_io(png, file.get());
    // Speed over size: a receipt compresses well even at the fastest level.
    png_set_compression_level(png, 1);
    png_set_IHDR(png, info, static_cast<png_uint_32>(bitmap.width), static_cast<png_uint_32>(bitmap.height), 1,
                 PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // Eight dots make a byte, the first in the high bit; a 1 in the PNG is white.
    const int whole = bitmap.width / 8;
    for (int y = 0; y < bitmap.height; ++y) {
        const std::uint8_t* row = bitmap.row(y);
        for (int b = 0; b < whole; ++b) {
            const std::uint8_t* d = row + b * 8;
            unsigned bits = 0;
            for (int i = 0; i < 8; ++i) bits = bits << 1 | (d[i] != 0 ? 1u : 0u);
            packed[std::size_t(b)] = static_cast<png_byte>(~bits);
        }
        if (whole * 8 < bitmap.width) {
            unsigned bits = 0;
            for (int x = whole * 8; x < bitmap.width; ++x) bits |= (row[x] != 0 ? 0x80u : 0u) >> (x % 8);
            packed[std::size_t(whole)] = static_cast<png_byte>(~bits);
        }
        png_write_row(png, packed.data());
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    if (std::fflush(file.get()) != 0) return fail("write error");
    return true;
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
