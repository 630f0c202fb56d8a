#include "command_parser.h"

#include <cstdio>

#include "vprinter/decoder.h"

namespace vprinter::detail {
namespace {

constexpr std::uint8_t kDle = 0x10, kEsc = 0x1B, kFs = 0x1C, kGs = 0x1D;

Step Need(std::size_t size) { return Step{Step::kNeed, size, 0}; }
Step Done(std::size_t size) { return Step{Step::kDone, size, 0}; }

std::string Hex(unsigned value) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", value & 0xFFu);
    return text;
}

std::string ByteName(std::uint8_t c) {
    if (c > 0x20 && c < 0x7F) return std::string(1, static_cast<char>(c));
    return Hex(c);
}

unsigned Le16(const std::uint8_t* b) { return b[0] + 256u * b[1]; }

std::uint64_t Le32(const std::uint8_t* b) {
    return b[0] + (std::uint64_t{b[1]} << 8) + (std::uint64_t{b[2]} << 16) + (std::uint64_t{b[3]} << 24);
}

struct Emitter {
    std::vector<Event>& out;
    std::uint64_t offset;
    const std::uint8_t* b;
    std::size_t n;

    Event& emit(Op op, std::size_t length) {
        out.emplace_back();
        Event& e = out.back();
        e.offset = offset;
        e.length = length;
        e.op = op;
        e.command = Mnemonic(b, length < n ? length : n);
        return e;
    }
    Event& emit(Op op, std::size_t length, int p0) {
        Event& e = emit(op, length);
        e.p[0] = p0;
        return e;
    }
};

// Commands with a fixed number of parameter bytes whose effect is not modelled.
int IgnoredEscParams(std::uint8_t c) {
    switch (c) {
    case ' ': case 'R': case 'V': case '{': case 'U': case '=': case 'r': case '%':
    case 'T': case '?': case 'u': case 'e': case 'K': case 'k': case 'f':
        return 1;
    case '$': case '\\': case 'c':
        return 2;
    case 'W':
        return 8;
    case 'L': case 'S': case '<': case 'v': case 'F': case 'O':
        return 0;
    default:
        return -1;
    }
}

int IgnoredGsParams(std::uint8_t c) {
    switch (c) {
    case 'a': case 'b': case 'T': case 'r': case 'I': case 'j': case 'J':
        return 1;
    case 'L': case 'W': case 'P': case '$': case '\\':
        return 2;
    case '^':
        return 3;
    case ':':
        return 0;
    default:
        return -1;
    }
}

// Bar code data bytes accepted by the NUL-terminated forms (m = 0 to 6).
bool InSymbology(int m, std::uint8_t c) {
    const bool digit = c >= '0' && c <= '9';
    switch (m) {
    case 0: case 1: case 2: case 3: case 5:
        return digit;
    case 4:
        return digit || (c >= 'A' && c <= 'Z') || c == ' ' || c == '$' || c == '%' ||
               c == '*' || c == '+' || c == '-' || c == '.' || c == '/';
    case 6:
        return digit || (c >= 'A' && c <= 'D') || (c >= 'a' && c <= 'd') || c == '$' ||
               c == '+' || c == '-' || c == '.' || c == '/' || c == ':';
    default:
        return false;
    }
}

std::size_t MaxSymbolLength(int m) {
    switch (m) {
    case 0: return 12;  // UPC-A: the symbol ends after 12 digits
    case 1: return 12;  // UPC-E: 6, 7, 8, 11 or 12 digits
    case 2: return 13;  // EAN-13
    case 3: return 8;   // EAN-8
    default: return 255;
    }
}

Step ParseBarcode(Emitter& em) {
    const std::uint8_t* b = em.b;
    const std::size_t n = em.n;
    if (n < 3) return Need(3);
    const int m = b[2];
    if (m <= 6) {
        const std::size_t maxLength = MaxSymbolLength(m);
        std::size_t i = 3;
        for (;;) {
            if (i - 3 == maxLength) {
                Event& e = em.emit(Op::Barcode, i, m);
                e.data.assign(b + 3, b + i);
                e.note = maxLength == 255 ? "ended after 255 data bytes" : "ended at the fixed length";
                return Done(i);
            }
            if (i >= n) return Need(i + 1);
            const std::uint8_t c = b[i];
            if (c == 0) {
                Event& e = em.emit(Op::Barcode, i + 1, m);
                e.data.assign(b + 3, b + i);
                e.note = "ended by NUL";
                return Done(i + 1);
            }
            if (!InSymbology(m, c)) {
                Event& e = em.emit(Op::Barcode, i, m);
                e.data.assign(b + 3, b + i);
                e.note = "ended by " + Hex(c) + ", outside the symbology, which is processed as data";
                return Done(i);
            }
            ++i;
        }
    }
    if (m < 65) {
        em.emit(Op::Unknown, 3, m).note =
            "unknown symbology m=" + std::to_string(m) + "; the bytes that follow are processed as data";
        return Done(3);
    }
    if (n < 4) return Need(4);
    const std::size_t count = b[3];
    if (n < 4 + count) return Need(4 + count);
    Event& e = em.emit(Op::Barcode, 4 + count, m);
    e.p[1] = 1;
    e.data.assign(b + 4, b + 4 + count);
    return Done(4 + count);
}

// GS ( k: b points at cn, p is the parameter count.
void Parse2D(Emitter& em, const std::uint8_t* b, std::size_t p, std::size_t total) {
    if (p < 2) {
        em.emit(Op::Dropped, total).note = "parameter count " + std::to_string(p) + " is too small";
        return;
    }
    const int cn = b[0], fn = b[1];
    auto single = [&](Op op, std::size_t expected) {
        if (p < expected) {
            em.emit(Op::Dropped, total).note = "fn=" + std::to_string(fn) + ": parameter count " +
                                               std::to_string(p) + ", needs " + std::to_string(expected);
            return;
        }
        Event& e = em.emit(op, total, b[2]);
        if (expected >= 4) e.p[1] = b[3];
        if (p > expected)
            e.note = "parameter count " + std::to_string(p) + ", expected " + std::to_string(expected) +
                     "; extra bytes ignored";
    };
    auto store = [&](Op op) {
        if (p < 3) {
            em.emit(Op::Dropped, total).note = "store without the m byte";
            return;
        }
        Event& e = em.emit(op, total, b[2]);
        e.data.assign(b + 3, b + p);
    };
    if (cn == 49) {
        switch (fn) {
        case 65: single(Op::QrModel, 4); return;
        case 67: single(Op::QrModuleSize, 3); return;
        case 69: single(Op::QrErrorLevel, 3); return;
        case 80: store(Op::QrStore); return;
        case 81: single(Op::QrPrint, 3); return;
        case 82:
            em.emit(Op::Ignored, total, fn).note = "QR Code size request: nothing is sent back";
            return;
        default:
            em.emit(Op::Ignored, total, fn).note = "QR Code function " + std::to_string(fn) + " not modelled";
            return;
        }
    }
    if (cn == 48) {
        switch (fn) {
        case 65: single(Op::Pdf417Columns, 3); return;
        case 66: single(Op::Pdf417Rows, 3); return;
        case 67: single(Op::Pdf417ModuleWidth, 3); return;
        case 68: single(Op::Pdf417RowHeight, 3); return;
        case 69: single(Op::Pdf417ErrorLevel, 4); return;
        case 70: single(Op::Pdf417Options, 3); return;
        case 80: store(Op::Pdf417Store); return;
        case 81: single(Op::Pdf417Print, 3); return;
        default:
            em.emit(Op::Ignored, total, fn).note = "PDF417 function " + std::to_string(fn) + " not modelled";
            return;
        }
    }
    em.emit(Op::Ignored, total, cn).note = "two-dimensional symbol type cn=" + std::to_string(cn) + " not modelled";
}

// GS ( L and GS 8 L: b points at m, p is the parameter count.
void ParseGraphics(Emitter& em, const std::uint8_t* b, std::uint64_t p, std::size_t total) {
    if (p < 2) {
        em.emit(Op::Dropped, total).note = "parameter count " + std::to_string(p) + " is too small";
        return;
    }
    const int fn = b[1];
    if (fn == 112) {
        if (p < 10) {
            em.emit(Op::Dropped, total).note = "raster store: parameter count " + std::to_string(p) + ", needs 10 and the data";
            return;
        }
        const int a = b[2], bx = b[3], by = b[4], c = b[5];
        const unsigned x = Le16(b + 6), y = Le16(b + 8);
        if (a != 48) {
            em.emit(Op::Ignored, total, a).note = "raster store: tone a=" + std::to_string(a) + " (multiple tone) not modelled";
            return;
        }
        if ((bx != 1 && bx != 2) || (by != 1 && by != 2) || x == 0 || y == 0) {
            em.emit(Op::Dropped, total).note = "raster store: scale " + std::to_string(bx) + "x" + std::to_string(by) +
                                               " or size " + std::to_string(x) + "x" + std::to_string(y) + " out of range";
            return;
        }
        const std::uint64_t bytes = std::uint64_t{(x + 7) / 8} * y;
        if (p - 10 < bytes) {
            em.emit(Op::Dropped, total).note = "raster store: " + std::to_string(x) + "x" + std::to_string(y) + " needs " +
                                               std::to_string(bytes) + " data bytes, the count leaves " +
                                               std::to_string(p - 10);
            return;
        }
        Event& e = em.emit(Op::GraphicsStore, total, a);
        e.p[1] = bx;
        e.p[2] = by;
        e.p[3] = c;
        e.p[4] = static_cast<int>(x);
        e.p[5] = static_cast<int>(y);
        e.data.assign(b + 10, b + 10 + bytes);
        if (p - 10 > bytes) e.note = std::to_string(p - 10 - bytes) + " bytes beyond the image ignored";
        if (c != 49) e.addNote("colour c=" + std::to_string(c) + " printed in black");
        return;
    }
    if (fn == 50 || fn == 2) {
        em.emit(Op::GraphicsPrint, total, fn);
        return;
    }
    if (fn == 69) {
        if (p < 6) {
            em.emit(Op::Dropped, total).note = "stored image print: parameter count " + std::to_string(p) + ", needs 6";
            return;
        }
        Event& e = em.emit(Op::StoredImagePrint, total, b[2]);
        e.p[1] = b[3];
        e.p[2] = b[4];
        e.p[3] = b[5];
        return;
    }
    em.emit(Op::Ignored, total, fn).note = "graphics function fn=" + std::to_string(fn) + " not modelled";
}

// A command whose payload is too large to keep: pass over it and report it as dropped.
Step SkipLarge(Event& skipEvent, const std::uint8_t* b, std::size_t header, std::uint64_t total,
               std::uint64_t offset) {
    skipEvent = Event{};
    skipEvent.offset = offset;
    skipEvent.op = Op::Dropped;
    skipEvent.command = Mnemonic(b, header);
    skipEvent.note = "command of " + std::to_string(total) + " bytes exceeds the limit of " +
                     std::to_string(Decoder::kMaxCommandBytes) + " bytes; passed over unread";
    return Step{Step::kSkip, header, total - header};
}

Step ParseEsc(Emitter& em, Event& skipEvent) {
    const std::uint8_t* b = em.b;
    const std::size_t n = em.n;
    if (n < 2) return Need(2);
    const std::uint8_t c = b[1];
    auto one = [&](Op op) -> Step {
        if (n < 3) return Need(3);
        em.emit(op, 3, b[2]);
        return Done(3);
    };
    switch (c) {
    case '@': em.emit(Op::Initialize, 2); return Done(2);
    case 't': return one(Op::CodeTable);
    case 'E': return one(Op::Bold);
    case 'G': return one(Op::DoubleStrike);
    case '-': return one(Op::Underline);
    case 'M': return one(Op::Font);
    case '!': return one(Op::PrintMode);
    case 'a': return one(Op::Align);
    case '3': return one(Op::LineSpacing);
    case 'J': return one(Op::FeedDots);
    case 'd': return one(Op::FeedLines);
    case '2': em.emit(Op::DefaultLineSpacing, 2); return Done(2);
    case 'i': case 'm': {
        Event& e = em.emit(Op::Cut, 2, c);
        e.p[2] = 1;
        return Done(2);
    }
    case 'p': {
        if (n < 5) return Need(5);
        Event& e = em.emit(Op::DrawerPulse, 5, b[2]);
        e.p[1] = b[3];
        e.p[2] = b[4];
        return Done(5);
    }
    case 'D': {
        // Up to 32 ascending stops ended by NUL; a stop not above the previous one ends
        // the list and is processed as data.
        std::size_t i = 2;
        int last = 0;
        for (;;) {
            if (i - 2 < 32 && i >= n) return Need(i + 1);
            const bool full = i - 2 == 32;
            if (!full && b[i] == 0) {
                em.emit(Op::TabStops, i + 1).data.assign(b + 2, b + i);
                return Done(i + 1);
            }
            if (full || b[i] <= last) {
                Event& e = em.emit(Op::TabStops, i);
                e.data.assign(b + 2, b + i);
                e.note = full ? "32 stops: list ended" : "a stop not above the previous one ended the list";
                return Done(i);
            }
            last = b[i];
            ++i;
        }
    }
    case '*': {
        if (n < 5) return Need(5);
        const int m = b[2];
        if (m != 0 && m != 1 && m != 32 && m != 33) {
            em.emit(Op::Dropped, 3).note = "bit image mode m=" + std::to_string(m) + " not valid";
            return Done(3);
        }
        const unsigned columns = Le16(b + 3);
        const std::size_t total = 5 + std::size_t{columns} * (m >= 32 ? 3u : 1u);
        if (n < total) return Need(total);
        Event& e = em.emit(Op::BitImage, total, m);
        e.p[1] = static_cast<int>(columns);
        e.data.assign(b + 5, b + total);
        return Done(total);
    }
    case '&': {
        if (n < 5) return Need(5);
        const int y = b[2], c1 = b[3], c2 = b[4];
        if (y < 1 || y > 3 || c1 < 32 || c2 > 126 || c1 > c2) {
            em.emit(Op::Dropped, 5).note = "user-defined characters: parameters out of range";
            return Done(5);
        }
        std::size_t i = 5;
        for (int ch = c1; ch <= c2; ++ch) {
            if (i >= n) return Need(i + 1);
            i += 1 + std::size_t(y) * b[i];
        }
        if (n < i) return Need(i);
        em.emit(Op::Ignored, i).note = "user-defined characters not modelled";
        return Done(i);
    }
    case '(': {
        if (n < 5) return Need(5);
        const std::size_t total = 5 + Le16(b + 3);
        if (n < total) return Need(total);
        em.emit(Op::Ignored, total).note = "not modelled";
        return Done(total);
    }
    default:
        break;
    }
    const int params = IgnoredEscParams(c);
    if (params >= 0) {
        const std::size_t total = 2 + std::size_t(params);
        if (n < total) return Need(total);
        em.emit(Op::Ignored, total).note = "not modelled";
        return Done(total);
    }
    (void)skipEvent;
    em.emit(Op::Unknown, 2).note = "unknown command; the bytes that follow are processed as data";
    return Done(2);
}

Step ParseGs(Emitter& em, Event& skipEvent) {
    const std::uint8_t* b = em.b;
    const std::size_t n = em.n;
    if (n < 2) return Need(2);
    const std::uint8_t c = b[1];
    auto one = [&](Op op) -> Step {
        if (n < 3) return Need(3);
        em.emit(op, 3, b[2]);
        return Done(3);
    };
    switch (c) {
    case '!': return one(Op::CharSize);
    case 'B': return one(Op::Reverse);
    case 'h': return one(Op::BarcodeHeight);
    case 'w': return one(Op::BarcodeWidth);
    case 'H': return one(Op::HriPosition);
    case 'f': return one(Op::HriFont);
    case 'k': return ParseBarcode(em);
    case 'V': {
        if (n < 3) return Need(3);
        const int m = b[2];
        if (m == 0 || m == 1 || m == 48 || m == 49) {
            Event& e = em.emit(Op::Cut, 3, m);
            e.p[2] = m & 1;
            return Done(3);
        }
        if (m == 65 || m == 66 || m == 97 || m == 98 || m == 103 || m == 104) {
            if (n < 4) return Need(4);
            Event& e = em.emit(Op::Cut, 4, m);
            e.p[1] = b[3];
            e.p[2] = (m == 66 || m == 98 || m == 104) ? 1 : 0;
            return Done(4);
        }
        em.emit(Op::Dropped, 3, m).note = "cut mode m=" + std::to_string(m) + " not valid";
        return Done(3);
    }
    case '(': {
        if (n < 5) return Need(5);
        const std::size_t p = Le16(b + 3);
        const std::size_t total = 5 + p;
        if (n < total) return Need(total);
        if (b[2] == 'k') {
            Parse2D(em, b + 5, p, total);
        } else if (b[2] == 'L') {
            if (p >= 1 && b[5] != 48) {
                em.emit(Op::Ignored, total).note = "graphics m=" + std::to_string(b[5]) + " not modelled";
            } else {
                ParseGraphics(em, b + 5, p, total);
            }
        } else {
            em.emit(Op::Ignored, total).note = "not modelled";
        }
        return Done(total);
    }
    case '8': {
        if (n < 3) return Need(3);
        if (b[2] != 'L') break;
        if (n < 7) return Need(7);
        const std::uint64_t p = Le32(b + 3);
        const std::uint64_t total = 7 + p;
        if (total > Decoder::kMaxCommandBytes) return SkipLarge(skipEvent, b, 7, total, em.offset);
        if (n < total) return Need(static_cast<std::size_t>(total));
        if (p >= 1 && b[7] != 48) {
            em.emit(Op::Ignored, static_cast<std::size_t>(total)).note = "graphics m=" + std::to_string(b[7]) + " not modelled";
        } else {
            ParseGraphics(em, b + 7, p, static_cast<std::size_t>(total));
        }
        return Done(static_cast<std::size_t>(total));
    }
    case 'v': {
        if (n < 3) return Need(3);
        if (b[2] != '0') break;
        if (n < 8) return Need(8);
        const int m = b[3];
        const unsigned xBytes = Le16(b + 4), y = Le16(b + 6);
        const std::uint64_t total = 8 + std::uint64_t{xBytes} * y;
        if (total > Decoder::kMaxCommandBytes) return SkipLarge(skipEvent, b, 8, total, em.offset);
        if (n < total) return Need(static_cast<std::size_t>(total));
        const std::size_t size = static_cast<std::size_t>(total);
        if ((m > 3 && (m < 48 || m > 51)) || xBytes == 0 || y == 0) {
            em.emit(Op::Dropped, size, m).note = "raster bit image: mode or size out of range";
            return Done(size);
        }
        Event& e = em.emit(Op::RasterImage, size, m & 3);
        e.p[1] = static_cast<int>(xBytes);
        e.p[2] = static_cast<int>(y);
        e.data.assign(b + 8, b + size);
        return Done(size);
    }
    case '*': {
        if (n < 4) return Need(4);
        const int x = b[2], y = b[3];
        const std::size_t total = 4 + std::size_t(x) * std::size_t(y) * 8u;
        if (n < total) return Need(total);
        if (x == 0 || y == 0 || y > 48) {
            em.emit(Op::Dropped, total).note = "downloaded bit image: size " + std::to_string(x) + "x" +
                                               std::to_string(y) + " out of range (x 1 to 255, y 1 to 48)";
            return Done(total);
        }
        Event& e = em.emit(Op::DownloadImageStore, total, x);
        e.p[1] = y;
        e.data.assign(b + 4, b + total);
        return Done(total);
    }
    case '/': return one(Op::DownloadImagePrint);
    default:
        break;
    }
    const int params = IgnoredGsParams(c);
    if (params >= 0) {
        const std::size_t total = 2 + std::size_t(params);
        if (n < total) return Need(total);
        em.emit(Op::Ignored, total).note = "not modelled";
        return Done(total);
    }
    em.emit(Op::Unknown, 2).note = "unknown command; the bytes that follow are processed as data";
    return Done(2);
}

Step ParseFs(Emitter& em) {
    const std::uint8_t* b = em.b;
    const std::size_t n = em.n;
    if (n < 2) return Need(2);
    int params = -1;
    switch (b[1]) {
    case '&': case '.': params = 0; break;
    case '!': case '-': case 'C': case 'W': params = 1; break;
    case 'p': case 'S': params = 2; break;
    case '(': {
        if (n < 5) return Need(5);
        const std::size_t total = 5 + Le16(b + 3);
        if (n < total) return Need(total);
        em.emit(Op::Ignored, total).note = "not modelled";
        return Done(total);
    }
    default:
        break;
    }
    if (params < 0) {
        em.emit(Op::Unknown, 2).note = "unknown command; the bytes that follow are processed as data";
        return Done(2);
    }
    const std::size_t total = 2 + std::size_t(params);
    if (n < total) return Need(total);
    em.emit(Op::Ignored, total).note = "not modelled";
    return Done(total);
}

Step ParseDle(Emitter& em) {
    const std::uint8_t* b = em.b;
    const std::size_t n = em.n;
    if (n < 2) return Need(2);
    switch (b[1]) {
    case 0x04:
        if (n < 3) return Need(3);
        em.emit(Op::StatusRequest, 3, b[2]);
        return Done(3);
    case 0x05: {
        if (n < 3) return Need(3);
        Event& e = em.emit(Op::RealTime, 3, 5);
        e.p[1] = b[2];
        e.note = "real-time request not modelled";
        return Done(3);
    }
    case 0x14: {
        if (n < 3) return Need(3);
        std::size_t total = 3;
        switch (b[2]) {
        case 1: case 2: total = 5; break;
        case 7: total = 4; break;
        case 8: total = 10; break;
        default: break;
        }
        if (n < total) return Need(total);
        Event& e = em.emit(Op::RealTime, total, 0x14);
        e.p[1] = b[2];
        e.note = total == 3 ? "unknown real-time function" : "real-time command not modelled";
        return Done(total);
    }
    default: {
        Event& e = em.emit(Op::ControlBytes, 1);
        e.data.assign(b, b + 1);
        return Done(1);
    }
    }
}

}  // namespace

