#include "vprinter/renderer.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "codepage.h"
#include "command_table.h"
#include "fonts.h"
#include "symbols.h"

namespace vprinter {
namespace {

constexpr int kCutterFeed = 64;  // dots from the print line to the cutter
constexpr int kHriGap = 4;       // dots between the bars and their human-readable text

// Narrow and wide element widths for GS w n (n = 2 to 6) in two-width symbologies.
constexpr int kNarrow[7] = {0, 0, 2, 3, 4, 5, 6};
constexpr int kWide[7] = {0, 0, 5, 8, 10, 13, 16};

class Paper {
public:
    Paper(int width, int maxHeight, std::vector<std::uint8_t>* spare) : width_(width), max_(maxHeight) {
        bitmap_.width = width;
        if (spare != nullptr) {
            bitmap_.dots.swap(*spare);
            bitmap_.dots.clear();
        }
    }

    int width() const { return width_; }
    int limit() const { return max_; }

    void fill(int x, int y, int w, int h, std::uint8_t value = 1) {
        const int x0 = std::max(x, 0), x1 = std::min(x + w, width_);
        const int y0 = std::max(y, 0), y1 = std::min(y + h, max_);
        if (x0 >= x1 || y0 >= y1) return;
        grow(y1);
        for (int r = y0; r < y1; ++r) std::fill(bitmap_.row(r) + x0, bitmap_.row(r) + x1, value);
    }
    void set(int x, int y) {
        if (x < 0 || y < 0 || x >= width_ || y >= max_) return;
        grow(y + 1);
        bitmap_.row(y)[x] = 1;
    }
    // A row that grow() has made exist, for drawing many dots of it at once.
    std::uint8_t* row(int y) { return bitmap_.row(y); }
    // Makes the rows above `bottom` exist; the caller has clipped bottom to the limit.
    void grow(int bottom) {
        if (bottom <= bitmap_.height) return;
        // In large steps: each step moves what is drawn, and a receipt is a few hundred rows.
        const int rows = std::min(std::max({bottom, bitmap_.height * 2, kFirstRows}), max_);
        bitmap_.dots.resize(std::size_t(width_) * std::size_t(rows), 0);
        bitmap_.height = rows;
    }
    Bitmap take(int height) {
        height = std::clamp(height, 1, max_);
        grow(height);
        bitmap_.dots.resize(std::size_t(width_) * std::size_t(height));
        bitmap_.height = height;
        return std::move(bitmap_);
    }

private:
    static constexpr int kFirstRows = 1024;
    int width_;
    int max_;
    Bitmap bitmap_;
};

std::string Dots(int n) { return std::to_string(n) + " dots"; }

class Printer {
public:
    Printer(PrinterModel& model, const RenderOptions& options)
        : m_(model), o_(options), paper_(options.paperWidth, std::max(options.maxPaperHeight, 1), options.spare) {}

    void apply(Event& e);
    RenderResult finish();

private:
    void text(Event& e);
    void addChar(std::uint8_t code);
    void tab(Event& e);
    int printLine();  // draws the line buffer at y_ and returns its height (0 when empty)
    void lineFeed(int spacing);
    void advance(long long dots);
    void beginBlock(Event& e);
    int alignedX(int width) const;
    void drawCell(int x, int y, const LineCell& cell);
    void drawString(const std::string& s, int centreX, int y, int font);
    void barcode(Event& e);
    void qr(Event& e, const detail::Command& row);
    void pdf417(Event& e, const detail::Command& row);
    void drawBits(Event& e, const std::uint8_t* bits, int width, int height, int sx, int sy);
    void storedImage(Event& e);
    void bitImage(Event& e);
    void storeDownload(Event& e);
    void printDownload(Event& e, const detail::Command& row);
    void cut(Event& e);
    void setValue(Event& e, int& target, int value, bool valid, const char* what);
    void set(Event& e, const detail::Command& row);

