#include "fonts.h"

#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "codepage.h"
#include "embedded_fonts.h"

namespace vprinter {
namespace {

// Empty when the built-in faces are used; VPRINTER_FONT_DIR names a folder to read them from
// instead, to try other files of the same names.
std::string FontDir() {
  const char* dir = std::getenv("VPRINTER_FONT_DIR");
  return dir && *dir ? dir : "";
}

std::string FontPlace() {
  const std::string dir = FontDir();
  return dir.empty() ? "the program's built-in fonts" : dir;
}

class Face {
 public:
  // Reads `name` from the font folder when one is set, else from the built-in files.
  Face(FT_Library library, const std::string& name) {
    const std::string dir = FontDir();
    const EmbeddedFile* file = dir.empty() ? EmbeddedFont(name) : nullptr;
    const FT_Error rc = !dir.empty() ? FT_New_Face(library, (dir + "/" + name).c_str(), 0, &face_)
                        : file ? FT_New_Memory_Face(library, file->data, static_cast<FT_Long>(file->size), 0, &face_)
                               : FT_Err_Cannot_Open_Resource;
    if (rc != 0) {
      face_ = nullptr;
      return;
    }
    if (face_->num_fixed_sizes > 0) FT_Select_Size(face_, 0);
    ascent_ = static_cast<int>(face_->size->metrics.ascender / 64);
  }
  ~Face() {
    if (face_) FT_Done_Face(face_);
  }
  Face(const Face&) = delete;
  Face& operator=(const Face&) = delete;

  bool ok() const { return face_ != nullptr; }
  bool has(char32_t cp) const { return face_ && FT_Get_Char_Index(face_, cp) != 0; }

  // Draws the glyph into a cell with its baseline at row `baseline`, shifted right by dx.
  void draw(char32_t cp, std::uint8_t* cell, int width, int height, int baseline, int dx) const {
    const FT_UInt index = FT_Get_Char_Index(face_, cp);
    if (index == 0 || FT_Load_Glyph(face_, index, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO) != 0) return;
    const FT_GlyphSlot slot = face_->glyph;
    const FT_Bitmap& bm = slot->bitmap;
    const int top = baseline - slot->bitmap_top;
    const int left = slot->bitmap_left + dx;
    for (int r = 0; r < static_cast<int>(bm.rows); ++r) {
      const int y = top + r;
      if (y < 0 || y >= height) continue;
      const unsigned char* row = bm.buffer + static_cast<std::ptrdiff_t>(r) * bm.pitch;
      for (int c = 0; c < static_cast<int>(bm.width); ++c) {
        const int x = left + c;
        if (x < 0 || x >= width) continue;
        if ((row[c / 8] >> (7 - c % 8)) & 1) cell[y * width + x] = 1;
      }
    }
  }
  int ascent() const { return ascent_; }

 private:
  FT_Face face_ = nullptr;
  int ascent_ = 0;
};

struct FontFiles {
  FT_Library library = nullptr;
  std::unique_ptr<Face> a, b, fallback;
  FontFiles() {
    if (FT_Init_FreeType(&library) != 0) return;
    a = std::make_unique<Face>(library, "12x24.pcf.gz");
    b = std::make_unique<Face>(library, "9x18.pcf.gz");
    fallback = std::make_unique<Face>(library, "10x20.pcf.gz");
  }
  ~FontFiles() {
    a.reset();
    b.reset();
    fallback.reset();
    if (library) FT_Done_FreeType(library);
  }
};

GlyphSet Build(FontFiles& files, int font, int table) {
  GlyphSet set;
  set.width = font == 0 ? 12 : 9;
  // Font B is the 9 x 18 face without its bottom row, which no glyph of it uses.
  set.height = font == 0 ? 24 : 17;
  const std::size_t cell = std::size_t(set.width) * std::size_t(set.height);
  set.dots.assign(256 * cell, 0);
  const Face* face = font == 0 ? files.a.get() : files.b.get();
  if (!face || !face->ok()) {
    set.error =
        std::string("cannot read the font file ") + (font == 0 ? "12x24" : "9x18") + ".pcf.gz in " + FontPlace();
    return set;
  }
  for (int code = 0x20; code < 256; ++code) {
    char32_t cp = CodePoint(table, static_cast<std::uint8_t>(code));
    if (cp == 0xA0) cp = ' ';
    if (cp == 0 || cp == 0x7F) continue;
    std::uint8_t* dots = set.dots.data() + std::size_t(code) * cell;
    if (face->has(cp)) {
      face->draw(cp, dots, set.width, set.height, face->ascent(), 0);
    } else if (files.fallback && files.fallback->has(cp)) {
      // The 12 x 24 face has Latin-1 only; the few Windows-1252 and PC437 characters
      // it lacks come from the 10 x 20 face, centred in the cell on the same baseline.
      files.fallback->draw(cp, dots, set.width, set.height, face->ascent(), (set.width - 10) / 2);
    }
  }
  return set;
}

}  // namespace

const GlyphSet& Glyphs(int font, int table) {
  static std::mutex mutex;
  static std::unique_ptr<FontFiles> files;
  static std::map<int, std::unique_ptr<GlyphSet>> sets;
  const int tableKey = CodeTableModelled(table) ? table : 16;
  const int key = (font ? 1 : 0) * 1000 + tableKey;
  std::lock_guard<std::mutex> lock(mutex);
  auto it = sets.find(key);
  if (it != sets.end()) return *it->second;
  if (!files) files = std::make_unique<FontFiles>();
  auto set = std::make_unique<GlyphSet>(Build(*files, font ? 1 : 0, tableKey));
  const GlyphSet& result = *set;
  sets.emplace(key, std::move(set));
  return result;
}

}  // namespace vprinter