std::string Mnemonic(const std::uint8_t* b, std::size_t n) {
    if (n == 0) return "";
    std::string name;
    switch (b[0]) {
    case kEsc: name = "ESC"; break;
    case kGs: name = "GS"; break;
    case kFs: name = "FS"; break;
    case kDle:
        name = "DLE";
        if (n >= 2 && b[1] == 0x04) return "DLE EOT";
        if (n >= 2 && b[1] == 0x05) return "DLE ENQ";
        if (n >= 2 && b[1] == 0x14) return "DLE DC4";
        return name;
    case 0x0A: return "LF";
    case 0x0D: return "CR";
    case 0x0C: return "FF";
    case 0x09: return "HT";
    default:
        return b[0] < 0x20 ? Hex(b[0]) : "text";
    }
    if (n < 2) return name;
    name += ' ';
    name += ByteName(b[1]);
    if ((b[1] == '(' || b[1] == '8' || (b[0] == kGs && b[1] == 'v')) && n >= 3) {
        name += ' ';
        name += ByteName(b[2]);
    }
    return name;
}

Step ParseCommand(const std::uint8_t* b, std::size_t n, std::uint64_t offset, std::vector<Event>& out,
                  Event& skipEvent) {
    Emitter em{out, offset, b, n};
    switch (b[0]) {
    case 0x0A: em.emit(Op::LineFeed, 1); return Done(1);
    case 0x0D: em.emit(Op::CarriageReturn, 1); return Done(1);
    case 0x0C: em.emit(Op::FormFeed, 1).note = "ignored in standard mode on roll paper"; return Done(1);
    case 0x09: em.emit(Op::Tab, 1); return Done(1);
    case kEsc: return ParseEsc(em, skipEvent);
    case kGs: return ParseGs(em, skipEvent);
    case kFs: return ParseFs(em);
    case kDle: return ParseDle(em);
    default: {
        Event& e = em.emit(Op::ControlBytes, 1);
        e.data.assign(b, b + 1);
        return Done(1);
    }
    }
}

}  // namespace vprinter::detail