    PrinterModel& m_;
    const RenderOptions& o_;
    Paper paper_;
    int y_ = 0;
    bool clipped_ = false;
};

int Printer::alignedX(int width) const {
    const int free = paper_.width() - width;
    if (free <= 0) return 0;
    return m_.align == 1 ? free / 2 : m_.align == 2 ? free : 0;
}

void Printer::advance(long long dots) {
    const long long y = y_ + std::max(dots, 0LL);
    if (y > paper_.limit()) clipped_ = true;
    y_ = static_cast<int>(std::min<long long>(y, paper_.limit()));
}

void Printer::drawCell(int x, int y, const LineCell& cell) {
    if (cell.image) {
        const Bitmap& image = *cell.image;
        for (int r = 0; r < image.height; ++r)
            for (int c = 0; c < image.width; ++c)
                if (image.row(r)[c]) paper_.set(x + c, y + r);
        return;
    }
    const GlyphSet& set = Glyphs(cell.font, cell.table);
    const int w = set.width, h = set.height;
    std::uint8_t base[12 * 24];
    std::copy(set.glyph(cell.code), set.glyph(cell.code) + w * h, base);
    if (cell.bold) {
        // Emphasis strikes each dot twice, the second time one dot to the right.
        for (int r = 0; r < h; ++r)
            for (int c = w - 1; c > 0; --c) base[r * w + c] = base[r * w + c] | base[r * w + c - 1];
    }
    const int cw = w * cell.widthMul, ch = h * cell.heightMul;
    const int top = std::max(y, 0), bottom = std::min(y + ch, paper_.limit());
    if (top >= bottom) return;
    const int left = std::max(x, 0) - x, right = std::min(x + cw, paper_.width()) - x;
    if (left >= right) return;
    paper_.grow(bottom);
    for (int ry = top - y; ry < bottom - y; ++ry) {
        const std::uint8_t* src = base + (ry / cell.heightMul) * w;
        const bool underlined = !cell.reverse && cell.underline > 0 && ry >= ch - cell.underline;
        std::uint8_t* dst = paper_.row(y + ry);  // x may lie left of the paper: index from the row's start
        if (cell.widthMul == 1 && !cell.reverse && !underlined) {
            // Most of a receipt: plain text, a whole row of the glyph at once.
            for (int rx = left; rx < right; ++rx) dst[x + rx] |= static_cast<std::uint8_t>(src[rx] != 0);
            continue;
        }
        for (int rx = left; rx < right; ++rx) {
            bool dot = src[cell.widthMul == 1 ? rx : rx / cell.widthMul] != 0;
            if (cell.reverse) dot = !dot;
            if (dot || underlined) dst[x + rx] = 1;
        }
    }
}

void Printer::drawString(const std::string& s, int centreX, int y, int font) {
    const GlyphSet& set = Glyphs(font, 0);
    LineCell cell;
    cell.font = font;
    cell.table = 0;
    int x = centreX - static_cast<int>(s.size()) * set.width / 2;
    for (char c : s) {
        cell.code = static_cast<std::uint8_t>(c);
        drawCell(x, y, cell);
        x += set.width;
    }
}

int Printer::printLine() {
    if (m_.line.empty()) return 0;
    int height = 0;
    for (const LineCell& c : m_.line) height = std::max(height, c.height);
    const int free = paper_.width() - m_.lineWidth;
    const int x0 = free <= 0 ? 0 : m_.lineAlign == 1 ? free / 2 : m_.lineAlign == 2 ? free : 0;
    if (y_ < paper_.limit()) {
        for (const LineCell& c : m_.line) {
            if (c.isTab) continue;
            drawCell(x0 + c.x, y_ + height - c.height, c);
            if (c.reverse) {
                // Reverse printing also blackens the cell rows above a shorter character.
                paper_.fill(x0 + c.x, y_, c.width, height - c.height);
            }
        }
    }
    m_.line.clear();
    m_.lineWidth = 0;
    return height;
}

void Printer::lineFeed(int spacing) {
    const int height = printLine();
    advance(std::max(spacing, height));
}

void Printer::addChar(std::uint8_t code) {
    const GlyphSet& set = Glyphs(m_.font, m_.codeTable);
    LineCell cell;
    cell.code = code;
    cell.font = m_.font;
    cell.table = m_.codeTable;
    cell.width = set.width * m_.widthMul;
    cell.height = set.height * m_.heightMul;
    cell.widthMul = m_.widthMul;
    cell.heightMul = m_.heightMul;
    cell.bold = m_.bold || m_.doubleStrike;
    cell.underline = m_.underline;
    cell.reverse = m_.reverse;
    if (!m_.line.empty() && m_.lineWidth + cell.width > paper_.width()) lineFeed(m_.lineSpacing);
    if (m_.line.empty()) m_.lineAlign = m_.align;
    cell.x = m_.lineWidth;
    m_.lineWidth += cell.width;
    m_.line.push_back(cell);
}

void Printer::text(Event& e) {
    for (std::uint8_t c : e.data) addChar(c);
}

void Printer::tab(Event& e) {
    const int charWidth = Glyphs(m_.font, m_.codeTable).width * m_.widthMul;
    for (int stop : m_.tabStops) {
        const int x = stop * charWidth;
        if (x <= m_.lineWidth) continue;
        if (x > paper_.width()) break;
        if (m_.line.empty()) m_.lineAlign = m_.align;
        LineCell cell;
        cell.isTab = true;
        cell.x = m_.lineWidth;
        cell.width = x - m_.lineWidth;
        m_.line.push_back(cell);
        m_.lineWidth = x;
        return;
    }
    e.addNote("no tab stop to the right on this line: ignored");
}

// Symbols and images start on a line of their own: what waits in the line buffer is
// printed first.
void Printer::beginBlock(Event& e) {
    if (m_.line.empty()) return;
    e.addNote("the line buffer was printed first");
    lineFeed(0);
}

void Printer::setValue(Event& e, int& target, int value, bool valid, const char* what) {
    if (valid) {
        target = value;
    } else {
        e.addNote(std::string(what) + " out of range: ignored, " + std::to_string(target) + " stays");
    }
}

void Printer::barcode(Event& e) {
    beginBlock(e);
    const ModuleMatrix mm = EncodeLinear(e.p[0], e.data);
    if (!mm.error.empty()) {
        e.addNote("not printed: " + mm.error);
        return;
    }
    std::vector<std::pair<int, bool>> elements;  // width in dots, dark
    for (int c = 0; c < mm.width;) {
        const bool dark = mm.at(0, c);
        int run = 0;
        while (c < mm.width && mm.at(0, c) == dark) ++run, ++c;
        const int width = mm.twoWidths ? (run == 1 ? kNarrow[m_.barWidth] : kWide[m_.barWidth]) : run * m_.barWidth;
        elements.emplace_back(width, dark);
    }
    int total = 0;
    for (const auto& el : elements) total += el.first;
    if (total > paper_.width()) {
        e.addNote("not printed: " + mm.name + " is " + Dots(total) + " wide, the paper " + Dots(paper_.width()));
        return;
    }
    const int x0 = alignedX(total);
    const int top = y_;
    const int hriHeight = Glyphs(m_.hriFont, 0).height;
    if (m_.hriPosition & 1) {
        drawString(mm.hri, x0 + total / 2, y_, m_.hriFont);
        advance(hriHeight + kHriGap);
    }
    int x = x0;
    for (const auto& el : elements) {
        if (el.second) paper_.fill(x, y_, el.first, m_.barHeight);
        x += el.first;
    }
    advance(m_.barHeight);
    if (m_.hriPosition & 2) {
        advance(kHriGap);
        drawString(mm.hri, x0 + total / 2, y_, m_.hriFont);
        advance(hriHeight);
    }
    e.drawnX = x0;
    e.drawnY = top;
    e.drawnWidth = total;
    e.drawnHeight = y_ - top;
    e.addNote(mm.name + " printed, " + std::to_string(mm.width) + " modules");
}

void Printer::qr(Event& e, const detail::Command& row) {
    if (!row.range.contains(e.p[0])) {
        e.addNote("m must be 48: ignored");
        return;
    }
    beginBlock(e);
    if (m_.qrModel == 49) e.addNote("model 1 is not modelled: printed as model 2");
    const ModuleMatrix mm = EncodeQr(m_.qrData, m_.qrLevel - 48);
    if (!mm.error.empty()) {
        e.addNote("not printed: " + mm.error);
        return;
    }
    const int size = mm.width * m_.qrModuleSize;
    if (size > paper_.width()) {
        e.addNote("not printed: the symbol is " + Dots(size) + " wide, the paper " + Dots(paper_.width()));
        return;
    }
    const int x0 = alignedX(size);
    for (int r = 0; r < mm.rows; ++r)
        for (int c = 0; c < mm.width; ++c)
            if (mm.at(r, c)) paper_.fill(x0 + c * m_.qrModuleSize, y_ + r * m_.qrModuleSize, m_.qrModuleSize, m_.qrModuleSize);
    e.drawnX = x0;
    e.drawnY = y_;
    e.drawnWidth = e.drawnHeight = size;
    advance(size);
    e.addNote("QR Code version " + std::to_string(mm.version) + ", " + std::to_string(mm.width) + " modules of " +
              Dots(m_.qrModuleSize) + ", level " + "LMQH"[m_.qrLevel - 48]);
}

void Printer::pdf417(Event& e, const detail::Command& row) {
    if (!row.range.contains(e.p[0])) {
        e.addNote("m must be 48: ignored");
        return;
    }
    beginBlock(e);
    int level = -1;
    if (m_.pdfLevelMode == 48) {
        level = m_.pdfLevel - 48;
    } else {
        e.addNote("error correction by ratio: level chosen by the encoder");
    }
    const ModuleMatrix mm = EncodePdf417(m_.pdfData, m_.pdfColumns, m_.pdfRows, level, m_.pdfTruncated);
    if (!mm.error.empty()) {
        e.addNote("not printed: " + mm.error);
        return;
    }
    const int mw = m_.pdfModuleWidth, rh = m_.pdfRowHeight * m_.pdfModuleWidth;
    const int width = mm.width * mw;
    if (width > paper_.width()) {
        e.addNote("not printed: the symbol is " + Dots(width) + " wide, the paper " + Dots(paper_.width()));
        return;
    }
    const int x0 = alignedX(width);
    for (int r = 0; r < mm.rows; ++r) {
        for (int c = 0; c < mm.width;) {
            if (!mm.at(r, c)) {
                ++c;
                continue;
            }
            int run = 0;
            while (c + run < mm.width && mm.at(r, c + run)) ++run;
            paper_.fill(x0 + c * mw, y_ + r * rh, run * mw, rh);
            c += run;
        }
    }
    e.drawnX = x0;
    e.drawnY = y_;
    e.drawnWidth = width;
    e.drawnHeight = mm.rows * rh;
    advance(mm.rows * rh);
    e.addNote("PDF417 printed, " + std::to_string(mm.rows) + " rows of " + std::to_string(mm.width) + " modules");
}

void Printer::drawBits(Event& e, const std::uint8_t* bits, int width, int height, int sx, int sy) {
    const int bytesPerRow = (width + 7) / 8;
    int shown = width * sx;
    if (shown > paper_.width()) {
        e.addNote("image is " + Dots(shown) + " wide: cut at the paper's " + Dots(paper_.width()));
        shown = paper_.width();
    }
    const int x0 = alignedX(shown);
    const int top = y_;
    const int visibleRows = std::min(height, (paper_.limit() - top + sy - 1) / sy);
    if (visibleRows > 0) paper_.grow(std::min(top + visibleRows * sy, paper_.limit()));
    for (int r = 0; r < visibleRows; ++r) {
        const std::uint8_t* row = bits + std::size_t(r) * std::size_t(bytesPerRow);
        std::uint8_t* dst = sx == 1 && sy == 1 ? paper_.row(top + r) + x0 : nullptr;
        for (int c = 0; c < width && c * sx < shown; ++c) {
            if (!((row[c / 8] >> (7 - c % 8)) & 1)) continue;
            if (dst != nullptr) {
                dst[c] = 1;  // inside the paper: shown is at most its width, x0 + shown at most too
            } else {
                paper_.fill(x0 + c * sx, top + r * sy, std::min(sx, shown - c * sx), sy);
            }
        }
    }
    e.drawnX = x0;
    e.drawnY = top;
    e.drawnWidth = shown;
    e.drawnHeight = height * sy;
    advance(static_cast<long long>(height) * sy);
}

void Printer::storedImage(Event& e) {
    beginBlock(e);
    const int kc1 = e.p[0], kc2 = e.p[1];
    const int sx = e.p[2], sy = e.p[3];
    if (kc1 < 32 || kc1 > 126 || kc2 < 32 || kc2 > 126 || sx < 1 || sx > 2 || sy < 1 || sy > 2) {
        e.addNote("key or scale out of range: ignored");
        return;
    }
    std::string error;
    std::shared_ptr<const Bitmap> image = o_.images ? o_.images->find(kc1, kc2, &error) : nullptr;
    if (image) {
        std::vector<std::uint8_t> bits(std::size_t((image->width + 7) / 8) * std::size_t(image->height), 0);
        const std::size_t bytesPerRow = std::size_t(image->width + 7) / 8;
        for (int y = 0; y < image->height; ++y)
            for (int x = 0; x < image->width; ++x)
                if (image->at(x, y))
                    bits[std::size_t(y) * bytesPerRow + std::size_t(x) / 8] |= static_cast<std::uint8_t>(0x80u >> (x % 8));
        drawBits(e, bits.data(), image->width, image->height, sx, sy);
        e.addNote("stored image " + std::to_string(kc1) + "-" + std::to_string(kc2) + " printed");
        return;
    }
    // A printer prints nothing for an unknown key; the picture marks the place instead so
    // that the missing image is seen.
    const int w = std::min(240, paper_.width()), h = 80;
    const int x0 = alignedX(w), top = y_;
    paper_.fill(x0, top, w, 2);
    paper_.fill(x0, top + h - 2, w, 2);
    paper_.fill(x0, top, 2, h);
    paper_.fill(x0 + w - 2, top, 2, h);
    for (int i = 0; i < w; ++i) {
        const int d = i * (h - 1) / std::max(w - 1, 1);
        paper_.set(x0 + i, top + d);
        paper_.set(x0 + i, top + h - 1 - d);
    }
    const std::string label = "NO IMAGE " + std::to_string(kc1) + "-" + std::to_string(kc2);
    const GlyphSet& font = Glyphs(1, 0);
    const int labelWidth = static_cast<int>(label.size()) * font.width + 8;
    const int labelTop = top + (h - font.height) / 2 - 2;
    // A white band behind the label keeps it readable across the cross.
    paper_.fill(x0 + (w - labelWidth) / 2, labelTop, labelWidth, font.height + 4, 0);
    drawString(label, x0 + w / 2, labelTop + 2, 1);
    e.drawnX = x0;
    e.drawnY = top;
    e.drawnWidth = w;
    e.drawnHeight = h;
    advance(h);
    e.addNote("stored image " + std::to_string(kc1) + "-" + std::to_string(kc2) + " not found" +
              (error.empty() ? "" : " (" + error + ")") + ": placeholder drawn");
}

// ESC * puts a band of dots into the line buffer like a very wide character. At 203 dpi
// the 8-dot modes print each dot three dots tall, and the single-density modes two dots
// wide, so every mode makes a band 24 dots high.
void Printer::bitImage(Event& e) {
    const int m = e.p[0];
    const int columns = e.p[1];
    const int bytesPerColumn = m >= 32 ? 3 : 1;
    const int sx = (m == 0 || m == 32) ? 2 : 1;
    const int sy = m < 32 ? 3 : 1;
    int width = columns * sx;
    if (width == 0) return;
    if (!m_.line.empty() && m_.lineWidth + width > paper_.width()) {
        const int room = paper_.width() - m_.lineWidth;
        e.addNote("bit image is " + Dots(width) + " wide, " + Dots(std::max(room, 0)) +
                  " are left on the line: the rest is discarded");
        width = std::max(room, 0);
    } else if (width > paper_.width()) {
        e.addNote("bit image is " + Dots(width) + " wide: cut at the paper's " + Dots(paper_.width()));
        width = paper_.width();
    }
    if (width == 0) return;
    auto image = std::make_shared<Bitmap>(width, 8 * bytesPerColumn * sy);
    for (int c = 0; c < columns && c * sx < width; ++c) {
        for (int bit = 0; bit < 8 * bytesPerColumn; ++bit) {
            const std::uint8_t byte = e.data[std::size_t(c) * std::size_t(bytesPerColumn) + std::size_t(bit / 8)];
            if (!((byte >> (7 - bit % 8)) & 1)) continue;
            for (int dy = 0; dy < sy; ++dy)
                for (int dx = 0; dx < sx && c * sx + dx < width; ++dx) image->row(bit * sy + dy)[c * sx + dx] = 1;
        }
    }
    if (m_.line.empty()) m_.lineAlign = m_.align;
    LineCell cell;
    cell.x = m_.lineWidth;
    cell.width = width;
    cell.height = image->height;
    cell.image = std::move(image);
    m_.lineWidth += width;
    m_.line.push_back(std::move(cell));
    e.addNote("bit image of " + std::to_string(columns) + " columns in the line buffer, " + Dots(width) +
              " wide and 24 high");
}

// GS * sends the image column by column, y bytes to a column; it is kept as rows, the form
// the other images are drawn from.
void Printer::storeDownload(Event& e) {
    const int width = e.p[0] * 8, height = e.p[1] * 8;
    const int bytesPerRow = (width + 7) / 8;
    m_.download.assign(std::size_t(bytesPerRow) * std::size_t(height), 0);
    for (int c = 0; c < width; ++c)
        for (int r = 0; r < height; ++r) {
            const std::uint8_t byte = e.data[std::size_t(c) * std::size_t(e.p[1]) + std::size_t(r / 8)];
            if ((byte >> (7 - r % 8)) & 1)
                m_.download[std::size_t(r) * std::size_t(bytesPerRow) + std::size_t(c / 8)] |=
                    static_cast<std::uint8_t>(0x80u >> (c % 8));
        }
    m_.downloadWidth = width;
    m_.downloadHeight = height;
}

void Printer::printDownload(Event& e, const detail::Command& row) {
    const int m = e.p[0];
    if (!row.range.contains(m)) {
        e.addNote("mode m=" + std::to_string(m) + " not valid: ignored");
        return;
    }
    if (m_.downloadWidth == 0) {
        e.addNote("no downloaded bit image defined: nothing printed");
        return;
    }
    beginBlock(e);
    drawBits(e, m_.download.data(), m_.downloadWidth, m_.downloadHeight, (m & 1) ? 2 : 1, (m & 2) ? 2 : 1);
}

void Printer::cut(Event& e) {
    const int height = printLine();
    advance(height);
    const bool feeds = detail::CutFeedsFirst(e.p[0]);
    if (feeds) advance(kCutterFeed + e.p[1]);
    const int top = y_;
    for (int x = 0; x < paper_.width(); x += 12) paper_.fill(x, top, 8, 2);
    advance(2);
    e.drawnX = 0;
    e.drawnY = top;
    e.drawnWidth = paper_.width();
    e.drawnHeight = 2;
    e.addNote(std::string(e.p[2] ? "partial" : "full") + " cut" + (feeds ? " after feeding to the cutter" : ""));
}

// A setting command: the row says which state it sets and which values it takes.
void Printer::set(Event& e, const detail::Command& row) {
    const int n = e.p[0];
    const detail::Setting& setting = row.setting;
    if (setting.flag != nullptr) {
        m_.*setting.flag = n & 1;
        return;
    }
    const bool valid = row.range.contains(n);
    setValue(e, m_.*setting.value, row.range.value(n), valid, setting.label);
    if (valid && setting.fromNextLine && !m_.line.empty()) e.addNote("given inside a line: applies from the next line");
}

void Printer::apply(Event& e) {
    const detail::Command* row = detail::CommandFor(e.op);
    if (row != nullptr && (row->setting.value != nullptr || row->setting.flag != nullptr)) {
        set(e, *row);
        return;
    }
    const int n = e.p[0];
    switch (e.op) {
    case Op::Text: text(e); break;
    case Op::LineFeed: lineFeed(m_.lineSpacing); break;
    case Op::Tab: tab(e); break;
    case Op::CarriageReturn: case Op::FormFeed: case Op::StatusRequest: case Op::RealTime:
    case Op::Ignored: case Op::Unknown: case Op::Dropped:
        break;
    case Op::ControlBytes: e.addNote("control bytes ignored"); break;
    case Op::Initialize: {
        if (!m_.line.empty()) e.addNote(std::to_string(m_.line.size()) + " characters in the line buffer discarded");
        m_ = PrinterModel{};
        break;
    }
    case Op::CodeTable:
        m_.codeTable = n;
        if (!CodeTableModelled(n)) e.addNote("code table " + std::to_string(n) + " not modelled: Windows-1252 glyphs used");
        break;
    case Op::PrintMode:
        m_.font = n & 1;
        m_.bold = (n & 0x08) != 0;
        m_.heightMul = (n & 0x10) ? 2 : 1;
        m_.widthMul = (n & 0x20) ? 2 : 1;
        m_.underline = (n & 0x80) ? 1 : 0;
        break;
    case Op::DefaultLineSpacing: m_.lineSpacing = 30; break;
    case Op::FeedDots: {
        const int height = printLine();
        advance(height ? std::max(n, height) : n);
        break;
    }
    case Op::FeedLines: {
        if (n == 0) {
            advance(printLine());
        } else {
            lineFeed(m_.lineSpacing);
            advance(static_cast<long long>(n - 1) * m_.lineSpacing);
        }
        break;
    }
    case Op::TabStops:
        m_.tabStops.assign(e.data.begin(), e.data.end());
        break;
    case Op::DrawerPulse: {
        if (!row->range.contains(n)) {
            e.addNote("connector m=" + std::to_string(n) + " not valid: ignored");
        } else {
            const int pin = row->range.value(n) == 0 ? 2 : 5;
            e.addNote("drawer pulse on pin " + std::to_string(pin) + ": " + std::to_string(e.p[1] * 2) + " ms on, " +
                      std::to_string(e.p[2] * 2) + " ms off");
        }
        break;
    }
    case Op::CharSize: {
        const int w = (n >> 4) & 0x0F, h = n & 0x0F;
        if (w > 7 || h > 7) {
            e.addNote("size out of range: ignored");
        } else {
            m_.widthMul = w + 1;
            m_.heightMul = h + 1;
        }
        break;
    }
    case Op::Cut: cut(e); break;
    case Op::Barcode: barcode(e); break;
    case Op::QrStore:
        if (!row->range.contains(n)) {
            e.addNote("m must be 48: ignored");
        } else {
            m_.qrData = e.data;
        }
        break;
    case Op::QrPrint: qr(e, *row); break;
    case Op::Pdf417ErrorLevel: {
        const int v = e.p[1];
        if ((n == 48 && v >= 48 && v <= 56) || (n == 49 && v >= 1 && v <= 40)) {
            m_.pdfLevelMode = n;
            m_.pdfLevel = v;
        } else {
            e.addNote("PDF417 error level out of range: ignored");
        }
        break;
    }
    case Op::Pdf417Options:
        if (row->range.contains(n)) {
            m_.pdfTruncated = (n & 1) != 0;
        } else {
            e.addNote("PDF417 option out of range: ignored");
        }
        break;
    case Op::Pdf417Store:
        if (!row->range.contains(n)) {
            e.addNote("m must be 48: ignored");
        } else {
            m_.pdfData = e.data;
        }
        break;
    case Op::Pdf417Print: pdf417(e, *row); break;
    case Op::GraphicsStore:
        m_.hasGraphics = true;
        m_.graphicsScaleX = e.p[1];
        m_.graphicsScaleY = e.p[2];
        m_.graphicsWidth = e.p[4];
        m_.graphicsHeight = e.p[5];
        m_.graphics = e.data;
        break;
    case Op::GraphicsPrint:
        beginBlock(e);
        if (!m_.hasGraphics) {
            e.addNote("no graphics in the print buffer: nothing printed");
            break;
        }
        drawBits(e, m_.graphics.data(), m_.graphicsWidth, m_.graphicsHeight, m_.graphicsScaleX, m_.graphicsScaleY);
        m_.hasGraphics = false;
        m_.graphics.clear();
        break;
    case Op::StoredImagePrint: storedImage(e); break;
    case Op::BitImage: bitImage(e); break;
    case Op::DownloadImageStore: storeDownload(e); break;
    case Op::DownloadImagePrint: printDownload(e, *row); break;
    case Op::RasterImage:
        beginBlock(e);
        drawBits(e, e.data.data(), e.p[1] * 8, e.p[2], (n & 1) ? 2 : 1, (n & 2) ? 2 : 1);
        break;
    default:
        break;  // the settings, done above from their rows
    }
}

RenderResult Printer::finish() {
    RenderResult result;
    if (!m_.line.empty())
        result.notes.push_back(std::to_string(m_.line.size()) +
                               " characters wait in the line buffer: not printed before the end of the job (no LF)");
    if (clipped_) result.notes.push_back("the paper was cut off at " + Dots(paper_.limit()));
    const GlyphSet& glyphs = Glyphs(0, 0);
    if (!glyphs.error.empty()) result.notes.push_back(glyphs.error);
    result.paper = paper_.take(y_);
    return result;
}

}  // namespace

std::shared_ptr<const Bitmap> ImageStore::find(int kc1, int kc2, std::string* error) {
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
    return nullptr;
}

RenderResult Render(std::vector<Event>& events, PrinterModel& model, const RenderOptions& options) {
    Printer printer(model, options);
    for (Event& e : events) printer.apply(e);
    return printer.finish();
}

}  // namespace vprinter
